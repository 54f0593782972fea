using HalvoEngine;

// The crank assembly's first movable piece: it travels to a mark and only signals its arrival.
public class FirstMover : MonoBehaviour
{
    public const float MoveSeconds = 1.5f;

    public bool arrived;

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

    public bool HasArrived()
    {
        return arrived;
    }
}
