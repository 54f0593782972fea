using HalvoEngine;

// A splash of the dipping pot: it jumps from where it is told to its target point, plays its animation
// there and goes back to its start, ignoring further jumps until then.
public class ChocolateSplash : MonoBehaviour
{
    public Transform target;
    public Vector3 startPosition;
    public bool busy;

    public void Start()
    {
        startPosition = transform.position;
        target = transform.FindChild(GameNamesChocolate.Children.SplashTarget);
        renderer.enabled = false;
    }

    public void Jump(float x)
    {
        if (busy)
            return;
        Vector3 at = transform.position;
        transform.position = new Vector3(x, at.y, at.z);
        GetComponent<SpriteControl>().StopAnimation();
        renderer.enabled = true;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", target.position, "duration", 0.5f, "easing", PropertyTween.EaseKind.CubicIn,
            "onend", GameNamesChocolate.Messages.OnJumpArrived, "onendtarget", gameObject));
        busy = true;
    }

    public void OnJumpArrived()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        sprite.PlayAnimation(0);
        sprite.SetCompletionCallback(OnAnimationDone);
    }

    public void OnAnimationDone(SpriteBase sprite)
    {
        transform.position = startPosition;
        busy = false;
    }
}
