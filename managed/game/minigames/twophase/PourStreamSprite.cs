using HalvoEngine;

// The stream poured from the jug: hidden until the pour, its animation's end tells phase one.
public class PourStreamSprite : MonoBehaviour
{
    public FrameSequenceSprite sprite;
    public PhaseOneController phaseOne;

    public void Start()
    {
        sprite = GetComponent<FrameSequenceSprite>();
        phaseOne = (PhaseOneController)Object.FindObjectOfType(typeof(PhaseOneController));
        sprite.SetCompletionCallback(OnStreamDone);
    }

    public void Show()
    {
        sprite.renderer.enabled = true;
        sprite.PlayAnimation(0);
    }

    public void OnStreamDone(SpriteBase done)
    {
        phaseOne.OnStreamDone();
    }
}
