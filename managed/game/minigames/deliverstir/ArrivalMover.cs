using HalvoEngine;

// Glides to a point and tells, through its flag, when the move has ended.
public class ArrivalMover : MonoBehaviour
{
    public const float MoveSeconds = 1.5f;

    public bool arrived;

    public void Start()
    {
    }

    public void Update()
    {
    }

    public void MoveTo(Vector3 p)
    {
        arrived = false;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "onend", GameNames.Messages.OnArrived, "onendtarget", gameObject,
            "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    public void OnArrived()
    {
        arrived = true;
    }

    public bool Arrived
    {
        get { return arrived; }
    }
}
