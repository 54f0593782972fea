using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases
{
    // Fixture fonts and text meshes for the bitmap-text cases. Glyph c: advance 10 + c % 3, quad from
    // (1, 8) to (7, -2) around the pen, atlas column c / 256, gradient corners over a quarter column.
    public static class TextKit
    {
        public const float LineAdvance = 12F;

        public static FontChar2D Glyph(int code)
        {
            var glyph = new FontChar2D();
            glyph.advance = 10F + code % 3;
            glyph.topLeft = new Vector3(1F, 8F, 0F);
            glyph.bottomRight = new Vector3(7F, -2F, 0F);
            glyph.uvTopLeft = new Vector3(code / 256F, 1F, 0F);
            glyph.uvBottomRight = new Vector3((code + 1) / 256F, 0.5F, 0F);
            glyph.gradientCorners = new[]
            {
                new Vector2(0F, 1F), new Vector2(0.25F, 1F), new Vector2(0F, 0F), new Vector2(0.25F, 0F)
            };
            return glyph;
        }

        // An array font for codes 0 to count - 1 (newline included when count > 10).
        public static FontData2D ArrayFont(string name, int count)
        {
            FontData2D font = Blank(name);
            font.glyphs = new FontChar2D[count];
            for (int c = 0; c < count; ++c)
                font.glyphs[c] = Glyph(c);
            return font;
        }

        // A map font for the codes given (0 always among them).
        public static FontData2D MapFont(string name, params int[] codes)
        {
            FontData2D font = Blank(name);
            font.useGlyphMap = true;
            font.glyphMapCodes = new List<int> {0};
            font.glyphMapGlyphs = new List<FontChar2D> {Glyph(0)};
            foreach (int code in codes)
            {
                if (code == 0)
                    continue;
                font.glyphMapCodes.Add(code);
                font.glyphMapGlyphs.Add(Glyph(code));
            }
            return font;
        }

        static FontData2D Blank(string name)
        {
            var font = new GameObject(name).AddComponent<FontData2D>();
            font.lineAdvance = LineAdvance;
            font.kerningPairs = new FontKerningPair2D[0];
            font.atlasMaterial = new Material(KitNames.SpriteShader);
            font.pixelScaleVersion = 1;
            return font;
        }

        public static FontKerningPair2D Pair(char first, char second, float offset)
        {
            var pair = new FontKerningPair2D();
            pair.first = first;
            pair.second = second;
            pair.offset = offset;
            return pair;
        }

        // A text mesh built on an inactive object, woken once its fields are set.
        public static TextMesh2D Make(string name, FontData2D font, string text, int maxGlyphs)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            var mesh = holder.AddComponent<TextMesh2D>();
            mesh.font = font;
            mesh.text = text;
            mesh.maxGlyphs = maxGlyphs;
            holder.SetActive(true);
            return mesh;
        }

        public static Mesh MeshOf(TextMesh2D text)
        {
            return text.GetComponent<MeshFilter>().sharedMesh;
        }

        public static void Destroy(TextMesh2D text)
        {
            FontData2D font = text.font;
            Object.DestroyImmediate(text.gameObject);
            if (font != null)
                Object.DestroyImmediate(font.gameObject);
        }
    }
}
