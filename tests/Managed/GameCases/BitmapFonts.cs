using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Glyph lookup, kerning and the stored glyph map of the bitmap font, seen through the text it draws.
    public static class BitmapFonts
    {
        static float U0(Mesh mesh, int slot)
        {
            return mesh.uv[4 * slot].x;
        }

        [Case]
        static void CharactersTheFontLacksDrawGlyphZero()
        {
            // Codes 0 to 69: 'A' (65) is there, 'Z' (90) and 300 are not.
            TextMesh2D text = TextKit.Make("Lacking", TextKit.ArrayFont("Array font", 70), "AZ\u012C", 4);
            Mesh mesh = TextKit.MeshOf(text);
            Check.Near(65 / 256.0, U0(mesh, 0), 1e-6, "A is its own glyph");
            Check.Near(0.0, U0(mesh, 1), 1e-6, "Z draws glyph 0");
            Check.Near(0.0, U0(mesh, 2), 1e-6, "300 draws glyph 0");
            // Glyph 0 advances 10, A (65 % 3 = 2) 12.
            Check.Near(12 + 1, mesh.vertices[4].x, 1e-5, "Z's quad after A's advance");
            Check.Near(12 + 10 + 1, mesh.vertices[8].x, 1e-5, "and glyph 0's advance after it");
            Check.Equal(3, text.CountVisibleGlyphs(), "lacking characters still count");
            TextKit.Destroy(text);

            TextMesh2D mapped = TextKit.Make("Mapped", TextKit.MapFont("Map font", 66), "BA", 2);
            mesh = TextKit.MeshOf(mapped);
            Check.Near(66 / 256.0, U0(mesh, 0), 1e-6, "B from the map");
            Check.Near(0.0, U0(mesh, 1), 1e-6, "A is not in the map: glyph 0");
            TextKit.Destroy(mapped);
        }

        [Case]
        static void TheFirstKerningPairAppliesToTheTextAsWritten()
        {
            FontData2D font = TextKit.ArrayFont("Kerned", 70);
            font.kerningPairs = new[]
            {
                TextKit.Pair('A', 'B', -3F), TextKit.Pair('A', 'B', -7F), TextKit.Pair('B', 'Z', 5F),
            };
            TextMesh2D text = TextKit.Make("Kerning", font, "ABZ", 3);
            text.glyphScale = new Vector3(2F, 1F, 1F);
            text.UseKerning = true;
            text.RebuildMesh();
            Vector3[] v = TextKit.MeshOf(text).vertices;
            // A advances 12, B 10 (66 % 3 = 0); scaled by 2.
            Check.Near((12 - 3) * 2 + 2, v[4].x, 1e-5, "only the first A-B pair applies");
            // 'Z' is not in the font, but the pair names it as written.
            Check.Near((12 - 3 + 10 + 5) * 2 + 2, v[8].x, 1e-5, "B-Z applies before the missing-glyph rule");
            Check.Near((12 - 3 + 10 + 5 + 10) * 2, text.MeasureText("ABZ").x, 1e-4, "the measure kerns alike");

            text.UseKerning = false;
            text.RebuildMesh();
            Check.Near(12 * 2 + 2, TextKit.MeshOf(text).vertices[4].x, 1e-5, "no kerning when off");
            TextKit.Destroy(text);
        }

        [Case]
        static void TheGlyphMapIsBuiltOnceFromItsLists()
        {
            FontData2D arrayFont = TextKit.ArrayFont("No map", 4);
            arrayFont.glyphMapCodes = new List<int> {0};
            arrayFont.glyphMapGlyphs = new List<FontChar2D> {TextKit.Glyph(0)};
            arrayFont.BuildGlyphMap();
            Check.Null(arrayFont.glyphMap, "a font without the map builds none");

            FontData2D font = TextKit.MapFont("Map", 'x', 'y');
            font.BuildGlyphMap();
            Dictionary<int, FontChar2D> map = font.glyphMap;
            Check.Equal(3, map != null ? map.Count : 0, "one entry per code");
            Check.That(map['y'] == font.glyphMapGlyphs[2], "paired by index");
            font.glyphMapCodes.Add('z');
            font.glyphMapGlyphs.Add(TextKit.Glyph('z'));
            font.BuildGlyphMap();
            Check.That(font.glyphMap == map && !map.ContainsKey('z'), "a second build does nothing");

            // Lists of unequal length pair up as far as both go.
            FontData2D damaged = TextKit.MapFont("Damaged", 'q');
            damaged.glyphMapCodes.Add('r');
            Check.NoThrow(() => damaged.BuildGlyphMap(), "unequal lists");
            Check.Equal(2, damaged.glyphMap.Count, "the unpaired code is left out");

            var stored = new Dictionary<int, FontChar2D>();
            stored[7] = TextKit.Glyph(7);
            stored[0] = TextKit.Glyph(0);
            stored[3] = TextKit.Glyph(3);
            font.StoreGlyphMap(stored);
            Check.Equal("7,0,3", string.Join(",", font.glyphMapCodes), "the map's own order");
            Check.That(font.glyphMapGlyphs[2] == stored[3], "values in the same order");
            Check.That(font.glyphMap == map, "the built map is not touched");
            Object.DestroyImmediate(arrayFont.gameObject);
            Object.DestroyImmediate(font.gameObject);
            Object.DestroyImmediate(damaged.gameObject);
        }
    }
}
