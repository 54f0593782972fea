using HalvoEngine;

// The cooking machine's start button: one press starts the countdown and switches the button's collider
// off, so it works once.
public class CountdownStartButton : MonoBehaviour
{
    const SoundBehavior.SoundEnum PressSound = SoundBehavior.SoundEnum.Sound7;

    public ResultCountdown controller;
    public SoundBehavior sound;

    public void Start()
    {
        controller = (ResultCountdown)Object.FindObjectOfType(typeof(ResultCountdown));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        sound.Play(PressSound);
        controller.StartCooking();
        collider.enabled = false;
    }

    public void SetAnimating(bool on)
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (on)
            sprite.PlayAnimation(0);
        else
            sprite.Refresh();
    }
}
