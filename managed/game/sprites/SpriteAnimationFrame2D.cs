using System;

// One frame of a clip: which sprite of which collection it shows, and the event it may raise.
[Serializable]
public class SpriteAnimationFrame2D
{
    public SpriteSheet2D collection;
    public string eventText = "";
    public int spriteId;
    public bool raisesEvent;
    public int eventNumber;
    public float eventValue;

    public void CopyFrom(SpriteAnimationFrame2D other)
    {
        collection = other.collection;
        eventText = other.eventText;
        spriteId = other.spriteId;
        raisesEvent = other.raisesEvent;
        eventNumber = other.eventNumber;
        eventValue = other.eventValue;
    }
}
