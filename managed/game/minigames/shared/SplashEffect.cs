using HalvoEngine;

// A splash that shows when something lands in a pot, and its final look at the very end.
public class SplashEffect : MonoBehaviour
{
    const SoundBehavior.SoundEnum SplashSound = SoundBehavior.SoundEnum.Sound21;

    public void Start()
    {
        renderer.enabled = false;
    }

    public void Show()
    {
        var sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        sound.Play(SplashSound);
        renderer.enabled = true;
        GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public void ShowFinal()
    {
        GetComponent<SpriteControl>().PlayAnimation(2);
    }
}
