using HalvoEngine;

// The floor's menu panel: opened by its button (or by itself once per run, after the first meal), it
// follows the camera, blocks the page scroller while open and closes on a press once its opening clip
// has finished.
public class MenuPanel : MonoBehaviour
{
    static readonly Vector3 InFrontOfCamera = new Vector3(0.0f, 0.0f, 1.0f);

    public PromoBanner banner;
    public Transform fieldA;
    public Transform fieldB;
    public Transform fieldC;

    public static bool autoOpened;

    public void Start()
    {
        banner = (PromoBanner)Object.FindObjectOfType(typeof(PromoBanner));
        fieldA = transform.FindChild(GameNamesLauncher.Children.PanelFieldA);
        fieldB = transform.FindChild(GameNamesLauncher.Children.PanelFieldB);
        fieldC = transform.FindChild(GameNamesLauncher.Children.PanelFieldC);
        foreach (Transform field in new[] { fieldA, fieldB, fieldC })
            foreach (TextMesh mesh in field.GetComponentsInChildren<TextMesh>())
                mesh.text = "";
        SwitchRenderers(false);
        SwitchColliders(false);
    }

    public void Update()
    {
        if (renderer.enabled)
            transform.position = Camera.main.transform.position + InFrontOfCamera;
        if (!autoOpened && RoundCounterQuery.Instance.HasFinishedOnce() && !renderer.enabled)
        {
            autoOpened = true;
            Open();
        }
    }

    public void OpenIfHidden()
    {
        if (!renderer.enabled)
            Open();
    }

    void Open()
    {
        SwitchRenderers(true);
        animation.Play(GameNamesLauncher.Clips.PanelOpen);
    }

    // The end of the opening clip.
    public void OnOpened()
    {
        SwitchColliders(true);
        ItemDragger.blocked = true;
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (!animation.isPlaying)
            Close();
    }

    void Close()
    {
        SwitchColliders(false);
        animation.Play(GameNamesLauncher.Clips.PanelClose);
    }

    // The end of the closing clip.
    public void OnClosed()
    {
        SwitchRenderers(false);
        ItemDragger.blocked = false;
    }

    void SwitchRenderers(bool on)
    {
        ChildSwitches.SetRenderers(this, on);
    }

    void SwitchColliders(bool on)
    {
        ChildSwitches.SetColliders(this, on);
    }
}
