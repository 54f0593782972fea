using HalvoEngine;

// Opens the second link of this run's configuration, or a fixed address while none is known.
public class SecondLinkButton : MonoBehaviour
{
    public StartupManager startup;

    public void Start()
    {
        startup = (StartupManager)Object.FindObjectOfType(typeof(StartupManager));
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        string address = startup != null ? startup.secondLinkUrl : "";
        if (string.IsNullOrEmpty(address))
            address = GameNamesLauncher.Links.SecondFallback;
        LinkOpener.Open(address);
    }
}
