using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;

namespace HalvoFuzz
{
    // The game's data readers over any bytes: the first byte picks the saved-game reader (with a mini-game's
    // patch of what it read), the text table's parse (language and common text split at the first NUL),
    // the stored-settings parse or the start-up server's configuration document; the rest is the data.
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
            switch (data[0] % 4)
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
                case 2:
                    new StoredSettings().Parse(text);
                    break;
                default:
                {
                    // What the start-up manager reads of its server's answer.
                    StartupResponse response = StartupResponse.Read(text);
                    if (response.bannerTexts != null)
                        foreach (KeyValuePair<HalvoEngine.SystemLanguage, string> entry in response.bannerTexts)
                            if (entry.Value == null)
                                throw new System.InvalidOperationException("a banner text without its text");
                    break;
                }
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
            seeds.Add(Tagged(3, "<?xml version=\"1.0\"?><config><image><imageUrl>http://a/p.png</imageUrl><linkUrl>http://a/</linkUrl></image>" +
                                "<link><linkUrl>http://b/</linkUrl></link><serverId>7</serverId><serverLink1>http://1/</serverLink1>" +
                                "<serverLink2>http://2/</serverLink2><serverLink3>http://3/</serverLink3><serverLink4>itms-apps://4/</serverLink4>" +
                                "<texts><text><l>English</l><x/><t>Hi</t></text><text><l>English</l><x/><t>Again</t></text>" +
                                "<text><l>10</l><x/><t>Ten</t></text><text><l>German</l></text></texts></config>"));
            seeds.Add(Tagged(3, "<!DOCTYPE config [<!ENTITY e \"x\">]><config><serverId>&e;</serverId></config>"));
            return seeds.ToArray();
        }
    }
}
