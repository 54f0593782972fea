using System;

// A screen size in pixels with the scale a 2D pixel camera uses on it; (0, 0, 0) until assigned.
[Serializable]
public class ScreenSizeScale
{
    public int width;
    public int height;
    public float scale;

    public ScreenSizeScale()
    {
    }

    public bool Matches(int width, int height)
    {
        return width == this.width && height == this.height;
    }
}
