using HalvoEngine;

// A place dirty plates are dragged onto: it lights up while a dirty plate is held and counts the plates
// washed on its sprite's frames.
public class PlateWashPlace : MonoBehaviour
{
    const float Reach = 3.5f;

    public SpriteControl sprite;
    public Transform highlight;

    public void Start()
    {
        sprite = GetComponent<SpriteControl>();
        highlight = transform.FindChild(GameNamesFloorCore.Children.WashHighlight);
        SetHighlight(false);
    }

    public void Update()
    {
        SetHighlight(DirtyPlateBehaviour.dirtyHeld);
    }

    void SetHighlight(bool value)
    {
        if (highlight == null)
            return;
        Renderer shown = highlight.renderer;
        if (shown != null && shown.enabled != value)
            shown.enabled = value;
    }

    public bool Contains(float x, float y)
    {
        Vector3 at = transform.position;
        return Vector2.Distance(new Vector2(x, y), new Vector2(at.x, at.y)) < Reach;
    }

    // One frame on, up to the count's last frame.
    public void CountPlate()
    {
        if (sprite == null)
            return;
        // A sprite not yet playing its count shows the count's first frame.
        if (sprite.CurrentAnimation == null)
            sprite.PlayAnimationAt(0, 0);
        FrameAnimation count = sprite.CurrentAnimation;
        if (count == null)
            return;
        int frame = count.CurrentFrame;
        int frames = count.FrameCount;
        // The frame past the end would end the count's animation and lose its frame: the count stops at
        // its last frame instead.
        if (frame + 1 < frames)
            sprite.PlayAnimationAt(0, frame + 1);
    }
}
