using HalvoEngine;

// An item carried from the holder onto the phase-two target: released near it, it is delivered; released
// away from it, it jumps back into the holder.
public class CarriedItem : MonoBehaviour
{
    public const float TargetRadius = 5.0f;
    public const float FrontStep = 1.0f;
    const SoundBehavior.SoundEnum DeliveredSound = SoundBehavior.SoundEnum.Sound15;

    public CarriedItemHolder holder;
    public TwoPhaseGameController controller;
    public int id;
    public bool dragging;
    public bool pressed;

    public void Start()
    {
        holder = (CarriedItemHolder)Object.FindObjectOfType(typeof(CarriedItemHolder));
        controller = (TwoPhaseGameController)Object.FindObjectOfType(typeof(TwoPhaseGameController));
    }

    public void OnPressBegan()
    {
        dragging = true;
        pressed = true;
    }

    public void Update()
    {
        if (dragging)
            FollowPointer();
        CheckRelease();
    }

    public void CheckRelease()
    {
        if (!Input.GetMouseButtonUp(0))
            return;
        dragging = false;
        bool near = IsNearTarget();
        if (!near && pressed)
            holder.TakeItem(gameObject);
        if (near && pressed)
        {
            ((SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior))).Play(DeliveredSound);
            collider.enabled = false;
            controller.ItemDelivered(id);
            transform.parent = TwoPhaseDragging.Ancestor(transform, 3);
        }
        pressed = false;
    }

    public void FollowPointer()
    {
        TwoPhaseDragging.Follow(transform, Vector3.zero);
    }

    public bool IsNearTarget()
    {
        return TwoPhaseDragging.IsNear(gameObject, GameNamesTwoPhase.Objects.PhaseTwoTarget, TargetRadius);
    }

    public static Vector3 PointInFront(Component c)
    {
        Vector3 p = c.transform.position;
        return new Vector3(p.x, p.y, p.z - FrontStep);
    }
}
