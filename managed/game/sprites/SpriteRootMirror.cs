using HalvoEngine;

// The edit-time copy of a sprite's settings: an editing host compares it with the sprite to notice
// changed inspector values. The running game never uses it.
public class SpriteRootMirror
{
    public SpriteMeshBuilder meshBuilder;
    public Camera renderCamera;
    public bool managed;
    public int drawLayer;
    public int plane;
    public int winding;
    public float width;
    public float height;
    public Vector2 pixelInset;
    public int anchor;
    public Vector3 offset;
    public Color color;
    public bool pixelPerfect;
    public bool autoResize;
    public bool hideAtStart;

    public virtual void ApplyDrawLayerChange(SpriteRoot s)
    {
        if (s.managed)
            s.SetDrawLayer(s.drawLayer);
        else
            s.drawLayer = 0;
    }

    public virtual void ApplyBuilderChange(SpriteRoot s)
    {
        if (s.managed)
        {
            if (meshBuilder != null)
                meshBuilder.RemoveSprite(s);
            if (s.meshBuilder != null)
                s.meshBuilder.AddSprite(s);
        }
        else
        {
            s.meshBuilder = null;
        }
    }

    public virtual void ApplyManagedChange(SpriteRoot s)
    {
        bool target = s.managed;
        s.managed = managed;
        s.SetManaged(target);
    }

    public virtual bool DidChange(SpriteRoot s)
    {
        if (s.managed != managed)
        {
            ApplyManagedChange(s);
            return true;
        }
        if (!ReferenceEquals(s.meshBuilder, meshBuilder))
        {
            ApplyBuilderChange(s);
            return true;
        }
        if (s.drawLayer != drawLayer)
        {
            ApplyDrawLayerChange(s);
            return true;
        }
        if ((int)s.plane != plane || (int)s.winding != winding || s.width != width || s.height != height ||
            s.pixelInset != pixelInset || (int)s.anchor != anchor || s.offset != offset || s.color.r != color.r ||
            s.color.g != color.g || s.color.b != color.b || s.color.a != color.a)
            return true;
        if (s.pixelPerfect != pixelPerfect || s.autoResize != autoResize || !ReferenceEquals(s.renderCamera, renderCamera))
            return true;
        if (s.hideAtStart != hideAtStart)
        {
            s.Hide(s.hideAtStart);
            return true;
        }
        return false;
    }

    public virtual bool Validate(SpriteRoot s)
    {
        if (s.pixelPerfect)
            s.autoResize = true;
        return true;
    }

    public virtual void Mirror(SpriteRoot s)
    {
        managed = s.managed;
        meshBuilder = s.meshBuilder;
        drawLayer = s.drawLayer;
        plane = (int)s.plane;
        winding = (int)s.winding;
        width = s.width;
        height = s.height;
        pixelInset = s.pixelInset;
        anchor = (int)s.anchor;
        offset = s.offset;
        color = s.color;
        pixelPerfect = s.pixelPerfect;
        autoResize = s.autoResize;
        renderCamera = s.renderCamera;
        hideAtStart = s.hideAtStart;
    }
}
