using System;
using System.Diagnostics;
using System.IO;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // A writer killed midway leaves the old or the new document whole under the file's name: a child
    // process writes rounds through the game's writer and is killed after a varying number of them.
    public static class FloorSaveKill
    {
        // The round every element of the document names, or -2 when the document is torn or mixed.
        static int WholeRound(string path)
        {
            string fault;
            XmlDocument document = SaveFileWriter.Read(path, out fault);
            if (document == null)
            {
                // The child writes documents of one root with entries, not the game's five children.
                try
                {
                    document = new XmlDocument();
                    document.Load(path);
                }
                catch (Exception e)
                {
                    Check.Fail("torn: " + e.Message);
                    return -2;
                }
            }
            int round = -3;
            int count = 0;
            foreach (XmlElement element in document.DocumentElement.ChildNodes)
            {
                int value = int.Parse(element.GetAttribute("round"));
                if (round == -3)
                    round = value;
                else if (value != round)
                    return -2;
                ++count;
            }
            return count == 3000 ? round : -2;
        }

        [Case]
        static void AKilledWriterLeavesOneWholeDocument()
        {
            string mono = Environment.GetEnvironmentVariable("HALVO_FLOOR_MONO");
            string child = Environment.GetEnvironmentVariable("HALVO_FLOOR_WRITER_CHILD");
            if (!Check.That(!string.IsNullOrEmpty(mono) && File.Exists(child), "the child's runtime and program"))
                return;
            string folder = Path.Combine(FloorCaseHost.UserRoot(), "killed-writer");
            Directory.CreateDirectory(folder);
            string path = Path.Combine(folder, GameNames.SaveFile.FileName);
            SaveFileWriter.Write(SaveWriterChild.Round(-1, 3000), path);
            // Each child counts its rounds from 0: before its first write the old document is the last one
            // the previous child left.
            int previous = -1;
            foreach (int rounds in new[] { 0, 1, 2, 3, 5, 8, 13, 21 })
            {
                var start = new ProcessStartInfo(mono, "\"" + child + "\" \"" + path + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardOutput = true;
                start.EnvironmentVariables["MONO_PATH"] = Environment.GetEnvironmentVariable("HALVO_FLOOR_WRITER_ENGINE");
                Process writer = Process.Start(start);
                // Killed as soon as the round's write has begun.
                string expected = "writing " + rounds;
                string line;
                do
                    line = writer.StandardOutput.ReadLine();
                while (line != null && line != expected);
                writer.Kill();
                writer.WaitForExit();
                int found = WholeRound(path);
                int old = rounds > 0 ? rounds - 1 : previous;
                // The kill may land a round or two later: whole and not older is what counts.
                Check.That(found >= old,
                           "killed in round " + rounds + ": the old or the new document whole, found " + found);
                previous = found;
                writer.Dispose();
            }
            Directory.Delete(folder, true);
        }
    }
}
