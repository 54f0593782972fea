using HalvoEngine;

namespace HalvoCases.Floor
{
    // What the start-up manager takes of the server's document: the last of two blocks, nothing of a
    // document that is not well-formed (or that declares entities), and the rest of the banner texts when
    // one names an unknown or repeated language; nothing escapes the request coroutine.
    public static class FloorStartupDocuments
    {
        const string Links = "<serverLink1>http://one.example/</serverLink1>";

        static StartupManager MakeManager()
        {
            StartupManager manager = FloorKit.Make("Startup").AddComponent<StartupManager>();
            Stepper.Step(1);
            FloorKit.TakeLog();
            return manager;
        }

        static string Entry(string language, string text)
        {
            return "<text><l>" + language + "</l><x/><t>" + text + "</t></text>";
        }

        [Case]
        static void DocumentsAreTakenAsFarAsTheyAreSound()
        {
            var rows = new[]
            {
                new { name = "two image blocks", document = "<config><image><imageUrl>http://a/1.png</imageUrl><linkUrl>http://a/1</linkUrl></image>" +
                                                            "<image><imageUrl>http://b/2.png</imageUrl></image>" + Links + "</config>",
                      taken = true, link = true, picture = "http://b/2.png", bannerLink = "", texts = 0, log = "" },
                new { name = "not well-formed", document = "<config>" + Links + "<image>",
                      taken = false, link = false, picture = "", bannerLink = "", texts = 0, log = GameNamesLauncher.Logs.NotWellFormed },
                new { name = "empty", document = "",
                      taken = false, link = false, picture = "", bannerLink = "", texts = 0, log = GameNamesLauncher.Logs.NotWellFormed },
                new { name = "declared entities", document = "<!DOCTYPE config [<!ENTITY e \"http://evil/\">]><config><serverLink1>&e;</serverLink1></config>",
                      taken = false, link = false, picture = "", bannerLink = "", texts = 0, log = GameNamesLauncher.Logs.NotWellFormed },
                new { name = "no root", document = "<other>" + Links + "</other>",
                      taken = true, link = false, picture = "", bannerLink = "", texts = 0, log = "" },
                new { name = "unknown language", document = "<config><texts>" + Entry("Klingon", "Q") + Entry("English", "Hi") + "</texts>" + Links + "</config>",
                      taken = true, link = true, picture = "", bannerLink = "", texts = 1, log = GameNamesLauncher.Logs.UnknownLanguage + "Klingon" },
                new { name = "a number for a language", document = "<config><texts>" + Entry("10", "Ten") + Entry("German", "Hallo") + "</texts>" + Links + "</config>",
                      taken = true, link = true, picture = "", bannerLink = "", texts = 1, log = GameNamesLauncher.Logs.UnknownLanguage + "10" },
                new { name = "a language in another case", document = "<config><texts>" + Entry("english", "hi") + "</texts>" + Links + "</config>",
                      taken = true, link = true, picture = "", bannerLink = "", texts = 0, log = GameNamesLauncher.Logs.UnknownLanguage + "english" },
                new { name = "repeated language", document = "<config><texts>" + Entry("English", "Hi") + Entry("English", "Again") +
                                                             Entry("German", "Hallo") + "</texts>" + Links + "</config>",
                      taken = true, link = true, picture = "", bannerLink = "", texts = 2, log = GameNamesLauncher.Logs.RepeatedLanguage + "English" },
                new { name = "an entry short of its text", document = "<config><texts><text><l>English</l><x/></text>" + Entry("German", "Hallo") +
                                                                      "</texts>" + Links + "</config>",
                      taken = true, link = true, picture = "", bannerLink = "", texts = 1, log = GameNamesLauncher.Logs.ShortBannerText },
                new { name = "links and a banner link", document = "  <config><image><linkUrl>https://promo/</linkUrl></image>" + Links + "</config>  ",
                      taken = true, link = true, picture = "", bannerLink = "https://promo/", texts = 0, log = "" },
            };
            foreach (var row in rows)
            {
                LauncherKit.Clear();
                StartupManager manager = MakeManager();
                bool taken = manager.ReadResponse(row.document);
                string log = FloorKit.TakeLog();
                Check.Equal(row.taken, taken, row.name + ": taken");
                Check.Equal(row.link, PlayerPrefs.HasKey(GameNamesLauncher.Preferences.Link1), row.name + ": link 1 stored");
                Check.Equal(row.link ? "http://one.example/" : "", manager.serverLink1, row.name + ": link 1 kept");
                Check.Equal(row.picture, manager.bannerImageUrl, row.name + ": the picture address");
                Check.Equal(row.bannerLink, manager.bannerLinkUrl, row.name + ": the banner link");
                Check.Equal(row.texts, manager.localizedTexts.Count, row.name + ": banner texts");
                if (row.log.Length > 0)
                    Check.Equal(1, FloorKit.Count(log, row.log), row.name + ": logged " + row.log);
            }
            LauncherKit.Clear();
        }

        [Case]
        static void TheFirstOfARepeatedLanguageStays()
        {
            LauncherKit.Clear();
            StartupManager manager = MakeManager();
            manager.ReadResponse("<config><texts>" + Entry("English", "First") + Entry("English", "Second") + "</texts></config>");
            Check.Equal("First", manager.GetLocalizedText(SystemLanguage.English), "the first text of the language");
            LauncherKit.Clear();
        }

        // Seeded damage of a whole document (bytes changed, cut short, pieces repeated): never an exception.
        [Case]
        static void DamagedDocumentsNeverThrow()
        {
            LauncherKit.Clear();
            StartupManager manager = MakeManager();
            string whole = FloorStartup.Document("http://a/p.png", "http://a/", "English", "Hi");
            var random = new System.Random(62);
            const string Alphabet = "<>/&;=\"' \n\0ax!-?[]%";
            int thrown = 0, taken = 0;
            for (int round = 0; round < 400; ++round)
            {
                var damaged = new System.Text.StringBuilder(whole);
                int edits = 1 + random.Next(6);
                for (int e = 0; e < edits && damaged.Length > 0; ++e)
                {
                    int at = random.Next(damaged.Length);
                    switch (random.Next(3))
                    {
                        case 0: damaged[at] = Alphabet[random.Next(Alphabet.Length)]; break;
                        case 1: damaged.Length = at; break;
                        default: damaged.Insert(at, damaged.ToString(at, System.Math.Min(12, damaged.Length - at))); break;
                    }
                }
                try
                {
                    if (manager.ReadResponse(damaged.ToString()))
                        ++taken;
                }
                catch (System.Exception)
                {
                    ++thrown;
                }
            }
            FloorKit.TakeLog();
            Check.Equal(0, thrown, "nothing escapes");
            Check.That(taken > 0 && taken < 400, "some damage is still a document, some is not: " + taken);
            LauncherKit.Clear();
        }

        // Over the server: a broken document leaves the run going, logged, with no picture asked for.
        [Case]
        static void ABrokenDocumentEndsTheRequestQuietly()
        {
            LauncherKit.Clear();
            Check.That(LauncherHost.StartServer(), "the server listens");
            LauncherHost.Serve("/config", "<config><serverLink1>http://one.example/</serverLink1><image><imageUrl>x");
            StartupManager.firstBase = LauncherHost.ServerUrl("/config");
            FloorStartup.MakeBanner();
            StartupManager manager = FloorKit.Make("Startup").AddComponent<StartupManager>();
            Stepper.Step(1);
            LauncherKit.Settle(4);
            string log = FloorKit.TakeLog();
            Check.Equal(1, LauncherHost.Requests().Trim().Split('\n').Length, "only the configuration asked for");
            Check.Equal(1, FloorKit.Count(log, GameNamesLauncher.Logs.NotWellFormed), "logged");
            Check.Equal(0, FloorKit.Count(log, GameNamesLauncher.Logs.ResponseFailed), "nothing thrown");
            Check.Equal(GameNamesLauncher.Server.SuccessStatus, manager.requestStatus, "the download itself worked");
            Check.That(!PlayerPrefs.HasKey(GameNamesLauncher.Preferences.Link1), "nothing taken");
            Check.That(!manager.imageReady, "no picture");
            LauncherKit.Clear();
        }
    }
}
