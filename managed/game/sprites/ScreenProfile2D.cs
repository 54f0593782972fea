using System;

// The pixel camera's scale for one screen size.
[Serializable]
public class ScreenProfile2D
{
    public int width;
    public int height;
    // Screen pixels per camera unit on that size.
    public float scale = 1.0f;

    public bool Matches(int width, int height)
    {
        return this.width == width && this.height == height;
    }
}
