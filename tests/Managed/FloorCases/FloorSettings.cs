using HalvoEngine;

namespace HalvoCases.Floor
{
    // The stored settings string in the player preferences.
    public static class FloorSettings
    {
        static string Options(StoredSettings s)
        {
            return (s.FirstOption ? "T" : "F") + (s.SecondOption ? "T" : "F") + (s.ThirdOption ? "T" : "F") + (s.FourthOption ? "T" : "F");
        }

        [Case]
        static void StoredStringsParseOrFallBackToDefaults()
        {
            var rows = new[]
            {
                new { stored = (string)null, options = "TTTT", kept = false },
                new { stored = "first=False&third=False", options = "FTFT", kept = true },
                new { stored = "first=True&second=False&third=True&fourth=False", options = "TFTF", kept = true },
                new { stored = "first=False&colour=blue", options = "FTTT", kept = true },
                new { stored = "first=False&second", options = "TTTT", kept = false },
                new { stored = "first=False&second=a=b", options = "TTTT", kept = false },
                new { stored = "", options = "TTTT", kept = false },
                // A value that is no boolean text fails the whole string.
                new { stored = "first=False&second=maybe", options = "TTTT", kept = false },
                new { stored = "first=false", options = "TTTT", kept = false },
                new { stored = "first= False", options = "TTTT", kept = false },
                // A name given twice: the later piece wins.
                new { stored = "first=False&first=True&second=False", options = "TFTT", kept = true },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                if (row.stored != null)
                    PlayerPrefs.SetString(GameNamesFoundations.Settings.Key, row.stored);
                StoredSettings settings = StoredSettings.Load();
                string name = "\"" + row.stored + "\"";
                Check.Equal(row.options, Options(settings), name + ": the options");
                Check.Equal(row.kept, PlayerPrefs.HasKey(GameNamesFoundations.Settings.Key), name + ": the key kept");
                Check.That(ReferenceEquals(settings, StoredSettings.Load()), name + ": one cached record");
            }
            FloorKit.Clear();
        }

        [Case]
        static void SaveWritesWhatTheNextProcessReads()
        {
            FloorKit.Clear();
            StoredSettings settings = StoredSettings.Load();
            settings.FirstOption = false;
            settings.FourthOption = false;
            StoredSettings.Save();
            string stored = PlayerPrefs.GetString(GameNamesFoundations.Settings.Key);
            Check.Equal("first=False&second=True&third=True&fourth=False", stored, "the stored string");
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFoundations.Logs.SettingsWritten + stored), "logged");
            // Read once per process: a later change of the preferences is not seen until the next one.
            PlayerPrefs.SetString(GameNamesFoundations.Settings.Key, "first=True");
            Check.That(!StoredSettings.Load().FirstOption, "the cached record");
            StoredSettings.ResetForTests();
            Check.Equal("TTTT", Options(StoredSettings.Load()), "a fresh process reads the store");
            FloorKit.Clear();
        }
    }
}
