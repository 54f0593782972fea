using HalvoEngine;

namespace HalvoBench
{
    // The texture painter on 512 x 512 textures: its start pass against the whole-texture pixel calls, and a
    // painted frame (one brush block read, written and applied) for the native side to set against a copy of
    // the texture's bytes.
    public static class PaintCutLoops
    {
        const int Size = 512;
        const int Radius = 240;
        const int Brush = 24;

        static TexturePainter painter;
        static Color[] wholeColors;
        static int[] blockX;
        static int[] blockY;
        static int next;

        static Texture2D Make(int size)
        {
            return new Texture2D(size, size, TextureFormat.ARGB32, false);
        }

        static Color[] Disc(int size, int radius, Color inside, Color outside)
        {
            var colors = new Color[size * size];
            float centre = (size - 1) / 2.0f;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    float dx = x - centre;
                    float dy = y - centre;
                    colors[y * size + x] = dx * dx + dy * dy <= radius * radius ? inside : outside;
                }
            return colors;
        }

        // The painter over a disc-shaped area and a round brush, its area marked once; answers the area's
        // texel count.
        public static int Prepare()
        {
            Texture2D mask = Make(Size);
            mask.SetPixels(Disc(Size, Radius, Color.white, new Color(0.0f, 0.0f, 0.0f, 0.0f)));
            mask.Apply();
            Texture2D brush = Make(Brush);
            brush.SetPixels(Disc(Brush, Brush / 2, new Color(0.0f, 0.0f, 1.0f, 1.0f), new Color(0.0f, 0.0f, 0.0f, 1.0f)));
            brush.Apply();
            painter = new TexturePainter();
            painter.paintTexture = Make(Size);
            painter.maskTexture = mask;
            painter.brushTexture = brush;
            painter.unpaintedColor = new Color(0.0f, 0.0f, 0.0f, 1.0f);
            painter.paintColor = new Color(1.0f, 0.0f, 0.0f, 1.0f);
            painter.MarkPaintableArea();
            wholeColors = new Color[Size * Size];
            // The brush blocks that lie wholly inside the area, side by side.
            int across = Size / Brush;
            blockX = new int[across * across];
            blockY = new int[across * across];
            int count = 0;
            float centre = (Size - 1) / 2.0f;
            float reach = Radius - Brush * 0.75f;
            for (int j = 0; j < across; ++j)
                for (int i = 0; i < across; ++i)
                {
                    int px = Brush / 2 + i * Brush;
                    int py = Brush / 2 + j * Brush;
                    if ((px - centre) * (px - centre) + (py - centre) * (py - centre) > reach * reach)
                        continue;
                    blockX[count] = px;
                    blockY[count] = py;
                    ++count;
                }
            System.Array.Resize(ref blockX, count);
            System.Array.Resize(ref blockY, count);
            return painter.paintableCount;
        }

        public static int StartPass(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                painter.MarkPaintableArea();
            return painter.paintableCount;
        }

        // The mask read whole and the paint texture written whole and applied: the pass's reads and writes
        // as two calls.
        public static int WholeTexture(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                Color[] mask = painter.maskTexture.GetPixels(0, 0, Size, Size);
                for (int t = 0; t < mask.Length; ++t)
                    wholeColors[t] = mask[t].a == 0.0f ? painter.paintColor : painter.unpaintedColor;
                painter.paintTexture.SetPixels(0, 0, Size, Size, wholeColors);
                painter.paintTexture.Apply();
            }
            return wholeColors.Length;
        }

        // One brush block a round, each over texels still unpainted: once every block of the area has been
        // painted, the two colours swap so the next sweep paints again.
        public static int PaintFrame(int rounds)
        {
            int painted = 0;
            for (int i = 0; i < rounds; ++i)
            {
                painted += painter.PaintBlock(blockX[next], blockY[next]);
                if (++next == blockX.Length)
                {
                    next = 0;
                    Color swap = painter.unpaintedColor;
                    painter.unpaintedColor = painter.paintColor;
                    painter.paintColor = swap;
                    painter.unpaintedCount = painter.paintableCount;
                }
            }
            return painted;
        }

        public static int Blocks()
        {
            return blockX.Length;
        }
    }
}
