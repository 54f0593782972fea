using System.Collections;
using HalvoEngine;

// Opens the game's store page: on the device it tries the store application first and falls back to the
// web page when the game was not left within a second.
public class AppLinkButton : MonoBehaviour
{
    public const string WebLinkKey = "serverLink3";
    public const string AppLinkKey = "serverLink4";
    const float FallbackDelay = 1.0f;

    public string defaultWebLink;
    public string webLink;
    public string appLink;
    public bool leftApplication;
    public bool busy;

    public AppLinkButton()
    {
        defaultWebLink = "http://www.halvo-games.example/eatery";
        webLink = "";
        appLink = "";
    }

    void Start()
    {
        string stored = PlayerPrefs.GetString(WebLinkKey, "");
        webLink = !string.IsNullOrEmpty(stored) ? stored : defaultWebLink;
        stored = PlayerPrefs.GetString(AppLinkKey, "");
        if (!string.IsNullOrEmpty(stored))
            appLink = stored;
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        switch ((int)Application.platform)
        {
            case 8:
                if (!busy)
                    StartCoroutine(OpenLinkWithFallback());
                break;
            case 0:
            case 7:
            case 11:
                LinkOpener.Open(webLink);
                break;
        }
    }

    // Leaving for the store application pauses the game.
    public void OnApplicationPause()
    {
        leftApplication = true;
    }

    public IEnumerator OpenLinkWithFallback()
    {
        busy = true;
        if (!string.IsNullOrEmpty(appLink))
            LinkOpener.Open(appLink);
        yield return new WaitForSeconds(FallbackDelay);
        if (leftApplication)
            leftApplication = false;
        else
            LinkOpener.Open(webLink);
        busy = false;
    }
}
