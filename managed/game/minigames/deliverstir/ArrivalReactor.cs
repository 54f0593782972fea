using HalvoEngine;

// A character that glides to its stop point with the mover and reacts once, with a sound and its clip, when
// the mover has arrived; it can be pressed only while it stands at the stop point.
public class ArrivalReactor : MonoBehaviour
{
    const SoundBehavior.SoundEnum ReactionSound = SoundBehavior.SoundEnum.Sound54;
    public const float MoveSeconds = 1.0f;

    public ArrivalMover partner;
    public SoundBehavior sound;
    public bool reacted;

    public void Start()
    {
        Transform parent = transform.parent;
        partner = parent != null ? parent.gameObject.GetComponentInChildren<ArrivalMover>() : null;
        collider.enabled = false;
        reacted = false;
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (partner.arrived && !reacted)
        {
            sound.Play(ReactionSound);
            animation.Play();
            reacted = true;
        }
    }

    public void MoveTo(Vector3 p)
    {
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "onend", GameNames.Messages.EnablePress, "onendtarget", gameObject,
            "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    public void ReturnTo(Vector3 p)
    {
        collider.enabled = false;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    public void EnablePress()
    {
        collider.enabled = true;
    }

    public bool Reacted
    {
        get { return reacted; }
        set { reacted = value; }
    }
}
