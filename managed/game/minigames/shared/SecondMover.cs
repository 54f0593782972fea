using HalvoEngine;

// The crank assembly's second movable piece: once at its mark it takes presses, each squeezing the bag,
// but only after the first piece has arrived.
public class SecondMover : MonoBehaviour
{
    public const float MoveSeconds = 1.0f;

    public AudioClip pressClip;
    public SqueezeBag bag;
    public FirstMover partner;

    public void MakeReady()
    {
        Transform parent = transform.parent;
        bag = parent.GetComponent<SqueezeBag>();
        partner = parent.GetComponentInChildren<FirstMover>();
        collider.enabled = false;
    }

    public void MoveTo(Vector3 p)
    {
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "onend", GameNames.Messages.EnablePress, "onendtarget", gameObject,
            "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    public void EnablePress()
    {
        collider.enabled = true;
    }

    public void ReturnHome(Vector3 p)
    {
        collider.enabled = false;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", p, "duration", MoveSeconds, "easing", PropertyTween.EaseKind.QuadraticInOut));
    }

    public void OnPressBegan()
    {
        if (!partner.arrived)
            return;
        audio.PlayOneShot(pressClip);
        animation.Play();
        bag.Squeeze();
    }
}
