using HalvoEngine;

namespace HalvoBench
{
    // The tilt painter's paint call on a 256 x 256 texture (a 32 x 32 block read from the paint and brush
    // textures, its unpainted texels written back, the texture applied), for the native side to set against
    // a copy of the texture's bytes.
    public static class StepsPaintLoops
    {
        const int Size = 256;
        const int Brush = 32;

        static TiltPainter painter;
        static float[] pointX;
        static float[] pointY;
        static int next;

        static Texture2D Make(int size, Color colour)
        {
            var texture = new Texture2D(size, size, TextureFormat.ARGB32, false);
            var colours = new Color[size * size];
            for (int i = 0; i < colours.Length; ++i)
                colours[i] = colour;
            texture.SetPixels(colours);
            texture.Apply();
            return texture;
        }

        // The painter with a fully paintable texture and a brush that paints everywhere; the block centres
        // side by side over the texture, in the painter's ±4 frame. Answers the number of blocks.
        public static int Prepare()
        {
            painter = new TiltPainter();
            painter.paintTexture = Make(Size, Color.black);
            painter.maskTexture = Make(Size, Color.white);
            painter.brushTexture = Make(Brush, new Color(0.0f, 0.0f, 1.0f, 1.0f));
            painter.brushRadius = Brush / 2;
            painter.unpaintedColor = Color.black;
            painter.paintColor = new Color(0.0f, 1.0f, 0.0f, 1.0f);
            painter.paintableCount = Size * Size;
            painter.unpaintedCount = Size * Size;
            painter.unpaintedShare = 1.0f;
            painter.lastSpawnShare = 1.0f;
            int across = Size / Brush;
            pointX = new float[across * across];
            pointY = new float[across * across];
            for (int j = 0; j < across; ++j)
                for (int i = 0; i < across; ++i)
                {
                    pointX[j * across + i] = ((Brush / 2 + i * Brush) / (float)Size) * 8.0f - 4.0f;
                    pointY[j * across + i] = ((Brush / 2 + j * Brush) / (float)Size) * 8.0f - 4.0f;
                }
            return pointX.Length;
        }

        // One paint call a round, each over a block still unpainted: after a sweep the colours swap, so the
        // next paints again; the counts are held high so no spawn nor finish interrupts the loop.
        public static int Paint(int rounds)
        {
            int painted = 0;
            for (int i = 0; i < rounds; ++i)
            {
                int before = painter.unpaintedCount;
                painter.Paint(pointX[next], pointY[next]);
                painted += before - painter.unpaintedCount;
                painter.unpaintedCount = painter.paintableCount;
                painter.unpaintedShare = 1.0f;
                painter.lastSpawnShare = 1.0f;
                if (++next == pointX.Length)
                {
                    next = 0;
                    Color swap = painter.unpaintedColor;
                    painter.unpaintedColor = painter.paintColor;
                    painter.paintColor = swap;
                }
            }
            return painted;
        }
    }
}
