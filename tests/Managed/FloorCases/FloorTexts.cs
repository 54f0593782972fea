using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The localised text table, its labels and the game's random index function.
    public static class FloorTexts
    {
        // The language's last line ends without its comma, so the common fields pair up from their start.
        const string English = "hello,Hello|World,\r\nbye, See you ,\nk|ey,v,\ndup,first,\ndup,second";
        const string Common = "\nshared,Everywhere,\nodd";
        const string German = "hello,Hallo|Welt,\n";

        static int refreshes;
        static void CountRefresh() { ++refreshes; }

        static void AddTables()
        {
            FloorCaseHost.AddTextResource(LocalizationManager.LanguagePath(SystemLanguage.English), English);
            FloorCaseHost.AddTextResource(LocalizationManager.LanguagePath(SystemLanguage.German), German);
            FloorCaseHost.AddTextResource(LocalizationManager.CommonPath, Common);
        }

        [Case]
        static void FieldsPairUpAcrossBothAssets()
        {
            FloorKit.Clear();
            AddTables();
            LocalizationManager.LoadTable(SystemLanguage.English);
            string log = FloorKit.TakeLog();
            var rows = new[]
            {
                new { key = "hello", text = "Hello,World" },
                // Spaces stay; the line break belongs to the next key and is trimmed there.
                new { key = "bye", text = " See you " },
                new { key = "k|ey", text = "v" },
                new { key = "shared", text = "Everywhere" },
                new { key = "dup", text = "second" },
                new { key = "odd", text = "" },
                new { key = "missing", text = "" },
            };
            foreach (var row in rows)
                Check.Equal(row.text, LocalizationManager.GetText(row.key), "the text of " + row.key);
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.TableKeyTwice + "dup"), "the key given twice is logged: " + log);
            Check.Equal(6, FloorKit.Count(log, GameNamesFoundations.Logs.TableEntry), "a line per text field and one for the repeated key");
            Check.Equal(SystemLanguage.English, LocalizationManager.CurrentLanguage, "the language");
            FloorKit.Clear();
        }

        [Case]
        static void LoadsOnlyForAnotherLanguageAndFallsBackToEnglish()
        {
            FloorKit.Clear();
            AddTables();
            Check.Equal("", LocalizationManager.GetText("hello"), "no table yet");
            refreshes = 0;
            LocalizationManager.RegisterLabel(CountRefresh);
            LocalizationManager.RegisterLabel(CountRefresh);
            LocalizationManager.LoadTable(SystemLanguage.German);
            Check.Equal(1, refreshes, "registered once, told once");
            Check.Equal("Hallo,Welt", LocalizationManager.GetText("hello"), "German");
            // German ends with ",\n": an odd field count, which shifts the common fields' pairing.
            Check.Equal("", LocalizationManager.GetText("shared"), "the shifted common key");
            Check.Equal("\nodd", LocalizationManager.GetText("Everywhere"), "a common text taken as a key");
            FloorKit.TakeLog();
            LocalizationManager.LoadTable(SystemLanguage.German);
            Check.Equal(1, refreshes, "the loaded language again: no callbacks");
            Check.Equal("", FloorKit.TakeLog(), "and no reload");
            LocalizationManager.LoadTable(SystemLanguage.French);
            Check.Equal(2, refreshes, "a new language tells the labels");
            Check.Equal("Hello,World", LocalizationManager.GetText("hello"), "English for the missing French");
            Check.Equal(SystemLanguage.French, LocalizationManager.CurrentLanguage, "recorded as French");
            LocalizationManager.UnregisterLabel(CountRefresh);
            LocalizationManager.LoadTable(SystemLanguage.German);
            Check.Equal(2, refreshes, "unregistered");
            FloorKit.Clear();
        }

        [Case]
        static void ALabelShowsItsKeysTextInEveryLanguage()
        {
            FloorKit.Clear();
            AddTables();
            LocalizationManager.LoadTable(SystemLanguage.English);
            GameObject holder = FloorKit.Make("Label");
            holder.SetActive(false);
            var mesh = holder.AddComponent<TextMesh2D>();
            mesh.text = "hello";
            var label = holder.AddComponent<LocalizedTextLabel>();
            holder.SetActive(true);
            Stepper.Step(1);
            Check.Equal("hello", label.key, "the configured text is the key");
            Check.Equal("Hello,World", mesh.text, "shown in English");
            LocalizationManager.LoadTable(SystemLanguage.German);
            Check.Equal("Hallo,Welt", mesh.text, "refreshed in German");
            Object.DestroyImmediate(holder);
            // A destroyed label has unregistered: the next load must not reach it.
            LocalizationManager.LoadTable(SystemLanguage.English);
            Check.Equal("", FloorKit.TakeLog().Contains("Exception") ? "thrown" : "", "no call to the destroyed label");
            FloorKit.Clear();
        }

        [Case]
        static void RandomWithinWeighsItsEndsHalf()
        {
            FloorKit.Clear();
            Random.seed = 61;
            for (int i = 0; i < 1000; ++i)
                if (LocalizedTextLabel.RandomWithin(0, 0) != 0)
                {
                    Check.Fail("RandomWithin(0, 0) gave another value");
                    break;
                }
            var counts = new int[3];
            for (int i = 0; i < 40000; ++i)
            {
                int drawn = LocalizedTextLabel.RandomWithin(0, 2);
                if (drawn < 0 || drawn > 2)
                {
                    Check.Fail("out of range: " + drawn);
                    return;
                }
                ++counts[drawn];
            }
            double[] expected = { 10000, 20000, 10000 };
            for (int v = 0; v < 3; ++v)
                Check.Near(expected[v], counts[v], 600, "the weight of " + v);
            Check.Equal(5, LocalizedTextLabel.RandomWithin(5, 0), "from is added");
            // One seed, one sequence.
            Random.seed = 7;
            int a = LocalizedTextLabel.RandomWithin(0, 100);
            Random.seed = 7;
            Check.Equal(a, LocalizedTextLabel.RandomWithin(0, 100), "seeded draws repeat");
            FloorKit.Clear();
        }

        static string Sorted(List<int> values)
        {
            values.Sort();
            return string.Join(",", values.ConvertAll(v => v.ToString()).ToArray());
        }

        [Case]
        static void TheBagGivesEachOncePerCycle()
        {
            FloorKit.Clear();
            var source = new List<int> { 4, 8, 15, 16, 23 };
            var bag = new RandomBag<int>(source);
            Check.Equal("4,8,15,16,23", Sorted(bag.CopyOfRemaining()), "full after construction");
            for (int cycle = 0; cycle < 20; ++cycle)
            {
                var drawn = new List<int>();
                for (int i = 0; i < source.Count; ++i)
                    drawn.Add(bag.Draw());
                Check.Equal("4,8,15,16,23", Sorted(drawn), "cycle " + cycle + " gives each once");
                Check.Equal(5, bag.CopyOfRemaining().Count, "refilled within the emptying draw");
            }
            // Added mid-cycle: drawn in that cycle; removed: back at the refill.
            bag.Draw();
            bag.Add(42);
            int removed = bag.CopyOfRemaining()[0];
            bag.Remove(removed);
            var rest = new List<int>();
            while (bag.CopyOfRemaining().Count > 1)
                rest.Add(bag.Draw());
            rest.Add(bag.Draw());
            Check.That(rest.Contains(42), "the added element in this cycle");
            Check.That(!rest.Contains(removed), "the removed element not in this cycle");
            Check.Equal("4,8,15,16,23", Sorted(bag.CopyOfRemaining()), "the refill brings the source back");
            Check.Equal("4,8,15,16,23", Sorted(bag.CopyOfSource()), "the source untouched");
            // Removing every element left starts the next cycle at the draw instead of failing.
            foreach (int each in bag.CopyOfRemaining())
                bag.Remove(each);
            int next = bag.Draw();
            Check.That(source.Contains(next), "a draw from the emptied bag starts a cycle");
            FloorKit.Clear();
        }
    }
}
