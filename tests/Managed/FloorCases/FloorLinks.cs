using HalvoEngine;

namespace HalvoCases.Floor
{
    // The link buttons and the banner: what they open, what they leave alone, and that only the web's and
    // the store's addresses reach the system, whoever supplied them.
    public static class FloorLinks
    {
        [Case]
        static void OnlyTheWebAndTheStoreAreOpened()
        {
            LauncherKit.Clear();
            var rows = new[]
            {
                new { address = "http://one.example/", opened = true },
                new { address = "HTTPS://two.example/", opened = true },
                new { address = "itms-apps://itunes.example/app/1", opened = true },
                new { address = "javascript:alert(1)", opened = false },
                new { address = "file:///etc/passwd", opened = false },
                new { address = "tel:123", opened = false },
                new { address = "://no-scheme", opened = false },
                new { address = "no scheme at all", opened = false },
                new { address = "", opened = false },
            };
            foreach (var row in rows)
            {
                bool opened = LinkOpener.Open(row.address);
                string log = FloorKit.TakeLog();
                Check.Equal(row.opened, opened, "\"" + row.address + "\"");
                Check.Equal(row.opened ? row.address + "\n" : "", LauncherKit.TakeOpened(), "\"" + row.address + "\": handed on");
                Check.Equal(row.opened ? 0 : 1, FloorKit.Count(log, GameNamesLauncher.Logs.Refused), "\"" + row.address + "\": refusal logged");
            }
            LauncherKit.Clear();
        }

        static T Button<T>(string name, Vector3 at) where T : MonoBehaviour
        {
            GameObject box = LauncherKit.Box(name, at, new Vector2(1F, 1F));
            return box.AddComponent<T>();
        }

        [Case]
        static void StoredLinksOpenWhenThereAreAny()
        {
            var rows = new[]
            {
                new { key = GameNamesLauncher.Preferences.Link1, stored = "http://one.example/", opened = "http://one.example/\n" },
                new { key = GameNamesLauncher.Preferences.Link2, stored = "https://two.example/", opened = "https://two.example/\n" },
                new { key = GameNamesLauncher.Preferences.Link2, stored = (string)null, opened = "" },
                new { key = GameNamesLauncher.Preferences.Link1, stored = "file:///etc/passwd", opened = "" },
            };
            foreach (var row in rows)
            {
                LauncherKit.Clear();
                if (row.stored != null)
                    PlayerPrefs.SetString(row.key, row.stored);
                GameObject box = LauncherKit.Box("Stored link", Vector3.zero, new Vector2(1F, 1F));
                box.SetActive(false);
                box.AddComponent<StoredLinkButton>().preferenceKey = row.key;
                box.SetActive(true);
                Stepper.Step(1);
                LauncherKit.Tap(Vector3.zero);
                Check.Equal(row.opened, LauncherKit.TakeOpened(), row.key + " holding " + (row.stored ?? "nothing"));
            }
            LauncherKit.Clear();
        }

        [Case]
        static void TheSecondLinkFallsBackToItsOwnAddress()
        {
            var rows = new[]
            {
                new { manager = false, second = "", opened = GameNamesLauncher.Links.SecondFallback + "\n" },
                new { manager = true, second = "", opened = GameNamesLauncher.Links.SecondFallback + "\n" },
                new { manager = true, second = "https://second.example/", opened = "https://second.example/\n" },
                new { manager = true, second = "ftp://second.example/", opened = "" },
            };
            foreach (var row in rows)
            {
                LauncherKit.Clear();
                if (row.manager)
                    FloorKit.Make("Startup").AddComponent<StartupManager>().secondLinkUrl = row.second;
                Button<SecondLinkButton>("Second link", Vector3.zero);
                Stepper.Step(1);
                LauncherKit.Tap(Vector3.zero);
                Check.Equal(row.opened, LauncherKit.TakeOpened(), "manager " + row.manager + ", \"" + row.second + "\"");
            }
            LauncherKit.Clear();
        }

        [Case]
        static void ABannerWithoutALinkOpensNothing()
        {
            var rows = new[]
            {
                new { manager = false, link = "", opened = "" },
                new { manager = true, link = "", opened = "" },
                new { manager = true, link = "javascript:void(0)", opened = "" },
                new { manager = true, link = "http://promo.example/", opened = "http://promo.example/\n" },
            };
            foreach (var row in rows)
            {
                LauncherKit.Clear();
                if (row.manager)
                    FloorKit.Make("Startup").AddComponent<StartupManager>().bannerLinkUrl = row.link;
                PromoBanner banner = FloorStartup.MakeBanner();
                Stepper.Step(1);
                LauncherKit.Tap(banner.transform.position);
                Check.Equal(row.opened, LauncherKit.TakeOpened(), "manager " + row.manager + ", \"" + row.link + "\"");
            }
            LauncherKit.Clear();
        }

        // The store button's addresses come from the server too: links of other schemes stay shut, also after
        // the wait for the store application.
        [Case]
        static void TheStoreButtonRefusesServerLinksOfOtherSchemes()
        {
            LauncherKit.Clear();
            PlayerPrefs.SetString(GameNamesLauncher.Preferences.Link3, "javascript:alert(1)");
            PlayerPrefs.SetString(GameNamesLauncher.Preferences.Link4, "sms:123");
            Button<AppLinkButton>("Store link", Vector3.zero);
            Stepper.Step(1);
            LauncherKit.Tap(Vector3.zero);
            Stepper.Step(80);
            string log = FloorKit.TakeLog();
            Check.Equal("", LauncherKit.TakeOpened(), "nothing opened");
            Check.Equal(2, FloorKit.Count(log, GameNamesLauncher.Logs.Refused), "both refused, logged");
            LauncherKit.Clear();
        }
    }
}
