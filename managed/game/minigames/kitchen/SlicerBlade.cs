using HalvoEngine;

// The blade that travels to each item and says when it has arrived.
public class SlicerBlade : MonoBehaviour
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
            "position", p, "duration", MoveSeconds, "easing", PropertyTween.EaseKind.QuadraticInOut,
            "onend", GameNames.Messages.OnArrived));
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
