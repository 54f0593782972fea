using HalvoEngine;

// The edit-time copy of a frame-sequence sprite's settings: the root's plus the still image's pixel
// rectangle.
public class FrameSequenceSpriteMirror : SpriteRootMirror
{
    public Vector2 staticPixelCorner;
    public Vector2 staticPixelSize;

    public override void Mirror(SpriteRoot s)
    {
        base.Mirror(s);
        FrameSequenceSprite sprite = s as FrameSequenceSprite;
        if (sprite == null)
            return;
        staticPixelCorner = sprite.staticPixelCorner;
        staticPixelSize = sprite.staticPixelSize;
    }

    public override bool DidChange(SpriteRoot s)
    {
        if (base.DidChange(s))
            return true;
        FrameSequenceSprite sprite = s as FrameSequenceSprite;
        if (sprite == null)
            return false;
        if (sprite.staticPixelCorner != staticPixelCorner || sprite.staticPixelSize != staticPixelSize)
        {
            sprite.uvsInitialized = false;
            return true;
        }
        return false;
    }
}
