using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Same bytes as the engine's rectangle: x, y of the smaller corner, then width and height.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        public float x;
        public float y;
        public float width;
        public float height;

        public Rect(float x, float y, float width, float height)
        {
            this.x = x;
            this.y = y;
            this.width = width;
            this.height = height;
        }
    }
}
