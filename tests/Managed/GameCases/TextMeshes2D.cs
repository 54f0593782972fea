using System;
using System.Collections.Generic;
using HalvoEngine;
using Object = HalvoEngine.Object;

namespace HalvoCases.Game
{
    // The bitmap text mesh: layout, anchors, gradients, dirty bits and what each rebuild writes.
    public static class TextMeshes2D
    {
        static string Corners(Mesh mesh, int slot)
        {
            Vector3[] v = mesh.vertices;
            var parts = new string[4];
            for (int k = 0; k < 4; ++k)
                parts[k] = SpriteKit.Text(v[4 * slot + k]);
            return string.Join(" ", parts);
        }

        static string Uvs(Vector2[] uv, int slot)
        {
            var parts = new string[4];
            for (int k = 0; k < 4; ++k)
                parts[k] = SpriteKit.Text(uv[4 * slot + k]);
            return string.Join(" ", parts);
        }

        [Case]
        static void EmptyTextIsACapacityOfQuadsAtTheOrigin()
        {
            TextMesh2D text = TextKit.Make("Empty", TextKit.ArrayFont("Font", 70), "", 5);
            Mesh mesh = TextKit.MeshOf(text);
            Check.NotNull(mesh, "the text made its mesh on waking");
            Check.That(mesh == text.TextMesh, "the filter shows the text's own mesh");
            Check.Equal(20, mesh.vertexCount, "four vertices a slot");
            foreach (Vector3 v in mesh.vertices)
                Check.Equal(Vector3.zero, v, "at the origin");
            foreach (Vector2 uv in mesh.uv)
                Check.Equal(Vector2.zero, uv, "no texture");
            Check.Equal(0, mesh.uv2.Length, "no second set without gradients");
            int[] triangles = mesh.triangles;
            Check.Equal(30, triangles.Length, "six indices a slot");
            Check.Equal("8,9,11,10,8,11", string.Join(",", Array.ConvertAll(triangles, t => t.ToString()), 12, 6),
                "slot 2's two triangles");
            Check.Equal(0, text.DirtyFlags, "nothing left to do");
            Check.Equal(0, text.CountVisibleGlyphs(), "no glyph");
            TextKit.Destroy(text);
        }

        [Case]
        static void GlyphsFollowTheCornerTableAndThePen()
        {
            FontData2D font = TextKit.ArrayFont("Font", 70);
            font.glyphs['B'].transposed = true;
            TextMesh2D text = TextKit.Make("Pen", font, "AB", 3);
            text.SetColor(new Color(1F, 0F, 0F, 1F));
            text.BottomColor = new Color(0F, 0F, 1F, 1F);
            text.UseBottomColor = true;
            text.RebuildMesh();
            Mesh mesh = TextKit.MeshOf(text);
            // Bottom-left: the single line's pen sits on the anchor.
            Check.Equal("(1, 8, 0) (7, 8, 0) (1, -2, 0) (7, -2, 0)", Corners(mesh, 0), "A at the pen");
            Check.Equal("(13, 8, 0) (19, 8, 0) (13, -2, 0) (19, -2, 0)", Corners(mesh, 1), "B after A's advance of 12");
            Check.Equal("(0, 0, 0) (0, 0, 0) (0, 0, 0) (0, 0, 0)", Corners(mesh, 2), "the spare slot");
            Vector2[] uv = mesh.uv;
            float a0 = 65 / 256F, a1 = 66 / 256F, b1 = 67 / 256F;
            Check.Equal(SpriteKit.Text(new Vector2(a0, 1F)) + " " + SpriteKit.Text(new Vector2(a1, 1F)) + " " +
                SpriteKit.Text(new Vector2(a0, 0.5F)) + " " + SpriteKit.Text(new Vector2(a1, 0.5F)), Uvs(uv, 0), "A's atlas corners");
            Check.Equal(SpriteKit.Text(new Vector2(b1, 0.5F)) + " " + SpriteKit.Text(new Vector2(b1, 1F)) + " " +
                SpriteKit.Text(new Vector2(a1, 0.5F)) + " " + SpriteKit.Text(new Vector2(a1, 1F)), Uvs(uv, 1), "B transposed");
            Color[] colors = mesh.colors;
            for (int slot = 0; slot < 3; ++slot)
            {
                Check.Equal(new Color(1F, 0F, 0F, 1F), colors[4 * slot + 1], "top colour, slot " + slot);
                Check.Equal(new Color(0F, 0F, 1F, 1F), colors[4 * slot + 2], "bottom colour, slot " + slot);
            }
            text.UseBottomColor = false;
            text.RebuildMesh();
            Check.Equal(new Color(1F, 0F, 0F, 1F), mesh.colors[3], "one colour without the bottom one");

            text.LetterSpacing = 2F;
            text.GlyphScale = new Vector3(-1F, 2F, 1F);
            text.RebuildMesh();
            // Advance (12 + 2) x -1; corners scaled by (-1, 2).
            Check.Equal("(-15, 16, 0) (-21, 16, 0) (-15, -4, 0) (-21, -4, 0)", Corners(mesh, 1), "spacing and a mirrored scale");
            TextKit.Destroy(text);
        }

        [Case]
        static void InlineCodesPickTheGradientColumn()
        {
            FontData2D font = TextKit.ArrayFont("Gradients", 100);
            font.hasGradients = true;
            font.gradientColumns = 4;
            TextMesh2D text = TextKit.Make("Coded", font, "A^1B", 4);
            text.GradientIndex = 2;
            text.GradientCodes = true;
            text.RebuildMesh();
            Mesh mesh = TextKit.MeshOf(text);
            Check.That(text.GradientCodesEnabled(), "codes on with a gradient font");
            Check.Equal(2, text.CountVisibleGlyphs(), "the code takes no slot");
            Vector2[] gradient = mesh.uv2;
            Check.Equal(16, gradient.Length, "a second set for every vertex");
            Check.Equal(SpriteKit.Text(new Vector2(0.5F, 1F)), SpriteKit.Text(gradient[0]), "A on the text's column");
            Check.Equal(SpriteKit.Text(new Vector2(0.75F, 0F)), SpriteKit.Text(gradient[3]), "A's last corner");
            Check.Equal(SpriteKit.Text(new Vector2(0.25F, 1F)), SpriteKit.Text(gradient[4]), "B on column 1");
            Check.Near(66 / 256.0, mesh.uv[4].x, 1e-6, "B in slot 1");
            text.RebuildAll();
            Check.Equal(Vector2.zero, mesh.uv2[8], "a full build clears the spare slots' gradients");

            text.SetText("^^A");
            text.RebuildMesh();
            Check.Equal(2, text.CountVisibleGlyphs(), "two marks draw one");
            Check.Near(94 / 256.0, mesh.uv[0].x, 1e-6, "the mark itself in slot 0");
            Check.Near(65 / 256.0, mesh.uv[4].x, 1e-6, "A after it");

            // Kept as it stands: a mark before a non-digit shifts by that character's code.
            text.SetText("^AB");
            text.RebuildMesh();
            Check.Equal(1, text.CountVisibleGlyphs(), "one glyph left");
            Check.Near((65 - 48) / 4.0, mesh.uv2[0].x, 1e-5, "column (65 - 48) / 4");

            text.GradientCodes = false;
            text.SetText("A^1B");
            text.RebuildMesh();
            Check.Equal(4, text.CountVisibleGlyphs(), "codes off: the mark and digit are glyphs");
            font.hasGradients = false;
            text.GradientCodes = true;
            Check.That(!text.GradientCodesEnabled(), "a font without gradients has no codes");
            Check.Equal(4, text.CountAllGlyphs(), "all four again");
            TextKit.Destroy(text);
        }

        struct AnchorCase
        {
            public string label;
            public TextAnchor2D anchor;
            public string text;
            // Corner 0 of each slot.
            public string[] firstCorners;

            public AnchorCase(string label, TextAnchor2D anchor, string text, params string[] firstCorners)
            {
                this.label = label;
                this.anchor = anchor;
                this.text = text;
                this.firstCorners = firstCorners;
            }
        }

        [Case]
        static void AnchorsShiftEachLineByItsOwnWidth()
        {
            // Widths: "AB" 22, "A" 12; line advance 12, glyph top 8 above the pen.
            AnchorCase[] cases =
            {
                new AnchorCase("bottom right", TextAnchor2D.BottomRight, "AB\nA", "(-21, 20, 0)", "(-9, 20, 0)", "(-11, 8, 0)"),
                new AnchorCase("bottom left", TextAnchor2D.BottomLeft, "AB\nA", "(1, 20, 0)", "(13, 20, 0)", "(1, 8, 0)"),
                new AnchorCase("top left", TextAnchor2D.TopLeft, "AB\nA", "(1, -4, 0)", "(13, -4, 0)", "(1, -16, 0)"),
                new AnchorCase("top centre", TextAnchor2D.TopCenter, "A", "(-5, -4, 0)"),
                new AnchorCase("centre", TextAnchor2D.Center, "AB\nA", "(-10, 8, 0)", "(2, 8, 0)", "(-5, -4, 0)"),
                new AnchorCase("centre right", TextAnchor2D.CenterRight, "A", "(-11, 2, 0)"),
                new AnchorCase("out of range: left and top", (TextAnchor2D)12, "AB\nA", "(1, -4, 0)", "(13, -4, 0)", "(1, -16, 0)"),
                new AnchorCase("negative: left and top", (TextAnchor2D)(-1), "A", "(1, -4, 0)"),
            };
            FontData2D font = TextKit.ArrayFont("Font", 70);
            TextMesh2D text = TextKit.Make("Anchored", font, "", 4);
            foreach (AnchorCase c in cases)
            {
                text.Anchor = c.anchor;
                text.SetText(c.text);
                text.RebuildMesh();
                Mesh mesh = TextKit.MeshOf(text);
                for (int slot = 0; slot < c.firstCorners.Length; ++slot)
                    Check.Equal(c.firstCorners[slot], SpriteKit.Text(mesh.vertices[4 * slot]), c.label + ", slot " + slot);
            }
            Check.Equal(SpriteKit.Text(new Vector2(22F, -24F)), SpriteKit.Text(text.MeasureText("AB\nA")), "measured");
            text.LineGap = 3F;
            Check.Equal(SpriteKit.Text(new Vector2(22F, -30F)), SpriteKit.Text(text.MeasureText("AB\nA")), "with the line gap");
            TextKit.Destroy(text);

            // Kept as it stands: a font without code 10 draws glyph 0 for a newline, while the measure still
            // counts the second line.
            TextMesh2D lacking = TextKit.Make("No newline", TextKit.ArrayFont("Small", 5), "\u0001\n\u0001", 4);
            Mesh lackingMesh = TextKit.MeshOf(lacking);
            Check.Equal(3, lacking.CountVisibleGlyphs(), "the newline is a glyph");
            Check.Equal("(22, 20, 0)", SpriteKit.Text(lackingMesh.vertices[8]), "one line, set as for two");
            TextKit.Destroy(lacking);
        }

        struct SetterCase
        {
            public string label;
            public Action<TextMesh2D> change;
            public int bits;

            public SetterCase(string label, Action<TextMesh2D> change, int bits)
            {
                this.label = label;
                this.change = change;
                this.bits = bits;
            }
        }

        [Case]
        static void SettersRaiseOnlyTheirBits()
        {
            FontData2D font = TextKit.ArrayFont("Font", 70);
            font.hasGradients = true;
            font.gradientColumns = 3;
            FontData2D other = TextKit.ArrayFont("Other", 70);
            SetterCase[] cases =
            {
                new SetterCase("text", t => t.SetText("B"), 1),
                new SetterCase("Text", t => t.Text = "C", 1),
                new SetterCase("colour", t => t.SetColor(Color.red), 2),
                new SetterCase("Color", t => t.Color = new Color(0F, 0F, 1F, 1F), 2),
                new SetterCase("bottom colour", t => t.BottomColor = Color.green, 2),
                new SetterCase("use bottom colour", t => t.UseBottomColor = true, 2),
                new SetterCase("anchor", t => t.Anchor = TextAnchor2D.Center, 1),
                new SetterCase("glyph scale", t => t.GlyphScale = new Vector3(2F, 2F, 2F), 1),
                new SetterCase("kerning", t => t.UseKerning = true, 1),
                new SetterCase("capacity", t => t.MaxGlyphs = 8, 4),
                new SetterCase("gradient index", t => t.GradientIndex = 1, 1),
                new SetterCase("gradient codes", t => t.GradientCodes = true, 1),
                new SetterCase("letter spacing, changed", t => t.LetterSpacing = 1F, 1),
                new SetterCase("letter spacing, the same", t => t.LetterSpacing = t.LetterSpacing, 0),
                new SetterCase("line gap, changed", t => t.LineGap = 2F, 1),
                new SetterCase("line gap, the same", t => t.LineGap = t.LineGap, 0),
                new SetterCase("font", t => t.Font = other, 1),
                new SetterCase("colour then text", t => { t.SetColor(Color.white); t.SetText("D"); }, 3),
            };
            TextMesh2D text = TextKit.Make("Setters", font, "A", 4);
            Check.Equal(0, text.DirtyFlags, "clean after waking");
            foreach (SetterCase c in cases)
            {
                text.Font = font;
                text.RebuildMesh();
                Check.Equal(0, text.DirtyFlags, c.label + ": clean before");
                c.change(text);
                Check.Equal(c.bits, text.DirtyFlags, c.label);
            }
            text.Font = font;
            int[][] indices = {new[] {5, 2}, new[] {-1, -1}, new[] {-4, -1}, new[] {3, 0}};
            foreach (int[] pair in indices)
            {
                text.GradientIndex = pair[0];
                Check.Equal(pair[1], text.GradientIndex, "gradient index " + pair[0] + " of three columns");
            }
            Object.DestroyImmediate(other.gameObject);
            TextKit.Destroy(text);
        }

        [Case]
        static void RebuildsWriteOnlyWhatChanged()
        {
            TextMesh2D text = TextKit.Make("Counted", TextKit.ArrayFont("Font", 70), "A", 4);
            Mesh mesh = TextKit.MeshOf(text);
            Bounds built = mesh.bounds;
            MeshWrites.Reset();
            text.SetText("ABAB");
            text.RebuildMesh();
            string channels = MeshWrites.Of(mesh, "vertices", "uv", "uv2", "colors", "triangles", "bounds", "clear");
            Check.Equal("vertices 1, uv 1, uv2 0, colors 0, triangles 0, bounds 0, clear 0", channels, "a text change");
            Check.Equal(SpriteKit.Text(built.size), SpriteKit.Text(mesh.bounds.size), "the bounds stay the last full build's");
            Check.Near(41.0, mesh.vertices[13].x, 1e-5, "the grown text is laid out");

            MeshWrites.Reset();
            text.SetColor(Color.red);
            text.RebuildMesh();
            Check.Equal("vertices 0, uv 0, colors 1, triangles 0", MeshWrites.Of(mesh, "vertices", "uv", "colors", "triangles"),
                "a colour change");
            Check.Equal(Color.red, mesh.colors[15], "the new colour");

            // Shrinking sends the freed slots to the origin; their texture coordinates stay.
            Vector2 kept = mesh.uv[12];
            text.SetText("A");
            text.RebuildMesh();
            Check.Equal(Vector3.zero, mesh.vertices[12], "slot 3 at the origin");
            Check.Equal(kept, mesh.uv[12], "its uv kept");

            MeshWrites.Reset();
            text.MaxGlyphs = 2;
            text.RebuildMesh();
            Check.Equal(8, mesh.vertexCount, "a new capacity rebuilds the buffers");
            Check.Equal(1, MeshWrites.Count(mesh, "triangles"), "and the triangles");
            Check.Equal(1, MeshWrites.Count(mesh, "bounds"), "and the bounds");
            Check.That(TextKit.MeshOf(text) == mesh, "in the same mesh");

            MeshWrites.Reset();
            text.RebuildAll();
            Check.Equal(1, MeshWrites.Count(mesh, "triangles"), "RebuildAll is a full build");
            Check.That(text.ReferencesFont(null), "every text references its font");
            TextKit.Destroy(text);
        }

        [Case]
        static void LongTextsAreCutAtTheCapacity()
        {
            FontData2D font = TextKit.ArrayFont("Font", 100);
            font.hasGradients = true;
            font.gradientColumns = 2;
            TextMesh2D text = TextKit.Make("Long", font, "ABCDEFG", 3);
            Check.Equal(3, text.CountVisibleGlyphs(), "three drawn");
            Check.Equal(7, text.CountAllGlyphs(), "seven needed");
            Check.Near(67 / 256.0, TextKit.MeshOf(text).uv[8].x, 1e-6, "the third glyph is C");
            Check.Near(33.0, text.MeasureText("ABCDEFG").x, 1e-5, "measured within the capacity");

            text.GradientCodes = true;
            text.SetText("A\n^1B^^C");
            text.RebuildMesh();
            Check.Equal(3, text.CountVisibleGlyphs(), "newline and code take no slot");
            Check.Near(66 / 256.0, TextKit.MeshOf(text).uv[4].x, 1e-6, "B in slot 1");
            Check.Near(94 / 256.0, TextKit.MeshOf(text).uv[8].x, 1e-6, "the mark in slot 2, C cut");
            TextKit.Destroy(text);
        }

        // Inputs that would size buffers below zero, divide by zero or need a font are taken safely.
        [Case]
        static void BadInputsAreTakenSafely()
        {
            var holder = new GameObject("Negative");
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            var negative = holder.AddComponent<TextMesh2D>();
            negative.font = TextKit.ArrayFont("Font", 70);
            negative.text = "AB";
            negative.maxGlyphs = -2;
            Host.StartCapture();
            Check.NoThrow(() => holder.SetActive(true), "a negative capacity wakes");
            string log = Host.TakeLog();
            Check.That(log.Contains("TextMesh2D \"Negative\": a capacity of -2 glyphs is taken as 0."), "warned: " + log);
            Check.Equal(0, negative.maxGlyphs, "taken as 0");
            Check.Equal(0, TextKit.MeshOf(negative).vertexCount, "an empty mesh");
            negative.MaxGlyphs = -5;
            log = Host.TakeLog();
            Check.That(log.Contains("a capacity of -5 glyphs is taken as 0."), "the setter warns too: " + log);
            Check.NoThrow(() => negative.RebuildMesh(), "rebuilds");
            Check.Equal(0, negative.CountVisibleGlyphs(), "nothing visible");
            Host.StopCapture();
            TextKit.Destroy(negative);

            FontData2D noColumns = TextKit.ArrayFont("No columns", 100);
            noColumns.hasGradients = true;
            noColumns.gradientColumns = 0;
            TextMesh2D coded = TextKit.Make("No columns", noColumns, "A^2B", 4);
            coded.GradientCodes = true;
            Check.NoThrow(() => coded.GradientIndex = 5, "a gradient index over no columns");
            Check.Equal(0, coded.GradientIndex, "one column: index 0");
            Check.NoThrow(() => coded.RebuildMesh(), "codes over no columns");
            Check.Near(2.0, TextKit.MeshOf(coded).uv2[4].x, 1e-5, "B on column 2 of one");
            TextKit.Destroy(coded);

            TextMesh2D fontless = TextKit.Make("Fontless", null, "AB", 4);
            Check.Null(TextKit.MeshOf(fontless), "no font: no build");
            fontless.SetText("C");
            Check.NoThrow(() => fontless.RebuildMesh(), "a rebuild without a font");
            Check.Equal(TextMesh2D.DirtyBuffers | TextMesh2D.DirtyGeometry, fontless.DirtyFlags, "the bits wait");
            Check.Equal(0, fontless.CountAllGlyphs(), "nothing to count");
            Check.Equal(Vector2.zero, fontless.MeasureText("AB"), "nothing to measure");
            fontless.Font = TextKit.ArrayFont("Late font", 70);
            fontless.RebuildMesh();
            Check.Equal(16, TextKit.MeshOf(fontless).vertexCount, "built once a font comes");
            TextKit.Destroy(fontless);

            FontData2D bare = TextKit.ArrayFont("Bare", 0);
            TextMesh2D empty = null;
            Check.NoThrow(() => empty = TextKit.Make("Glyphless", bare, "AB", 2), "a font with no glyph at all");
            Check.Equal(2, empty.CountVisibleGlyphs(), "still two slots");
            TextKit.Destroy(empty);
        }

        static readonly int[] SpecialCodes = {'^', '^', '\n', '\n'};

        [Case]
        static void RandomTextsNeverThrow()
        {
            var random = new System.Random(5901);
            for (int round = 0; round < 150; ++round)
            {
                FontData2D font = random.Next(2) == 0
                    ? TextKit.ArrayFont("Array " + round, random.Next(0, 120))
                    : TextKit.MapFont("Map " + round, 10, 65, 66, 94, 200);
                font.hasGradients = random.Next(2) == 0;
                font.gradientColumns = random.Next(-1, 5);
                font.kerningPairs = new[] {TextKit.Pair('A', 'B', -2F), TextKit.Pair('^', '1', 3F)};
                var chars = new char[random.Next(0, 40)];
                for (int i = 0; i < chars.Length; ++i)
                    chars[i] = random.Next(3) == 0 ? (char)SpecialCodes[random.Next(SpecialCodes.Length)] : (char)random.Next(0, 301);
                string label = "round " + round;
                int capacity = random.Next(0, 20);
                TextMesh2D text = null;
                if (!Check.NoThrow(() => text = TextKit.Make(label, font, new string(chars), capacity), label + ": wakes"))
                    continue;
                bool ok = Check.NoThrow(() =>
                {
                    text.Anchor = (TextAnchor2D)random.Next(-1, 10);
                    text.GradientCodes = random.Next(2) == 0;
                    text.UseKerning = random.Next(2) == 0;
                    text.GradientIndex = random.Next(-6, 7);
                    text.RebuildMesh();
                    Array.Reverse(chars);
                    text.SetText(new string(chars));
                    text.RebuildMesh();
                }, label + ": changes");
                if (!ok)
                {
                    TextKit.Destroy(text);
                    continue;
                }
                int visible = text.CountVisibleGlyphs();
                Check.That(visible <= capacity, label + ": visible " + visible + " within " + capacity);
                Check.Equal(Math.Min(text.CountAllGlyphs(), capacity), visible, label + ": visible is all, cut");
                Check.Equal(4 * capacity, TextKit.MeshOf(text).vertexCount, label + ": four vertices a slot");
                TextKit.Destroy(text);
            }
        }

        [Case]
        static void PixelScaleKeepsTheSignsAndFollowsTheCamera()
        {
            FontData2D font = TextKit.ArrayFont("Pixel font", 70);
            font.scaleFactor = 2F;
            font.scaleMultiplier = 1.5F;
            TextMesh2D text = TextKit.Make("Pixel text", font, "A", 2);
            text.glyphScale = new Vector3(2F, -3F, 0F);
            text.ApplyPixelScale();
            Check.Equal(new Vector3(1F, -1F, 1F), text.GlyphScale, "no camera: scale 1, signs kept");
            Check.Equal(TextMesh2D.DirtyGeometry, text.DirtyFlags, "geometry raised");

            var cameraObject = new GameObject("Main camera");
            cameraObject.tag = "MainCamera";
            Camera main = cameraObject.AddComponent<Camera>();
            main.orthographic = true;
            main.orthographicSize = 5F;
            text.ApplyPixelScale();
            Check.Equal(new Vector3(5F, -5F, 5F), text.GlyphScale, "orthographic size");
            main.orthographic = false;
            main.fieldOfView = 90F;
            cameraObject.transform.position = new Vector3(0F, 0F, -10F);
            text.ApplyPixelScale();
            Check.Near(10.0, text.GlyphScale.x, 1e-4, "perspective: tan 45 x 10");

            var pixelObject = new GameObject("Pixel camera");
            pixelObject.AddComponent<Camera>();
            pixelObject.AddComponent<PixelCamera2D>();
            Host.StartCapture();
            font.pixelScaleVersion = 0;
            text.ApplyPixelScale();
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Near(3.0, text.GlyphScale.x, 1e-6, "the font's scale under the pixel camera");
            Check.Near(-3.0, text.GlyphScale.y, 1e-6, "sign kept");
            Check.That(log.Contains("TextMesh2D \"Pixel text\": the font \"Pixel font\" predates pixel-perfect sizing"),
                "an old font is logged: " + log);

            var holder = new GameObject("Woken");
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            var woken = holder.AddComponent<TextMesh2D>();
            woken.font = font;
            woken.text = "A";
            woken.pixelScaleOnWake = true;
            holder.SetActive(true);
            Check.Near(3.0, woken.GlyphScale.x, 1e-6, "sized on waking");
            Check.Equal("(21, 24, 0)", SpriteKit.Text(TextKit.MeshOf(woken).vertices[1]), "built at that size");
            Object.DestroyImmediate(holder);

            var referenceObject = new GameObject("Reference");
            Camera flat = referenceObject.AddComponent<Camera>();
            flat.orthographic = true;
            flat.orthographicSize = 4F;
            referenceObject.AddComponent<PixelScaleReference2D>();
            text.ApplyPixelScale();
            Check.Near(4.0, text.GlyphScale.x, 1e-6, "the scale reference comes first");
            Object.DestroyImmediate(referenceObject);
            Object.DestroyImmediate(pixelObject);
            Object.DestroyImmediate(cameraObject);
            TextKit.Destroy(text);
        }

        [Case]
        static void TheFontBringsItsMaterialAndTheMeshGoesWithTheText()
        {
            FontData2D font = TextKit.ArrayFont("Font", 70);
            TextMesh2D text = TextKit.Make("Owner", null, "A", 2);
            Renderer shown = text.GetComponent<Renderer>();
            text.SetFont(font);
            Check.That(shown.sharedMaterial == font.atlasMaterial, "the font's atlas material");
            text.RebuildMesh();
            Mesh mesh = TextKit.MeshOf(text);
            Check.NotNull(mesh, "built");
            Object.DestroyImmediate(text.gameObject);
            Check.That(mesh == null, "the text's mesh is destroyed with it");
            Object.DestroyImmediate(font.gameObject);
        }
    }
}
