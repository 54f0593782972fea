using HalvoEngine;

namespace HalvoCases.Floor
{
    // The start-up manager over a loopback server: one manager per run, the request only with a banner in
    // the first scene, the request's address, the stored play time, and a whole run from the request to
    // the shown banner and its link.
    public static class FloorStartup
    {
        static Material pictureMaterial;

        static StartupManager MakeManager(string name)
        {
            return FloorKit.Make(name).AddComponent<StartupManager>();
        }

        // A banner with its loading sprite (looping) and its picture (hidden until the picture comes), a text
        // line and a collider.
        public static PromoBanner MakeBanner()
        {
            GameObject banner = LauncherKit.Box(GameNamesLauncher.Children.Banner, new Vector3(0F, 2F, 0F), new Vector2(4F, 1F));
            banner.SetActive(false);
            var text = new GameObject("Text");
            text.transform.parent = banner.transform;
            text.AddComponent<MeshFilter>();
            text.AddComponent<MeshRenderer>();
            text.AddComponent<TextMesh2D>().text = "placeholder";
            FixtureControl loading = ControlKit.Make<FixtureControl>(
                GameNamesLauncher.Children.Banner + GameNamesLauncher.Children.LoadingSuffix,
                ControlKit.Definition("Loading", 16F, AnimationEndAction.KeepLastFrame, 0, 1, 2));
            FloorKit.made.Add(loading.gameObject);
            GameObject picture = FloorKit.Make(GameNamesLauncher.Children.Banner + GameNamesLauncher.Children.PictureSuffix);
            picture.AddComponent<MeshFilter>();
            var shown = picture.AddComponent<MeshRenderer>();
            // Held here: a material only a renderer refers to is the collector's.
            pictureMaterial = new Material(KitNames.SpriteShader);
            shown.sharedMaterial = pictureMaterial;
            shown.enabled = false;
            var promo = banner.AddComponent<PromoBanner>();
            banner.SetActive(true);
            return promo;
        }

        public static string Document(string pictureUrl, string bannerLink, string language, string bannerText)
        {
            return "<?xml version=\"1.0\"?>\n<config>\n" +
                   "  <image><imageUrl>" + pictureUrl + "</imageUrl><linkUrl>" + bannerLink + "</linkUrl></image>\n" +
                   "  <link><linkUrl>http://second.example/more</linkUrl></link>\n" +
                   "  <serverId>srv-7</serverId>\n" +
                   "  <serverLink1>http://one.example/</serverLink1><serverLink2>https://two.example/</serverLink2>\n" +
                   "  <serverLink3>http://three.example/</serverLink3><serverLink4>itms-apps://four.example/</serverLink4>\n" +
                   "  <texts><text><l>" + language + "</l><x/><t>" + bannerText + "</t></text>" +
                   "<text><l>German</l><x/><t>Hallo</t></text></texts>\n" +
                   "</config>\n";
        }

        [Case]
        static void ASecondManagerGoesAndNoBannerAsksNothing()
        {
            LauncherKit.Clear();
            Check.That(LauncherHost.StartServer(), "the server listens");
            LauncherHost.Serve("/config", "<config/>");
            StartupManager.firstBase = LauncherHost.ServerUrl("/config");
            StartupManager first = MakeManager("Startup");
            Stepper.Step(1);
            LauncherKit.Settle(3);
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesLauncher.Logs.NoBanner), "no banner, said once");
            Check.Equal(0, FloorKit.Count(log, GameNamesLauncher.Logs.RequestUrl), "no request built");

            // The next scene's copy, even with a banner there, goes in its first frame and asks nothing.
            MakeBanner();
            StartupManager second = MakeManager("Startup again");
            Stepper.Step(1);
            LauncherKit.Settle(3);
            log = FloorKit.TakeLog();
            Check.That(second == null, "the second manager destroyed itself");
            Check.That(first != null, "the first stays");
            Check.Equal(1, FloorKit.Count(log, GameNamesLauncher.Logs.SecondManager), "and says so");
            Check.Equal("", LauncherHost.Requests(), "no request in the whole run");

            // Two in one scene: the first to wake stays, rather than both going.
            LauncherKit.Clear();
            GameObject both = FloorKit.Make("Two managers");
            both.SetActive(false);
            FloorKit.Make("First of two").transform.parent = both.transform;
            FloorKit.Make("Second of two").transform.parent = both.transform;
            foreach (Transform child in both.transform)
                child.gameObject.AddComponent<StartupManager>();
            both.SetActive(true);
            Stepper.Step(1);
            Check.Equal(1, Object.FindObjectsOfType(typeof(StartupManager)).Length, "one of two in one scene stays");
            LauncherKit.Clear();
        }

        [Case]
        static void TheRequestAddressTakesOnlyWhatIsThere()
        {
            LauncherKit.Clear();
            StartupManager manager = MakeManager("Startup");
            Stepper.Step(1);
            manager.version = 3;
            manager.appIdentifier = "eatery";
            StartupManager.deviceTag = "ios- iPad 3";
            string language = Application.systemLanguage.ToString();
            string common = "?version=3&device=ios-iPad3&language=" + language + "&app=eatery";
            var rows = new[]
            {
                // The report switch never stored, then 0: no play time; set: the stored seconds.
                new { id = "", report = -1F, seconds = 42F, alternate = false, flag = false, tail = "" },
                new { id = "", report = 0F, seconds = 42F, alternate = false, flag = false, tail = "" },
                new { id = "srv 7", report = 0F, seconds = 42F, alternate = false, flag = false, tail = "&id=srv%207" },
                new { id = "srv-7", report = 1F, seconds = 42F, alternate = false, flag = false, tail = "&id=srv-7&played=42" },
                new { id = "", report = 2F, seconds = 0F, alternate = true, flag = true, tail = "&first=1&played=0" },
            };
            foreach (var row in rows)
            {
                string label = "id \"" + row.id + "\", report " + row.report;
                StartupManager.serverIdentifier = row.id;
                PlayerPrefs.DeleteKey(GameNamesLauncher.Preferences.PlaySecondsReport);
                if (row.report >= 0F)
                    PlayerPrefs.SetFloat(GameNamesLauncher.Preferences.PlaySecondsReport, row.report);
                PlayerPrefs.SetFloat(GameNamesLauncher.Preferences.PlaySeconds, row.seconds);
                string expected = (row.alternate ? StartupManager.secondBase : StartupManager.firstBase) +
                                  common + row.tail;
                Check.Equal(expected, manager.BuildRequestUrl(row.alternate, row.flag), label);
            }
            LauncherKit.Clear();
        }

        [Case]
        static void PausesAfterTheFirstAndQuittingStoreThePlayTime()
        {
            LauncherKit.Clear();
            StartupManager manager = MakeManager("Startup");
            Stepper.Step(1);
            string key = GameNamesLauncher.Preferences.PlaySeconds;
            manager.OnApplicationPause(true);
            Check.That(!PlayerPrefs.HasKey(key), "the first pause stores nothing");
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesLauncher.Logs.FirstPause), "it logs");
            Stepper.Step(100);
            float whole = (float)(int)Time.time;
            manager.OnApplicationPause(false);
            Check.Equal(whole, PlayerPrefs.GetFloat(key), "a later pause stores the whole seconds");
            Stepper.Step(64);
            manager.OnApplicationQuit();
            Check.Equal(whole + 1F, PlayerPrefs.GetFloat(key), "quitting stores them too");
            LauncherKit.Clear();
        }

        [Case]
        static void ARunShowsTheBannerAndItsLinkOpens()
        {
            LauncherKit.Clear();
            Check.That(LauncherHost.StartServer(), "the server listens");
            int bytes = LauncherHost.ServePicture("/banner.png", 64, 48);
            Check.That(bytes > 2000, "the picture is big enough: " + bytes);
            string language = Application.systemLanguage.ToString();
            LauncherHost.Serve("/config", Document(LauncherHost.ServerUrl("/banner.png"), "https://promo.example/eatery",
                                                   language, "Hello banner"));
            StartupManager.firstBase = LauncherHost.ServerUrl("/config");
            PromoBanner banner = MakeBanner();
            StartupManager manager = MakeManager("Startup");
            Stepper.Step(1);
            Check.That(banner.startup == manager, "the banner found the manager");
            FixtureControl loading = GameObject.Find("BannerLoading").GetComponent<FixtureControl>();
            Check.Equal(-1, loading.animations[0].repeatCount, "the loading sprite loops");
            Check.That(loading.Animating, "and plays");
            LauncherKit.Settle(6);

            string[] requests = LauncherHost.Requests().Trim().Split('\n');
            Check.Equal(2, requests.Length, "the configuration and the picture: " + LauncherHost.Requests());
            Check.That(requests[0].StartsWith("/config?version=0&device=ios-"), "the request: " + requests[0]);
            Check.That(requests[0].EndsWith("&language=" + language + "&app="), "no identifier, no play time yet: " + requests[0]);
            Check.Equal("/banner.png", requests[1], "then the picture");
            Check.Equal(GameNamesLauncher.Server.SuccessStatus, manager.requestStatus, "status");
            var stored = new[]
            {
                new { key = GameNamesLauncher.Preferences.ServerId, value = "srv-7" },
                new { key = GameNamesLauncher.Preferences.Link1, value = "http://one.example/" },
                new { key = GameNamesLauncher.Preferences.Link2, value = "https://two.example/" },
                new { key = GameNamesLauncher.Preferences.Link3, value = "http://three.example/" },
                new { key = GameNamesLauncher.Preferences.Link4, value = "itms-apps://four.example/" },
            };
            foreach (var row in stored)
                Check.Equal(row.value, PlayerPrefs.GetString(row.key), "stored " + row.key);
            Check.Equal("srv-7", StartupManager.serverIdentifier, "the identifier for later requests");
            Check.Equal("http://one.example/", manager.serverLink1, "link 1 kept");
            Check.Equal("http://three.example/", manager.serverLink3, "link 3 kept");
            Check.Equal("http://second.example/more", manager.secondLinkUrl, "the second link");
            Check.Equal("Hallo", manager.GetLocalizedText(SystemLanguage.German), "another language's text");
            Check.Equal("", manager.GetLocalizedText(SystemLanguage.Japanese), "none for a language not sent");

            Check.That(manager.imageReady && manager.bannerTexture != null, "the picture arrived");
            Check.Equal(64, manager.bannerTexture.width, "at its own size");
            Check.Equal(1, banner.shownState, "the banner shows");
            GameObject picture = GameObject.Find("BannerPicture");
            Check.That(picture.renderer.enabled, "the picture is on");
            Check.That(picture.renderer.sharedMaterial.mainTexture == manager.bannerTexture, "showing the download");
            Check.That(!loading.renderer.enabled, "the loading sprite off");
            Check.Equal("Hello banner", banner.GetComponentInChildren<TextMesh2D>().text, "the text in the player's language");

            // Pressed: the banner's link, without the parents' gate.
            LauncherKit.TakeOpened();
            LauncherKit.Tap(banner.transform.position);
            Check.Equal("https://promo.example/eatery\n", LauncherKit.TakeOpened(), "the banner's link opened");
            LauncherKit.Clear();
        }

        // Ready without a picture (the manager's fields cleared, say): the banner removes itself rather than
        // show an empty frame.
        [Case]
        static void ABannerWithoutAPictureRemovesItself()
        {
            LauncherKit.Clear();
            StartupManager manager = MakeManager("Startup");
            PromoBanner banner = MakeBanner();
            Stepper.Step(1);
            Check.That(banner != null && banner.shownState == 0, "loading");
            manager.imageReady = true;
            Stepper.Step(2);
            Check.That(banner == null, "gone without a picture");
            LauncherKit.Clear();
        }

        // A build carrying the marker resource names itself by the marker's text and the device by its model;
        // without it the device's store identifier and generation go.
        [Case]
        static void TheMarkerPicksTheIdentifierAndTheModel()
        {
            var rows = new[] { new { marker = false }, new { marker = true } };
            foreach (var row in rows)
            {
                LauncherKit.Clear();
                string markerPath = GameNamesLauncher.Server.MarkerResource + (row.marker ? "" : "Absent");
                FloorCaseHost.AddTextResource(markerPath, "marked-build");
                FloorCaseHost.AddTextResource(GameNamesLauncher.Server.DeviceAppResource, "store-build");
                if (!row.marker)
                    Check.That(Resources.Load(GameNamesLauncher.Server.MarkerResource) == null, "no marker");
                StartupManager manager = MakeManager("Startup");
                Stepper.Step(1);
                manager.BeginStartupRequest();
                string model = SystemInfo.deviceModel;
                Check.Equal(row.marker, manager.markerPresent, "marker " + row.marker);
                Check.Equal(row.marker ? "marked-build" : "store-build", manager.appIdentifier, "marker " + row.marker + ": identifier");
                Check.Equal(row.marker ? GameNamesLauncher.Server.MarkedDevicePrefix + model
                                       : GameNamesLauncher.Server.DevicePrefix + iPhoneSettings.generation.ToString(),
                            StartupManager.deviceTag, "marker " + row.marker + ": device");
                LauncherKit.Settle(2);
            }
            LauncherKit.Clear();
        }
    }
}
