using HalvoEngine;

// One spawned piece: grows in, turns at random, falls by five units and goes.
public class SpawnedPiece : MonoBehaviour
{
    public const float GrowSeconds = 0.3f;
    public const float FallSeconds = 1.0f;
    public static readonly Vector3 Fall = new Vector3(0.0f, -5.0f, 0.0f);
    const PropertyTween.EaseKind FallEase = (PropertyTween.EaseKind)12;

    public void Start()
    {
        PropertyTween.StartScaleFromTweenSimple(gameObject, Vector3.zero, GrowSeconds);
    }

    public void Launch()
    {
        RandomTwist();
        PropertyTween.StartAmountTween(gameObject, PropertyTween.MakeArgs(
            "amount", Fall, "duration", FallSeconds, "onend", GameNamesCooking.Messages.DestroySelf,
            "onendtarget", gameObject, "easing", FallEase));
    }

    public void RandomTwist()
    {
        int a = Random.Range(0, 360);
        transform.Rotate(new Vector3(0.0f, 0.0f, (float)a));
    }

    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }
}
