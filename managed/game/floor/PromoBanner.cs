using HalvoEngine;

// The banner on the first screen: a looping loading sprite while the start-up manager downloads the
// picture, then the picture with the banner text in the player's language; a press opens the banner's
// link.
public class PromoBanner : MonoBehaviour
{
    public StartupManager startup;
    public int shownState;

    public void Awake()
    {
        if (animation != null)
            AnimationTools.PoseAtNormalizedTime(animation, 0.0f);
    }

    public void Start()
    {
        shownState = 0;
        startup = (StartupManager)Object.FindObjectOfType(typeof(StartupManager));
        LoadingSpriteOn();
    }

    GameObject LoadingObject()
    {
        return GameObject.Find(gameObject.name + GameNamesLauncher.Children.LoadingSuffix);
    }

    void LoadingSpriteOn()
    {
        GameObject loading = LoadingObject();
        Debug.Log(GameNamesLauncher.Logs.LoadingOn);
        SpriteControl sprite = loading.GetComponent<SpriteControl>();
        sprite.Hide(false);
        if (sprite.animations.Length > 0 && sprite.animations[0] != null)
            sprite.animations[0].repeatCount = -1;
        sprite.PlayAnimation(0);
    }

    void LoadingSpriteOff()
    {
        Debug.Log(GameNamesLauncher.Logs.LoadingOff);
        GameObject loading = LoadingObject();
        if (loading != null && loading.renderer != null)
            loading.renderer.enabled = false;
    }

    public void Update()
    {
        if (startup != null && startup.imageReady && shownState == 0)
        {
            ApplyBannerText();
            ShowBanner();
        }
    }

    void ApplyBannerText()
    {
        string text = startup.GetLocalizedText(Application.systemLanguage);
        if (string.IsNullOrEmpty(text))
            return;
        foreach (TextMesh2D mesh in GetComponentsInChildren<TextMesh2D>())
        {
            mesh.SetText(text);
            mesh.RebuildMesh();
        }
    }

    void ShowBanner()
    {
        if (startup.bannerTexture == null)
        {
            Object.Destroy(gameObject);
            return;
        }
        GameObject picture = GameObject.Find(gameObject.name + GameNamesLauncher.Children.PictureSuffix);
        picture.renderer.sharedMaterial.mainTexture = startup.bannerTexture;
        LoadingSpriteOff();
        picture.renderer.enabled = true;
        shownState = 1;
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    // Opened without the parents' gate, as the banner has always done.
    public void OnPress()
    {
        string link = startup != null ? startup.bannerLinkUrl : "";
        if (string.IsNullOrEmpty(link))
            return;
        Debug.Log(GameNamesLauncher.Logs.Link + link);
        LinkOpener.Open(link);
    }

    // A banner without an animation of its own has nothing to play.
    public void PlayBannerAnimation()
    {
        if (StoredSettings.Load().FirstOption && animation != null)
            AnimationTools.PlayFromNormalizedTime(animation, 0.0f);
    }

    public void PlayBannerAnimationFromEnd()
    {
        if (StoredSettings.Load().FirstOption && animation != null)
            AnimationTools.PlayFromNormalizedTime(animation, 100.0f);
    }

    public bool IsShown()
    {
        return shownState == 1;
    }

    public bool FirstOptionOn()
    {
        return StoredSettings.Load().FirstOption;
    }
}
