using HalvoEngine;

// The button that starts the container's processing once both ingredients are in: a press destroys the
// fallen pieces and runs the processing animations, with sound 34 repeating until phase one is done.
public class StartButton : MonoBehaviour
{
    public const int ProcessingStep = 1;
    public const int SecondProcessingStep = 2;
    const SoundBehavior.SoundEnum RunningSound = SoundBehavior.SoundEnum.Sound34;

    public FrameSequenceSprite sprite;
    public ProcessingSprite processing;
    public SoundBehavior sound;
    public ReleasedPiece[] pieces;
    public bool armed;
    public bool running;

    public void Start()
    {
        processing = (ProcessingSprite)Object.FindObjectOfType(typeof(ProcessingSprite));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pieces = (ReleasedPiece[])Object.FindObjectsOfType(typeof(ReleasedPiece));
        sprite = GetComponent<FrameSequenceSprite>();
    }

    public void ShowIdle()
    {
        sprite.PlayAnimation(0);
    }

    public void Update()
    {
        if (running && !sound.IsPlaying())
        {
            sound.Stop();
            sound.Play(RunningSound);
        }
    }

    // Presses while processing runs are ignored: the pieces are already gone.
    public void OnPressBegan()
    {
        if (!armed || running)
            return;
        foreach (ReleasedPiece piece in pieces)
        {
            if (piece != null)
                piece.DestroySelf();
        }
        processing.PlayStep(ProcessingStep);
        processing.sprite.SetCompletionCallback(OnProcessingStepDone);
        StartRunning();
    }

    public void StartRunning()
    {
        running = true;
        sprite.StopAnimation();
        sound.Stop();
    }

    public void OnProcessingStepDone(SpriteBase done)
    {
        processing.PlayStep(SecondProcessingStep);
    }

    public void Disarm()
    {
        running = false;
        armed = false;
    }
}
