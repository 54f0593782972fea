using HalvoEngine;

// A floor toy that shows and hides everything drawn under it; showing makes the second page's seated
// customers react.
public class RendererGroupToggle : MonoBehaviour
{
    public AudioClip switchSound;
    public bool isOn;

    const int Page = 2;

    public void Start()
    {
        SetRenderers(false);
    }

    public void OnPressBegan()
    {
        isOn = !isOn;
        if (isOn && switchSound != null)
            audio.PlayOneShot(switchSound);
        SetRenderers(isOn);
        if (isOn)
            FloorPageReaction.React(Page);
    }

    void SetRenderers(bool on)
    {
        ChildSwitches.SetRenderers(this, on);
    }
}
