using HalvoEngine;

// A picture on the floor that shows its next frame at each tap, unless the camera is being dragged.
public class PictureCycler : MonoBehaviour
{
    public SpriteControl sprite;
    public int frame;

    public void Start()
    {
        sprite = GetComponent<SpriteControl>();
        // A sprite that plays nothing yet shows the frame of its first animation.
        if (sprite.CurrentAnimation == null && sprite.animations.Length > 0)
            sprite.ShowAnimationFrame(0, frame);
        else
            sprite.SetCurrentFrame(frame);
    }

    public void OnPressBegan()
    {
        var scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        if (scroller != null && scroller.IsDragging())
            return;
        audio.Play();
        FrameAnimation current = sprite.CurrentAnimation;
        if (current == null)
            return;
        int next = current.CurrentFrame + 1;
        if (next >= current.FrameCount)
            next = 0;
        sprite.SetCurrentFrame(next);
        frame = next;
    }
}
