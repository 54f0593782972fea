using HalvoEngine;

// Phase one's cameras and steps: the first camera on at start, the stream's end, the two ingredients in and,
// two seconds later, the start button revealed.
public class PhaseOneController : MonoBehaviour
{
    public const float RevealDelay = 2.0f;
    const SoundBehavior.SoundEnum StreamDoneSound = SoundBehavior.SoundEnum.Sound3;
    const SoundBehavior.SoundEnum RevealSound = SoundBehavior.SoundEnum.Sound33;

    public ButtonRevealAnimator buttonReveal;
    public StartButton button;
    public CharacterAnimator[] characters;
    public SoundBehavior sound;
    public Camera firstCamera;
    public Camera secondCamera;

    public void Start()
    {
        SetCameraActive(firstCamera, true);
        SetCameraActive(secondCamera, false);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        buttonReveal = (ButtonRevealAnimator)Object.FindObjectOfType(typeof(ButtonRevealAnimator));
        button = (StartButton)Object.FindObjectOfType(typeof(StartButton));
        WakeCharacters();
    }

    // The camera's listener goes with it, so only the camera in use hears; a camera switched on takes the
    // presses' rays.
    public void SetCameraActive(Camera c, bool on)
    {
        c.enabled = on;
        AudioListener listener = c.gameObject.GetComponent<AudioListener>();
        if (listener != null)
            listener.enabled = on;
        if (on)
            InputDispatcher.RayCamera = c;
    }

    public void WakeCharacters()
    {
        characters = (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator));
        foreach (CharacterAnimator character in characters)
            character.ReactAndResumeIdle();
    }

    public void OnStreamDone()
    {
        sound.Play(StreamDoneSound);
        foreach (TwoClipAnimator animator in (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator)))
            animator.PlayFirstClip();
    }

    public void OnIngredientsIn()
    {
        Invoke(GameNamesTwoPhase.Messages.RevealButton, RevealDelay);
    }

    public void RevealButton()
    {
        sound.Play(RevealSound);
        buttonReveal.Reveal();
        ShowButtonIdle();
    }

    public void ShowButtonIdle()
    {
        button.ShowIdle();
    }
}
