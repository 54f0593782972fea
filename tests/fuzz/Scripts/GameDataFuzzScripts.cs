using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;

namespace HalvoFuzz
{
    // The game's data readers over any bytes: the first byte picks the saved-game reader (with a mini-game's
    // patch of what it read), the text table's parse (language and common text split at the first NUL) or
    // the stored-settings parse; the rest is the data.
    public static class GameDataFuzz
    {
        static string folder;

        public static void Setup(string path)
        {
            folder = path;
            Directory.CreateDirectory(folder);
        }

        public static void Feed(byte[] data)
        {
            if (data == null || data.Length == 0)
                return;
            string text = Encoding.UTF8.GetString(data, 1, data.Length - 1);
            switch (data[0] % 3)
            {
                case 0:
                {
                    string path = Path.Combine(folder, "game.xml");
                    using (var file = new FileStream(path, FileMode.Create, FileAccess.Write))
                        file.Write(data, 1, data.Length - 1);
                    string fault;
                    XmlDocument document = SaveFileWriter.Read(path, out fault);
                    if (document == null)
                        return;
                    GameSaveFile.ReadableCustomers(document);
                    GameSaveFile.RemoveServedCustomer(document, true);
                    GameSaveFile.AddServedPlate(document);
                    SaveFileWriter.Write(document, path);
                    break;
                }
                case 1:
                {
                    int split = text.IndexOf('\0');
                    if (split < 0)
                        LocalizationManager.ParseTable(text, null);
                    else
                        LocalizationManager.ParseTable(text.Substring(0, split), text.Substring(split + 1));
                    break;
                }
                default:
                    new StoredSettings().Parse(text);
                    break;
            }
        }

        static byte[] Tagged(int kind, string text)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            var tagged = new byte[bytes.Length + 1];
            tagged[0] = (byte)kind;
            bytes.CopyTo(tagged, 1);
            return tagged;
        }

        // Files the game writes, and a few it should survive.
        public static byte[][] Seeds()
        {
            var seeds = new List<byte[]>();
            var customers = new List<GameSaveFile.SavedCustomer>();
            for (int i = 0; i < 6; ++i)
                customers.Add(new GameSaveFile.SavedCustomer {
                    listIndex = i, animal = (MiniGameAnimalType)i, gameType = (GastrovellClientBehaviour.GameType)i,
                    id = 10 + i, spot = i < 3 ? i : 0, chair = i < 3 ? -1 : i - 3 });
            foreach (int count in new[] { 0, 2, 6 })
            {
                XmlDocument document = GameSaveFile.BuildDocument(customers.GetRange(0, count), count % 3, new List<int> { 0, count });
                seeds.Add(Tagged(0, document.OuterXml));
            }
            seeds.Add(Tagged(0, "<Game><Header /><Waiting /></Game>"));
            seeds.Add(Tagged(1, "hello,Hello|World,\r\nbye, See you ,\nk|ey,v\0\nshared,Everywhere,\nodd"));
            seeds.Add(Tagged(1, "dup,first,\ndup,second,\n"));
            seeds.Add(Tagged(2, "first=False&second=True&third=True&fourth=False"));
            seeds.Add(Tagged(2, "first=False&colour=blue&second"));
            return seeds.ToArray();
        }
    }
}
