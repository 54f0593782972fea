using HalvoEngine;

// The jug: dragged from the character's hand onto the container, it pours once (the stream, the rising level
// and the processing's first animation), tips over and moves away three seconds later.
public class PourDragItem : MonoBehaviour
{
    public const float TargetRadius = 4.0f;
    public const float TipAngle = 95.0f;
    public const float MoveAwayDelay = 3.0f;
    public const float MoveAwaySeconds = 3.0f;
    const SoundBehavior.SoundEnum PourSound = SoundBehavior.SoundEnum.Sound29;

    public ProcessingSprite processing;
    public PourStreamSprite stream;
    public RisingLevel level;
    public SoundBehavior sound;
    public bool dragging;
    public bool pressed;
    public bool active;
    public Vector3 grabOffset;
    public bool detached;

    public PourDragItem()
    {
        active = true;
    }

    public void Start()
    {
        processing = (ProcessingSprite)Object.FindObjectOfType(typeof(ProcessingSprite));
        stream = (PourStreamSprite)Object.FindObjectOfType(typeof(PourStreamSprite));
        level = (RisingLevel)Object.FindObjectOfType(typeof(RisingLevel));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        dragging = true;
        pressed = true;
        RememberGrabOffset();
        DetachFromCharacter();
    }

    public void Update()
    {
        if (dragging && active)
            FollowPointer();
        CheckRelease();
    }

    public void CheckRelease()
    {
        if (!Input.GetMouseButtonUp(0))
            return;
        dragging = false;
        if (IsNearTarget(gameObject) && pressed && active)
        {
            sound.Play(PourSound);
            active = false;
            stream.Show();
            level.StartRising();
            processing.PlayStep(0);
            transform.position = GameObject.Find(GameNamesTwoPhase.Objects.PourPosition).transform.position;
            TipOver();
        }
        pressed = false;
    }

    public void RememberGrabOffset()
    {
        grabOffset = TwoPhaseDragging.GrabOffset(transform);
    }

    public void DetachFromCharacter()
    {
        if (!detached)
            detached = TwoPhaseDragging.DetachFromCharacter(transform);
    }

    public void FollowPointer()
    {
        TwoPhaseDragging.Follow(transform, grabOffset);
    }

    // Within 4.0 of the container target, in the object's plane; the ingredients ask it too.
    public bool IsNearTarget(GameObject g)
    {
        return TwoPhaseDragging.IsNear(g, GameNamesTwoPhase.Objects.ContainerTarget, TargetRadius);
    }

    public void TipOver()
    {
        transform.Rotate(new Vector3(0.0f, 0.0f, TipAngle));
        Invoke(GameNamesTwoPhase.Messages.MoveAway, MoveAwayDelay);
    }

    public void MoveAway()
    {
        Vector3 end = GameObject.Find(GameNamesTwoPhase.Objects.JugEndPoint).transform.position;
        PropertyTween.StartPositionTweenSimple(gameObject, end, MoveAwaySeconds);
    }
}
