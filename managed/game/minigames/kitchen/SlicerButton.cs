using HalvoEngine;

// The button that travels to each item and, once the blade is there, cuts the item at every press.
public class SlicerButton : MonoBehaviour
{
    public const float MoveSeconds = 1.0f;

    public SliceableItem item;
    public SlicerBlade blade;

    public void Start()
    {
        MakeReady();
    }

    // Looks up the item it now sits on and waits, unpressable, for its move to end.
    public void MakeReady()
    {
        FindPartners();
        collider.enabled = false;
    }

    void FindPartners()
    {
        Transform parent = transform.parent;
        item = parent != null ? parent.gameObject.GetComponent<SliceableItem>() : null;
        blade = parent != null ? parent.gameObject.GetComponentInChildren<SlicerBlade>() : null;
    }

    public void MoveTo(Vector3 p)
    {
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "easing", PropertyTween.EaseKind.QuadraticInOut,
            "onend", GameNames.Messages.EnablePress));
    }

    public void MoveAway(Vector3 p)
    {
        collider.enabled = false;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    // A new item takes the tools as it starts, a frame after the stage sent them; by the end of the move
    // they are its children, so the partners are looked up again before the button can be pressed.
    public void EnablePress()
    {
        FindPartners();
        collider.enabled = true;
    }

    public void OnPressBegan()
    {
        if (blade == null || !blade.arrived || item == null)
            return;
        animation.Play();
        item.Cut();
    }
}
