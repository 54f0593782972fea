using HalvoEngine;

// Plays its object's animation on a press, unless it already plays.
public class AnimationPlayButton : MonoBehaviour
{
    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        PlayUnlessPlaying();
    }

    public void PlayUnlessPlaying()
    {
        if (!animation.isPlaying)
            animation.Play();
    }
}
