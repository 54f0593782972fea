using HalvoEngine;

// The station's running effect: child sprites shown and played while it works, and a clip.
public class StationEffectGroup : MonoBehaviour
{
    public void Start()
    {
        SetShown(false);
    }

    // Reached by name only.
    public void Hide()
    {
        SetShown(false);
    }

    public void SetShown(bool shown)
    {
        foreach (SpriteControl sprite in GetComponentsInChildren<SpriteControl>())
        {
            sprite.renderer.enabled = shown;
            if (shown)
                sprite.PlayAnimation(0);
        }
    }

    public void ShowAndPlay()
    {
        SetShown(true);
        animation.Play();
    }
}
