using System;
using System.IO;
using System.Text;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // Seeded mutations of the game's data files: a saved game, a stored settings string and a text table.
    // Nothing escapes, the floor starts, and a save that does not read stays under its damaged name.
    public static class FloorDataMutations
    {
        static string Mutate(System.Random random, string text)
        {
            var bytes = new StringBuilder(text);
            int edits = 1 + random.Next(4);
            for (int e = 0; e < edits && bytes.Length > 0; ++e)
            {
                int at = random.Next(bytes.Length);
                int length = Math.Min(bytes.Length - at, 1 + random.Next(12));
                switch (random.Next(5))
                {
                    case 0: bytes[at] = (char)random.Next(32, 127); break;
                    case 1: bytes.Remove(at, length); break;
                    case 2: bytes.Insert(at, bytes.ToString(at, length)); break;
                    case 3: bytes.Insert(at, "<>\"=&,|"[random.Next(7)]); break;
                    default: bytes.Length = at; break;
                }
            }
            return bytes.ToString();
        }

        [Case]
        static void MutatedSavesNeverStopTheFloor()
        {
            FloorKit.Clear();
            SaveFixture fixture = SaveFixture.Make();
            fixture.AddCustomer(MiniGameAnimalType.Bear, GastrovellClientBehaviour.GameType.MiniPizza, 7, 0, -1);
            fixture.AddCustomer(MiniGameAnimalType.Fox, GastrovellClientBehaviour.GameType.MiniSteps, 9, 1, 2);
            fixture.plates.ShowPlate(1);
            GameSaveFile.Create().SaveFloorState();
            string good = File.ReadAllText(FloorKit.SavePath);
            var random = new System.Random(61);
            int damaged = 0;
            for (int round = 0; round < 200; ++round)
            {
                string text = Mutate(random, good);
                SaveFixture.WriteSave(text);
                string backup = SaveFileWriter.BackupPath(FloorKit.SavePath);
                if (File.Exists(backup))
                    File.Delete(backup);
                string kept = SaveFileWriter.DamagedPath(FloorKit.SavePath);
                if (File.Exists(kept))
                    File.Delete(kept);
                GameSaveFile save = GameSaveFile.Create();
                try
                {
                    save.LoadFloorState();
                    save.ReadStoredNumber();
                    save.SaveProgress(true);
                }
                catch (Exception e)
                {
                    Check.Fail("round " + round + " threw " + e.GetType().Name + ": " + e.Message + " on " + text);
                    continue;
                }
                if (File.Exists(kept))
                {
                    ++damaged;
                    Check.Equal(text, File.ReadAllText(kept), "round " + round + ": the damaged file as it was");
                }
                else
                {
                    Check.That(File.Exists(FloorKit.SavePath), "round " + round + ": a file that read stays");
                }
                Check.That(fixture.floor.customers.Count <= 2, "round " + round + ": no more customers than written");
                Stepper.Step(1);
                FloorKit.TakeLog();
            }
            Check.That(damaged > 20 && damaged < 200, "both kinds came up: " + damaged + " damaged");
            FloorKit.Clear();
        }

        [Case]
        static void MutatedSettingsAndTablesParse()
        {
            FloorKit.Clear();
            var random = new System.Random(62);
            const string settings = "first=False&second=True&third=True&fourth=False";
            const string table = "hello,Hello|World,\nbye,See you,\nk,v";
            for (int round = 0; round < 300; ++round)
            {
                string stored = Mutate(random, settings);
                StoredSettings.ResetForTests();
                PlayerPrefs.SetString(GameNamesFoundations.Settings.Key, stored);
                try
                {
                    StoredSettings.Load();
                    LocalizationManager.ParseTable(Mutate(random, table), random.Next(2) == 0 ? null : Mutate(random, table));
                }
                catch (Exception e)
                {
                    Check.Fail("round " + round + " threw " + e.GetType().Name + " on \"" + stored + "\"");
                }
                FloorKit.TakeLog();
            }
            FloorKit.Clear();
        }
    }
}
