using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class StoreLink
    {
        const string Web = "http://web.example/eatery";
        const string App = "itms-apps://store.example/eatery";

        static AppLinkButton MakeButton(string name)
        {
            var button = new GameObject(name).AddComponent<AppLinkButton>();
            Host.Frame();
            return button;
        }

        [Case]
        static void LinksComeFromThePreferencesOrTheDefault()
        {
            PlayerPrefs.DeleteKey(AppLinkButton.WebLinkKey);
            PlayerPrefs.DeleteKey(AppLinkButton.AppLinkKey);
            AppLinkButton plain = MakeButton("Plain link");
            Check.Equal(plain.defaultWebLink, plain.webLink, "web link without a stored one");
            Check.Equal("", plain.appLink, "no app link");
            PlayerPrefs.SetString(AppLinkButton.WebLinkKey, Web);
            PlayerPrefs.SetString(AppLinkButton.AppLinkKey, App);
            AppLinkButton stored = MakeButton("Stored link");
            Check.Equal(Web, stored.webLink, "stored web link");
            Check.Equal(App, stored.appLink, "stored app link");
            PlayerPrefs.DeleteKey(AppLinkButton.WebLinkKey);
            PlayerPrefs.DeleteKey(AppLinkButton.AppLinkKey);
            Object.DestroyImmediate(plain.gameObject);
            Object.DestroyImmediate(stored.gameObject);
        }

        // The store application opened within the second: the game was left, so the web page stays shut.
        [Case]
        static void LeavingForTheStoreSuppressesTheWebLink()
        {
            AppLinkButton button = MakeButton("Store link");
            button.webLink = Web;
            button.appLink = App;
            GameHost.ClearOpenedUrls();
            button.OnPress();
            Check.Equal(App + "\n", GameHost.OpenedUrls(), "the app link at once");
            Check.That(button.busy, "busy while waiting");
            GameFrames.RunFor(0.5F);
            button.SendMessage("OnApplicationPause", SendMessageOptions.ReceiverRequired);
            Check.That(button.leftApplication, "the pause is seen");
            GameFrames.RunFor(0.7F);
            Check.Equal(App + "\n", GameHost.OpenedUrls(), "no web link");
            Check.That(!button.leftApplication, "the flag is cleared");
            Check.That(!button.busy, "done");
            Object.DestroyImmediate(button.gameObject);
        }

        [Case]
        static void WithoutAnAppLinkTheWebLinkOpensAfterASecond()
        {
            AppLinkButton button = MakeButton("Web link");
            button.webLink = Web;
            button.appLink = "";
            GameHost.ClearOpenedUrls();
            float start = Time.time;
            button.OnPress();
            GameFrames.RunFor(0.8F);
            // A second press while waiting starts nothing.
            button.OnPress();
            Check.Equal("", GameHost.OpenedUrls(), "nothing before the second");
            while (GameHost.OpenedUrls() == "" && Time.time - start < 3F)
                Host.Frame();
            float waited = Time.time - start;
            Check.That(waited >= 1F && waited < 1.3F, "opened after " + waited + " s");
            GameFrames.RunFor(1.5F);
            Check.Equal(Web + "\n", GameHost.OpenedUrls(), "the web link, once");
            Check.That(!button.busy, "done");
            Object.DestroyImmediate(button.gameObject);
        }
    }
}
