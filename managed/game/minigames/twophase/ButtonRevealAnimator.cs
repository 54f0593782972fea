using HalvoEngine;

// Reveals the start button with its object's default clip and arms it.
public class ButtonRevealAnimator : MonoBehaviour
{
    public StartButton button;

    public void Start()
    {
        button = (StartButton)Object.FindObjectOfType(typeof(StartButton));
    }

    public void Reveal()
    {
        button.armed = true;
        animation.Play();
    }
}
