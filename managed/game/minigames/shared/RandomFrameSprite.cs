using HalvoEngine;

// A sprite that starts on one of the first two frames of its first animation, drawn at random.
public class RandomFrameSprite : MonoBehaviour
{
    const int FrameChoices = 2;

    public void Start()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        int frame = Random.Range(0, FrameChoices);
        if (sprite != null)
            sprite.PlayAnimationAt(0, frame);
    }

    // A press on the decoration is taken and ignored, so it never reaches what lies behind it.
    public void OnPressBegan()
    {
    }
}
