using HalvoEngine;

// Plays one of two fixed clips on request, each with the same sound.
public class TwoClipAnimator : MonoBehaviour
{
    const SoundBehavior.SoundEnum ClipSound = SoundBehavior.SoundEnum.Sound3;

    public SoundBehavior soundPlayer;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void PlayFirstClip()
    {
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        soundPlayer.PlayOneShot(ClipSound);
        animation.Play(GameNamesFoundations.Clips.FirstClip);
    }

    public void PlaySecondClip()
    {
        soundPlayer.PlayOneShot(ClipSound);
        animation.Play(GameNamesFoundations.Clips.SecondClip);
    }
}
