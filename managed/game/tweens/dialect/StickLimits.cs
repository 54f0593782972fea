using HalvoEngine;

// Where an on-screen stick's picture may travel, in screen pixels.
public class StickLimits
{
    public Vector2 min;
    public Vector2 max;

    public StickLimits()
    {
        min = new Vector2(0.0f, 0.0f);
        max = new Vector2(0.0f, 0.0f);
    }

    public virtual void Main()
    {
    }
}
