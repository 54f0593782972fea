using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // What Graphics.DrawTexture draws; the engine reads the fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    internal struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        // The part of the texture, in texture coordinates 0 to 1.
        public Rect sourceRect;
        // Pixels kept unstretched at each edge.
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }
}
