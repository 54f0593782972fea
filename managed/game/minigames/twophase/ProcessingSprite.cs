using HalvoEngine;

// The container's animated sprite: animation 0 when the pour begins, 1 when the button is pressed, 2 when 1
// ends; the end of 2 ends phase one.
public class ProcessingSprite : MonoBehaviour
{
    public const int FinalStep = 2;

    public FrameSequenceSprite sprite;
    public StartButton button;
    public TwoPhaseGameController controller;

    public void Start()
    {
        sprite = GetComponent<FrameSequenceSprite>();
        button = (StartButton)Object.FindObjectOfType(typeof(StartButton));
        controller = (TwoPhaseGameController)Object.FindObjectOfType(typeof(TwoPhaseGameController));
    }

    public void PlayStep(int n)
    {
        sprite.PlayAnimation(n);
        if (n == FinalStep)
            sprite.SetCompletionCallback(OnFinalStepDone);
    }

    public void OnFinalStepDone(SpriteBase done)
    {
        button.Disarm();
        controller.PhaseOneDone();
    }
}
