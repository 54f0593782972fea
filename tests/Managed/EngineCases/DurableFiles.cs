using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // The engine's durable replace from scripts: the new bytes under the name, the previous file as the
    // backup only when there was one, nothing written through a second name of an older file, and every
    // refusal an exception that names the step and the path, with the file at the path left as it was.
    public static class DurableFiles
    {
        [DllImport("libc.so.6", EntryPoint = "link", SetLastError = true)]
        static extern int HardLink(string existing, string added);

        // An empty folder of the run and the three names a replace uses in it.
        struct Names
        {
            public string folder;
            public string path;
            public string temporary;
            public string backup;

            public static Names InAFreshFolder()
            {
                var names = new Names();
                names.folder = Path.Combine(Path.GetTempPath(), "halvo-durable-" + System.Diagnostics.Process.GetCurrentProcess().Id);
                if (Directory.Exists(names.folder))
                    Directory.Delete(names.folder, true);
                Directory.CreateDirectory(names.folder);
                names.path = Path.Combine(names.folder, "file.xml");
                names.temporary = names.path + ".new";
                names.backup = names.path + ".bak";
                return names;
            }
        }

        static byte[] Bytes(string text)
        {
            return Encoding.UTF8.GetBytes(text);
        }

        static string Text(string path)
        {
            return File.Exists(path) ? File.ReadAllText(path) : null;
        }

        struct Start
        {
            public string name;
            public string file;       // null: no file at the path
            public string backup;     // null: no backup
            public string leftover;   // null: no temporary file left by a killed writer
            public bool leftoverIsBackup;
            public string written;
            public int count;
            public string expectedFile;
            public string expectedBackup;
        }

        static readonly Start[] Starts =
        {
            new Start { name = "nothing there", written = "<new />", count = 7, expectedFile = "<new />" },
            new Start { name = "a backup alone stays", backup = "<kept />", written = "<new />", count = 7,
                        expectedFile = "<new />", expectedBackup = "<kept />" },
            new Start { name = "the file becomes the backup", file = "<old />", backup = "<older and longer />",
                        written = "<new />", count = 7, expectedFile = "<new />", expectedBackup = "<old />" },
            new Start { name = "a file, no backup yet", file = "<old />", written = "<new />", count = 7,
                        expectedFile = "<new />", expectedBackup = "<old />" },
            new Start { name = "a torn leftover", file = "<old />", backup = "<older />", leftover = "<torn",
                        written = "<new />", count = 7, expectedFile = "<new />", expectedBackup = "<old />" },
            new Start { name = "a leftover that is a name of the backup", file = "<old />", backup = "<older />",
                        leftoverIsBackup = true, written = "<new />", count = 7, expectedFile = "<new />",
                        expectedBackup = "<old />" },
            new Start { name = "the first bytes of a longer buffer", file = "<old />", written = "<new />......",
                        count = 7, expectedFile = "<new />", expectedBackup = "<old />" },
            new Start { name = "no bytes", file = "<old />", written = "<unused />", count = 0, expectedFile = "",
                        expectedBackup = "<old />" },
        };

        [Case]
        static void TheNewBytesTakeTheNameAndThePreviousFileIsTheBackup()
        {
            Names names = Names.InAFreshFolder();
            string path = names.path, temporary = names.temporary, backup = names.backup;
            string holder = Path.Combine(names.folder, "holder");
            foreach (Start start in Starts)
            {
                foreach (string each in new[] { path, temporary, backup, holder })
                    if (File.Exists(each))
                        File.Delete(each);
                if (start.file != null)
                    File.WriteAllText(path, start.file);
                if (start.backup != null)
                    File.WriteAllText(backup, start.backup);
                if (start.leftover != null)
                    File.WriteAllText(temporary, start.leftover);
                if (start.leftoverIsBackup)
                    Check.Equal(0, HardLink(backup, temporary), start.name + ": the leftover linked to the backup");
                // A second name of what was at the temporary's name, else of the file: neither may be written.
                string held = start.leftover != null || start.leftoverIsBackup ? temporary : start.file != null ? path : null;
                string heldText = held != null ? Text(held) : null;
                if (held != null)
                    Check.Equal(0, HardLink(held, holder), start.name + ": a second name taken");
                DurableFile.ReplaceWithBackup(path, Bytes(start.written), start.count, temporary, backup);
                Check.Equal(start.expectedFile, Text(path), start.name + ": the file");
                Check.Equal(start.expectedBackup, Text(backup), start.name + ": the backup");
                Check.That(!File.Exists(temporary), start.name + ": no temporary file left");
                if (held != null)
                    Check.Equal(heldText, Text(holder), start.name + ": the second name's bytes unchanged");
            }
            Directory.Delete(names.folder, true);
        }

        [Case]
        static void ARefusedReplaceNamesItsStepAndLeavesTheFile()
        {
            Names names = Names.InAFreshFolder();
            string folder = names.folder, path = names.path, temporary = names.temporary, backup = names.backup;
            string missing = Path.Combine(folder, "missing");
            byte[] bytes = Bytes("<new />");
            File.WriteAllText(path, "<old />");
            File.WriteAllText(backup, "<older />");

            Check.Throws<ArgumentNullException>(() => DurableFile.ReplaceWithBackup(null, bytes, 7, temporary, backup), "no path");
            Check.Throws<ArgumentNullException>(() => DurableFile.ReplaceWithBackup(path, null, 0, temporary, backup), "no bytes");
            Check.Throws<ArgumentNullException>(() => DurableFile.ReplaceWithBackup(path, bytes, 7, null, backup), "no temporary path");
            Check.Throws<ArgumentNullException>(() => DurableFile.ReplaceWithBackup(path, bytes, 7, temporary, null), "no backup path");
            Check.Throws<ArgumentOutOfRangeException>(() => DurableFile.ReplaceWithBackup(path, bytes, -1, temporary, backup), "a negative count");
            Check.Throws<ArgumentOutOfRangeException>(() => DurableFile.ReplaceWithBackup(path, bytes, 8, temporary, backup), "a count past the bytes");

            string missingTemporary = Path.Combine(missing, "file.xml.new");
            string missingBackup = Path.Combine(missing, "file.xml.bak");
            var refusals = new[] {
                new { name = "a temporary file in no folder", temporary = missingTemporary, backup = backup,
                      message = "could not create " + missingTemporary + ": No such file or directory" },
                new { name = "a backup in no folder", temporary = temporary, backup = missingBackup,
                      message = "could not keep the backup " + missingBackup + ": No such file or directory" },
                new { name = "a temporary name that is a folder", temporary = folder, backup = backup,
                      message = "could not remove the leftover " + folder + ": Is a directory" },
            };
            foreach (var refusal in refusals)
            {
                string message = null;
                try
                {
                    DurableFile.ReplaceWithBackup(path, bytes, bytes.Length, refusal.temporary, refusal.backup);
                }
                catch (IOException e)
                {
                    message = e.Message;
                }
                Check.Equal(refusal.message, message, refusal.name + ": the refusal");
                Check.Equal("<old />", Text(path), refusal.name + ": the file as it was");
                Check.That(!File.Exists(temporary), refusal.name + ": no temporary file left");
            }
            Check.Equal("<older />", Text(backup), "the backup as it was after the refusals before its step");
            Directory.Delete(folder, true);
        }
    }
}
