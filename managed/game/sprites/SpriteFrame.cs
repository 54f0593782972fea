using System;
using HalvoEngine;

// One frame of a mesh sprite: the texture rectangle it shows (texture units, v up) and how the quad lies
// around the object's origin when the sprite anchors by the frame.
[Serializable]
public struct SPRITE_FRAME
{
    public Rect uvRectangle;
    public Vector2 sizeFactor;
    public Vector2 topLeftFactor;
    public Vector2 bottomRightFactor;

    // The whole texture, centred on the origin; the argument only tells this constructor apart.
    public SPRITE_FRAME(float unused)
    {
        uvRectangle = new Rect(0.0f, 0.0f, 1.0f, 1.0f);
        sizeFactor = new Vector2(0.5f, 0.5f);
        topLeftFactor = new Vector2(-1.0f, 1.0f);
        bottomRightFactor = new Vector2(1.0f, -1.0f);
    }

    public SPRITE_FRAME(SpriteFrameRecord record)
    {
        uvRectangle = record.uvRectangle;
        sizeFactor = record.sizeFactor;
        topLeftFactor = record.topLeftFactor;
        bottomRightFactor = record.bottomRightFactor;
    }
}

// A frame as scenes store it. A new record has an empty texture rectangle, unlike a new frame.
[Serializable]
public class SpriteFrameRecord
{
    public Rect uvRectangle;
    public Vector2 sizeFactor = new Vector2(0.5f, 0.5f);
    public Vector2 topLeftFactor = new Vector2(-1.0f, 1.0f);
    public Vector2 bottomRightFactor = new Vector2(1.0f, -1.0f);

    public SpriteFrameRecord()
    {
    }

    public SpriteFrameRecord(SpriteFrameRecord other)
    {
        if (other != null)
            CopyFrom(other);
    }

    public SpriteFrameRecord(SPRITE_FRAME frame)
    {
        CopyFrom(frame);
    }

    public void CopyFrom(SPRITE_FRAME frame)
    {
        uvRectangle = frame.uvRectangle;
        sizeFactor = frame.sizeFactor;
        topLeftFactor = frame.topLeftFactor;
        bottomRightFactor = frame.bottomRightFactor;
    }

    public void CopyFrom(SpriteFrameRecord other)
    {
        uvRectangle = other.uvRectangle;
        sizeFactor = other.sizeFactor;
        topLeftFactor = other.topLeftFactor;
        bottomRightFactor = other.bottomRightFactor;
    }

    public SPRITE_FRAME ToFrame()
    {
        return new SPRITE_FRAME(this);
    }
}
