using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoBench
{
    // The saved game's write and the text table's parse against the plain platform calls they are made
    // of, on the same data.
    public static class FloorLoops
    {
        static List<GameSaveFile.SavedCustomer> customers;
        static List<int> plates;
        static XmlDocument built;
        static string savePath;
        static string plainPath;
        static string tableText;
        static string commonText;

        // Six customers (three waiting, three seated) and six plates, and files in a folder of the run.
        public static int PrepareSave(string folder)
        {
            Directory.CreateDirectory(folder);
            savePath = Path.Combine(folder, "game.xml");
            plainPath = Path.Combine(folder, "plain.xml");
            customers = new List<GameSaveFile.SavedCustomer>();
            for (int i = 0; i < 6; ++i)
                customers.Add(new GameSaveFile.SavedCustomer {
                    listIndex = i, animal = (Animal)i, gameType = (Game)(i * 2), id = 100 + i, spot = i < 3 ? i : 0,
                    chair = i < 3 ? -1 : i });
            plates = new List<int> { 0, 1, 2, 3, 4, 5 };
            built = GameSaveFile.BuildDocument(customers, 1, plates);
            return built.DocumentElement.ChildNodes.Count;
        }

        public static void SaveFloorState(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                SaveFileWriter.Write(savePath, stream => GameSaveFile.WriteSnapshot(stream, customers, 1, plates));
        }

        public static void XmlSave(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                built.Save(plainPath);
        }

        // 1 when the save and the baseline left the same bytes, 0 when not, 2 when either did not run.
        public static int SameFiles()
        {
            return FileBytes.Same(savePath, plainPath);
        }

        // 2,000 keys over the language and common tables.
        public static int PrepareTable()
        {
            var language = new StringBuilder();
            for (int i = 0; i < 1500; ++i)
                language.Append("key").Append(i).Append(",The text of key ").Append(i).Append("|with a comma,\n");
            language.Length -= 2;
            var common = new StringBuilder();
            for (int i = 1500; i < 2000; ++i)
                common.Append("\nkey").Append(i).Append(",Common text ").Append(i).Append(",");
            common.Length -= 1;
            tableText = language.ToString();
            commonText = common.ToString();
            return LocalizationManager.ParseTable(tableText, commonText).Count;
        }

        public static int LoadTable(int rounds)
        {
            int count = 0;
            for (int i = 0; i < rounds; ++i)
                count += LocalizationManager.ParseTable(tableText, commonText).Count;
            return count;
        }

        static readonly char[] LineEnds = { '\r', '\n' };

        public static int SplitTable(int rounds)
        {
            int count = 0;
            for (int i = 0; i < rounds; ++i)
            {
                var fields = new List<string>(tableText.Split(','));
                fields.AddRange(commonText.Split(','));
                var table = new Dictionary<string, string>();
                for (int f = 0; f + 1 < fields.Count; f += 2)
                    table[fields[f].Trim(LineEnds)] = fields[f + 1];
                count += table.Count;
            }
            return count;
        }
    }
}
