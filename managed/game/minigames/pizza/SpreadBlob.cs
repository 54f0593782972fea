using HalvoEngine;

// One blob the spreading tool leaves: it shows a random frame of its animation and grows in from nothing.
public class SpreadBlob : MonoBehaviour
{
    const float GrowSeconds = 0.2f;

    public void Start()
    {
        ShowRandomFrame();
        PropertyTween.StartScaleFromTweenSimple(gameObject, Vector3.zero, GrowSeconds);
    }

    public void ShowRandomFrame()
    {
        SpriteControl s = GetComponent<SpriteControl>();
        int n = s.FindAnimation(GameNamesPizza.BlobAnimation).frames.Length;
        s.PlayAnimationAt(0, Random.Range(0, n));
    }
}
