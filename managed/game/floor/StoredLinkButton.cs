using HalvoEngine;

// Opens the address the start-up manager stored under its key (link 1 or link 2); nothing while none
// was ever stored.
public class StoredLinkButton : MonoBehaviour
{
    public string preferenceKey = GameNamesLauncher.Preferences.Link1;
    public string link = "";

    public void Start()
    {
        link = PlayerPrefs.GetString(preferenceKey, "");
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (!string.IsNullOrEmpty(link))
            LinkOpener.Open(link);
    }
}
