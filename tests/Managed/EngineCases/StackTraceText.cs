using System;
using System.Reflection;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // Stack-trace text under any project folder and any culture.
    public static class StackTraceText
    {
        const string kFrame = "  at Game.A.B () [0x0] in /x/A.cs:1";

        static string ProjectFolder()
        {
            FieldInfo field = typeof(StackTraceUtility).GetField("projectFolder", BindingFlags.Static | BindingFlags.NonPublic);
            return (string)field.GetValue(null);
        }

        [Case]
        static void AnEmptyProjectFolderCutsNothing()
        {
            string saved = ProjectFolder();
            Host.StartCapture();
            StackTraceUtility.SetProjectFolder("");
            Check.Equal("Game.A.B () (at /x/A.cs:1)\n", StackTraceUtility.PostprocessStacktrace(kFrame, true),
                        "with the folder \"\"");
            StackTraceUtility.SetProjectFolder("/x/");
            Check.Equal("Game.A.B () (at A.cs:1)\n", StackTraceUtility.PostprocessStacktrace(kFrame, true),
                        "with the folder \"/x/\"");
            Check.That(!Host.TakeConsole().Contains("Failed to postprocess stacktrace"), "no failure line");
            Host.StopCapture();
            StackTraceUtility.SetProjectFolder(saved);
        }

        [Case]
        static void TheSameTextUnderEveryCulture()
        {
            string saved = ProjectFolder();
            StackTraceUtility.SetProjectFolder("/project/");
            string trace = "  at System.Linq.Enumerable.First (IEnumerable source) [0x00010] in <aa>:0 \n" +
                           "  at Game.Item.Initialise (Int32 index) [0x0001c] in /project/Assets/Item.cs:12 \n" +
                           "  at (wrapper runtime-invoke) object.runtime_invoke_void (object,intptr,intptr,intptr)\n" +
                           "  at Game.INFO.Idle () [0x00000] in C:\\project\\Assets\\Info.cs:3 ";
            string expected = null;
            foreach (string culture in Cultures.Tested)
            {
                string text = null;
                Cultures.Under(culture, delegate { text = StackTraceUtility.PostprocessStacktrace(trace, true); });
                if (expected == null)
                    expected = text;
                else
                    Check.Equal(expected, text, "the trace under " + culture);
            }
            Check.Equal("System.Linq.Enumerable.First (IEnumerable source)\n" +
                        "Game.Item.Initialise (Int32 index) (at Assets/Item.cs:12)\n" +
                        "Game.INFO.Idle () (at C:/project/Assets/Info.cs:3)\n",
                        expected, "the invariant culture's text");
            StackTraceUtility.SetProjectFolder(saved);
        }

        static readonly string[] kFragments = {
            "  at ", "at ", "System.", "Mono.", "Microsoft.", "Game.", "HalvoEngine.StackTraceUtility:", " [0x", "0001c",
            "]", " in ", "  in ", "<filename unknown>:0", "(wrapper managed-to-native)", "(wrapper ",
            "--- ", "\n", "\n", "\r\n", "\\", "/", ":", " ", "()", " (", ")", "/x/", "i", "I", "\u0130", "\u0131"
        };

        // Whatever the text, folder, flag and culture: no exception, and the result is whole lines with
        // forward slashes only.
        [Case]
        static void AnyTextIsProcessedWithoutThrowing()
        {
            string saved = ProjectFolder();
            string[] folders = { "", "/x/", "C:/project/", "i/" };
            var random = new RandomText(20261217, kFragments);
            int bad = 0;
            for (int i = 0; i < 2000 && bad < 5; ++i)
            {
                string input = random.Make(30);
                string folder = folders[random.Next(folders.Length)];
                bool strip = random.Next(2) == 0;
                string culture = Cultures.Tested[random.Next(Cultures.Tested.Length)];
                string label = "input " + i + " " + Check.Show(input) + " folder " + Check.Show(folder) + " strip " +
                               strip + " culture " + Check.Show(culture);
                StackTraceUtility.SetProjectFolder(folder);
                string text = null;
                Cultures.Under(culture, delegate {
                    if (!Check.NoThrow(delegate { text = StackTraceUtility.PostprocessStacktrace(input, strip); }, label))
                        ++bad;
                });
                if (text == null)
                    continue;
                if (!Check.That(text.IndexOf('\\') == -1, label + ": a backslash is left in " + Check.Show(text)))
                    ++bad;
                if (!Check.That(text.Length == 0 || text[text.Length - 1] == '\n', label + ": the text ends inside a line"))
                    ++bad;
            }
            Check.Equal("", StackTraceUtility.PostprocessStacktrace(null, true), "a null text");
            StackTraceUtility.SetProjectFolder(saved);
        }
    }
}
