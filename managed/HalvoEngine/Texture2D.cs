using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // A 2D texture scripts can make, read and write pixel by pixel or block by block, upload with Apply
    // and fill from PNG or JPEG bytes. Pixel access needs a readable texture.
    public class Texture2D : Texture
    {
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.ARGB32, true, false);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Texture2D self, int width, int height, TextureFormat format,
                                                   bool mipmap, bool linear);

        public void SetPixel(int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, x, y, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int x, int y);

        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        // The whole level: the texture's size shifted down by the level, at least 1.
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> miplevel;
            if (w < 1)
                w = 1;
            int h = height >> miplevel;
            if (h < 1)
                h = 1;
            SetPixels(0, 0, w, h, colors, miplevel);
        }

        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors)
        {
            SetPixels(x, y, blockWidth, blockHeight, colors, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight)
        {
            return GetPixels(x, y, blockWidth, blockHeight, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel);

        // The block read into an array the caller keeps, row by row from its start; the array must hold at
        // least blockWidth * blockHeight colours, and what lies past the block is left as it was. A refused
        // block or level writes nothing.
        public void GetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors)
        {
            Internal_GetPixelsInto(x, y, blockWidth, blockHeight, colors, 0);
        }

        public void GetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel)
        {
            Internal_GetPixelsInto(x, y, blockWidth, blockHeight, colors, miplevel);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetPixelsInto(int x, int y, int blockWidth, int blockHeight, Color[] colors,
                                                   int miplevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        public void Apply()
        {
            Apply(true, false);
        }

        // Decodes JPEG or PNG bytes into the texture, resizing it; bytes that are neither give the 8 x 8
        // error picture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);
    }
}
