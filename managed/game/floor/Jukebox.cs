using HalvoEngine;

// The parents' scene jukebox: woken by its button, its own animation drives the show through events
// (sprites, clips); a press on the jukebox while it plays stops it with a last clip.
public class Jukebox : MonoBehaviour
{
    public SpriteControl buttonSprite;
    public SpriteControl displaySprite;
    public SpriteControl effectSprite;
    public AudioClip clipA;
    public AudioClip clipB;
    public AudioClip clipC;
    public bool idle;

    public void Start()
    {
        idle = true;
        buttonSprite = transform.FindChild(GameNamesLauncher.Children.JukeboxButton).GetComponent<SpriteControl>();
        Transform parent = transform.parent;
        displaySprite = parent.FindChild(GameNamesLauncher.Children.JukeboxDisplay).GetComponent<SpriteControl>();
        effectSprite = parent.FindChild(GameNamesLauncher.Children.JukeboxEffect).GetComponent<SpriteControl>();
        displaySprite.PlayAnimationAt(0, 0);
    }

    public void Wake()
    {
        idle = false;
        if (!animation.isPlaying)
            animation.Play(GameNamesLauncher.Clips.JukeboxWake);
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (idle)
            return;
        audio.Stop();
        audio.PlayOneShot(clipC);
        GoIdle();
        animation.Stop();
    }

    void GoIdle()
    {
        buttonSprite.Hide(false);
        buttonSprite.PlayAnimation(0);
        effectSprite.Hide(true);
        idle = true;
    }

    // The animation's events, in the order its clips call them.
    public void ShowSprites()
    {
        effectSprite.Hide(false);
        buttonSprite.Hide(false);
        buttonSprite.PlayAnimation(0);
    }

    public void PlaySecondClip()
    {
        audio.clip = clipB;
        audio.Play();
        effectSprite.Hide(false);
        effectSprite.PlayAnimation(0);
    }

    public void PlayFirstClip()
    {
        audio.Stop();
        audio.clip = clipA;
        audio.Play();
        effectSprite.SetCompletionCallback(OnEffectFinished);
        effectSprite.PlayAnimation(1);
    }

    void OnEffectFinished(SpriteBase sprite)
    {
        var control = sprite as SpriteControl;
        if (control != null && control.CurrentAnimation != null &&
            control.CurrentAnimation.name == GameNamesLauncher.Sprites.JukeboxEffectEnd)
            animation.Play(GameNamesLauncher.Clips.JukeboxDance);
    }

    public void PlaySecondClipAgain()
    {
        audio.Stop();
        audio.clip = clipB;
        audio.Play();
        effectSprite.PlayAnimation(2);
    }

    public void RestartDisplay()
    {
        displaySprite.PlayAnimationAt(0, 0);
    }

    public void RefreshDisplay()
    {
        displaySprite.Refresh();
    }

    public bool GetIdle()
    {
        return idle;
    }

    public void SetIdle(bool value)
    {
        idle = value;
    }
}
