using HalvoEngine;

// Plays another object's animation button.
public class RemoteAnimationButton : MonoBehaviour
{
    public GameObject target;

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        target.GetComponent<AnimationPlayButton>().PlayUnlessPlaying();
    }
}
