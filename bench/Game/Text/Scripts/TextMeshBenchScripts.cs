using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the text-mesh benchmarks: a 256-glyph text changed and rebuilt, and the plain
    // loop that writes the same vertex and texture arrays and assigns each once.
    public static class TextLoops
    {
        static FontData2D font;
        static TextMesh2D text;
        static string[] texts;
        static int turn;
        static Vector3[] rawVertices;
        static Vector2[] rawUvs;
        static Mesh rawMesh;

        static FontChar2D Glyph(int code)
        {
            var glyph = new FontChar2D();
            glyph.advance = 9f + code % 4;
            glyph.topLeft = new Vector3(1f, 12f, 0f);
            glyph.bottomRight = new Vector3(8f, -3f, 0f);
            glyph.uvTopLeft = new Vector3(code / 128f, 1f, 0f);
            glyph.uvBottomRight = new Vector3((code + 1) / 128f, 0.9f, 0f);
            return glyph;
        }

        static string Line(int glyphs, int shift)
        {
            var chars = new char[glyphs];
            for (int i = 0; i < glyphs; ++i)
                chars[i] = (char)('A' + (i + shift) % 26);
            return new string(chars);
        }

        // A text mesh of that capacity showing as many glyphs; answers its vertex count.
        public static int SetUp(int glyphs)
        {
            font = new GameObject("Bench Font").AddComponent<FontData2D>();
            font.glyphs = new FontChar2D[128];
            for (int c = 0; c < 128; ++c)
                font.glyphs[c] = Glyph(c);
            font.kerningPairs = new FontKerningPair2D[0];
            font.lineAdvance = 16f;
            var holder = new GameObject("Bench Text");
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            text = holder.AddComponent<TextMesh2D>();
            text.font = font;
            text.maxGlyphs = glyphs;
            texts = new[] {Line(glyphs, 0), Line(glyphs, 1)};
            text.text = texts[0];
            holder.SetActive(true);
            // The bench's script assets list no messages: the first build is asked for here.
            text.RebuildAll();
            rawVertices = new Vector3[4 * glyphs];
            rawUvs = new Vector2[4 * glyphs];
            rawMesh = new Mesh();
            rawMesh.vertices = rawVertices;
            rawMesh.uv = rawUvs;
            return text.TextMesh != null ? text.TextMesh.vertexCount : -1;
        }

        // A text change and the rebuild that follows it.
        public static void Rebuild()
        {
            turn ^= 1;
            text.SetText(texts[turn]);
            text.RebuildMesh();
        }

        // The same change through the full build.
        public static void FullBuild()
        {
            turn ^= 1;
            text.SetText(texts[turn]);
            text.BuildBuffers(true);
        }

        // The same glyphs written straight into the arrays: each glyph looked up, its four corners and texture
        // coordinates written at the pen, then one assignment of each array.
        public static void Raw()
        {
            turn ^= 1;
            string source = texts[turn];
            FontChar2D[] glyphs = font.glyphs;
            float pen = 0f;
            for (int i = 0; i < source.Length; ++i)
            {
                FontChar2D glyph = glyphs[source[i]];
                int v = 4 * i;
                float left = pen + glyph.topLeft.x, right = pen + glyph.bottomRight.x;
                float top = glyph.topLeft.y, bottom = glyph.bottomRight.y;
                rawVertices[v] = new Vector3(left, top, 0f);
                rawVertices[v + 1] = new Vector3(right, top, 0f);
                rawVertices[v + 2] = new Vector3(left, bottom, 0f);
                rawVertices[v + 3] = new Vector3(right, bottom, 0f);
                Vector3 a = glyph.uvTopLeft, b = glyph.uvBottomRight;
                rawUvs[v] = new Vector2(a.x, a.y);
                rawUvs[v + 1] = new Vector2(b.x, a.y);
                rawUvs[v + 2] = new Vector2(a.x, b.y);
                rawUvs[v + 3] = new Vector2(b.x, b.y);
                pen += glyph.advance;
            }
            rawMesh.vertices = rawVertices;
            rawMesh.uv = rawUvs;
        }
    }
}
