using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // The texture painter over a 1 x 1 quad at the origin whose painted texture is 10 x 10 pixels: the brush
    // object stands at the centre of the pixel it paints around, and the finger is held to paint.
    public static class PaintCutPainter
    {
        const int Side = 10;
        const string BrushName = "Brush";

        static GameObject s_Brush;

        static Vector3 OverPixel(int x, int y)
        {
            return new Vector3(-0.5f + (x + 0.5f) / Side, -0.5f + (y + 0.5f) / Side, 0.0f);
        }

        static TexturePainter Make(Texture2D mask, Texture2D brush)
        {
            s_Down = false;
            PaintCutKit.Clear();
            PaintCutKit.MakeCamera(5.0f);
            PaintCutKit.MakeSoundPlayer();
            s_Brush = PaintCutKit.Make(BrushName);
            s_Brush.transform.position = new Vector3(3.0f, 3.0f, 0.0f);
            Texture2D paint = PaintCutKit.Solid(Side, Side, Color.white);
            TexturePainter painter = PaintCutKit.MakePainted("Painted", Vector3.zero, new Vector2(1.0f, 1.0f),
                                                             PaintCutKit.PainterMaterial(paint, mask, brush), BrushName);
            painter.gameObject.SetActive(true);
            Stepper.Step(1);
            PaintCutKit.TakeLog();
            return painter;
        }

        // A brush of the size painting where the function says.
        static Texture2D Brush(int side, System.Func<int, int, bool> paints)
        {
            return PaintCutKit.Texture(side, side, (x, y) => paints(x, y) ? Color.white : new Color(1.0f, 1.0f, 0.0f, 1.0f));
        }

        static Texture2D Opaque()
        {
            return PaintCutKit.Solid(Side, Side, Color.white);
        }

        // The pixels of the area in the paint colour, as "x:y" in row order, outside-the-mask pixels left out.
        static string Painted(TexturePainter painter, Texture2D mask)
        {
            var painted = new List<string>();
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    if (mask.GetPixel(x, y).a != 0.0f && painter.paintTexture.GetPixel(x, y) == PaintCutKit.Paint)
                        painted.Add(x + ":" + y);
            return string.Join(" ", painted.ToArray());
        }

        static string Square(int x0, int x1, int y0, int y1)
        {
            var all = new List<string>();
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    all.Add(x + ":" + y);
            return string.Join(" ", all.ToArray());
        }

        static bool s_Down;

        // One frame with the finger down (pressed on the first) and the brush over the pixel.
        static void PaintAt(int x, int y)
        {
            s_Brush.transform.position = OverPixel(x, y);
            HeldFrame();
        }

        static void HeldFrame()
        {
            if (s_Down)
                SceneFinger.Hold(SceneFinger.PixelOf(Vector3.zero));
            else
                SceneFinger.Down(SceneFinger.PixelOf(Vector3.zero));
            s_Down = true;
        }

        static void Release()
        {
            SceneFinger.Up(SceneFinger.PixelOf(Vector3.zero));
            s_Down = false;
        }

        [Case]
        static void TheStartMarksTheAreaUnpaintedAndTheRestPainted()
        {
            var masks = new[] {
                new { name = "opaque", mask = Opaque(), paintable = 100 },
                new { name = "left half clear", mask = PaintCutKit.Texture(Side, Side, (x, y) => new Color(1.0f, 1.0f, 1.0f, x < 5 ? 0.0f : 0.5f)), paintable = 50 },
                new { name = "larger than the texture", mask = PaintCutKit.Solid(16, 16, Color.white), paintable = 100 },
                new { name = "clear", mask = PaintCutKit.Solid(Side, Side, new Color(1.0f, 1.0f, 1.0f, 0.0f)), paintable = 0 },
            };
            foreach (var row in masks)
            {
                TexturePainter painter = Make(row.mask, Brush(4, (x, y) => true));
                Check.Equal(row.paintable, painter.paintableCount, row.name + ": paintable pixels");
                Check.Equal(row.paintable, painter.unpaintedCount, row.name + ": all unpainted");
                Check.Equal(1.0f, painter.unpaintedShare, row.name + ": share");
                int wrong = 0;
                for (int y = 0; y < Side; ++y)
                    for (int x = 0; x < Side; ++x)
                    {
                        Color expected = row.mask.GetPixel(x, y).a == 0.0f ? PaintCutKit.Paint : PaintCutKit.Unpainted;
                        if (painter.paintTexture.GetPixel(x, y) != expected)
                            ++wrong;
                    }
                Check.Equal(0, wrong, row.name + ": pixels in the wrong colour after the start");
                Check.That(!painter.done, row.name + ": not done");
            }

            // Nothing to paint: the brush held over it all changes nothing, and it never becomes done.
            TexturePainter clear = Make(PaintCutKit.Solid(Side, Side, new Color(1.0f, 1.0f, 1.0f, 0.0f)), Brush(Side, (x, y) => true));
            for (int i = 0; i < Side; ++i)
                PaintAt(i, i);
            string log = PaintCutKit.TakeLog();
            Check.Equal(1.0f, clear.unpaintedShare, "a clear mask keeps the share at 1");
            Check.That(!clear.done, "a clear mask never finishes");
            Check.Equal(0, PaintCutKit.Sounds(log, 11) + PaintCutKit.Sounds(log, 15), "no painting and no finishing sound");
            Release();
            PaintCutKit.Clear();
        }

        [Case]
        static void ABrushOutsideTheBoundsPaintsNothing()
        {
            TexturePainter painter = Make(Opaque(), Brush(Side, (x, y) => true));
            foreach (Vector3 outside in new[] { new Vector3(0.5f, 0.0f, 0.0f), new Vector3(0.0f, -0.5f, 0.0f), new Vector3(0.51f, 0.2f, 0.0f),
                                                new Vector3(-0.6f, 0.0f, 0.0f), new Vector3(2.0f, 2.0f, 0.0f) })
            {
                s_Brush.transform.position = outside;
                HeldFrame();
                Check.Equal(100, painter.unpaintedCount, "nothing painted with the brush at " + outside);
            }
            Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 11), "no painting sound");
            // Only x and y matter: far in front of the quad it paints.
            s_Brush.transform.position = new Vector3(0.0f, 0.0f, -5.0f);
            HeldFrame();
            Check.That(painter.unpaintedCount < 100, "over it in x and y, whatever its depth");
            // And only while the finger is down.
            Release();
            int left = painter.unpaintedCount;
            s_Brush.transform.position = OverPixel(1, 1);
            Stepper.Step(2);
            Check.Equal(left, painter.unpaintedCount, "no painting without the finger");
            PaintCutKit.Clear();
        }

        // A brush of 8 x 8 that paints only its upper right quarter: the block under it shows which part of
        // the brush was used. At every edge the clipped block takes the brush's upper right part of its size.
        [Case]
        static void TheBlockUnderTheBrushAndItsClippedEdges()
        {
            var rows = new[] {
                new { x = 5, y = 5, painted = Square(5, 8, 5, 8), name = "inside: the whole brush" },
                new { x = 1, y = 1, painted = Square(1, 4, 1, 4), name = "lower left corner" },
                new { x = 9, y = 9, painted = Square(6, 9, 6, 9), name = "upper right corner" },
                new { x = 1, y = 9, painted = Square(1, 4, 6, 9), name = "upper left corner" },
                new { x = 5, y = 0, painted = Square(5, 8, 0, 3), name = "bottom edge" },
            };
            foreach (var row in rows)
            {
                Texture2D mask = Opaque();
                TexturePainter painter = Make(mask, Brush(8, (x, y) => x >= 4 && y >= 4));
                PaintAt(row.x, row.y);
                Check.Equal(row.painted, Painted(painter, mask), row.name + ": pixels painted");
                int count = row.painted.Split(' ').Length;
                Check.Equal(100 - count, painter.unpaintedCount, row.name + ": count");
                Check.Equal((100 - count) / 100.0f, painter.unpaintedShare, row.name + ": share");
                Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 11), row.name + ": the painting sound");
                Release();
            }
            PaintCutKit.Clear();
        }

        // One painter through a whole block, a clipped corner, then a whole block again: the block arrays are
        // kept, and a smaller block after a larger one paints its own pixels alone (the arrays' tail is not its).
        [Case]
        static void KeptBlocksServeEveryBlockSizeInTurn()
        {
            Texture2D mask = Opaque();
            TexturePainter painter = Make(mask, Brush(8, (x, y) => x >= 4 && y >= 4));
            PaintAt(5, 5);
            Color[] area = painter.areaPixels;
            Color[] brush = painter.brushPixels;
            Check.Equal(Square(5, 8, 5, 8), Painted(painter, mask), "the whole block");
            PaintAt(1, 1);
            Check.Equal(Square(1, 4, 1, 4) + " " + Square(5, 8, 5, 8), Painted(painter, mask), "then the clipped corner");
            PaintAt(9, 1);
            Check.Equal(100 - 48, painter.unpaintedCount, "three squares of sixteen");
            Check.That(ReferenceEquals(area, painter.areaPixels) && ReferenceEquals(brush, painter.brushPixels),
                       "the blocks are read into the arrays the first paint made");
            Release();
            PaintCutKit.Clear();
        }

        [Case]
        static void PaintedPixelsNeverCountTwice()
        {
            // The last column is outside the area: painted from the start, never counted.
            Texture2D mask = PaintCutKit.Texture(Side, Side, (x, y) => new Color(1.0f, 1.0f, 1.0f, x == 9 ? 0.0f : 1.0f));
            TexturePainter painter = Make(mask, Brush(8, (x, y) => x >= 4 && y >= 4));
            Check.Equal(90, painter.paintableCount, "paintable");
            PaintAt(5, 5);
            Check.Equal(74, painter.unpaintedCount, "sixteen painted");
            PaintAt(5, 5);
            Check.Equal(74, painter.unpaintedCount, "the same spot again counts nothing");
            Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 11), "the painting sound only when something changed");
            // Twelve of these are painted already and three outside the area: three new ones.
            PaintAt(6, 4);
            Check.Equal(71, painter.unpaintedCount, "only the new pixels count");
            Check.Equal(71 / 90.0f, painter.unpaintedShare, "share");
            Check.Equal("6:4 7:4 8:4 " + Square(5, 8, 5, 8), Painted(painter, mask), "painted pixels");
            Release();
            PaintCutKit.Clear();
        }

        // Two pixels short of the whole area is 2 percent, not below it; one more is done, and done stays done.
        [Case]
        static void DoneBelowTwoPercentAndItStays()
        {
            TexturePainter painter = Make(Opaque(), Brush(Side, (x, y) => !(y == 0 && x < 2)));
            PaintAt(5, 5);
            Check.Equal(2, painter.unpaintedCount, "two left");
            Check.Equal(0.02f, painter.unpaintedShare, "share");
            Check.That(!painter.done, "2 percent left is not done");
            Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "no finishing sound yet");
            PaintAt(4, 5);
            Check.Equal(1, painter.unpaintedCount, "one left");
            Check.That(painter.done, "1 percent left is done");
            Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "the finishing sound");
            // It sounds on every held frame from now on, and stays done through a release and a brush outside.
            PaintAt(4, 5);
            Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "again on the next held frame");
            Release();
            Stepper.Step(3);
            Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "not while released");
            s_Brush.transform.position = new Vector3(4.0f, 0.0f, 0.0f);
            HeldFrame();
            HeldFrame();
            Check.That(painter.done, "still done");
            Check.Equal(2, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "held outside: the sound each frame");
            Release();
            Object.Destroy(s_Brush);
            Stepper.Step(1);
            HeldFrame();
            Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 15), "without its brush object it does nothing");
            Check.That(painter.done, "and is still done");
            Release();
            PaintCutKit.Clear();
        }

        // Textures it cannot paint: a missing one, a mask smaller than the painted texture, a texture scripts
        // may not read. It says which, stays off and never becomes done; nothing throws.
        [Case]
        static void TexturesItCannotPaintAreNamedAndItStaysOff()
        {
            Texture2D unreadable = PaintCutKit.Solid(Side, Side, Color.white);
            unreadable.Apply(false, true);
            var rows = new[] {
                new { name = "no mask", paint = PaintCutKit.Solid(Side, Side, Color.white), mask = (Texture2D)null,
                      log = GameNamesPaintCut.Logs.PainterNoTexture + "Painted" + GameNamesPaintCut.Logs.PainterNoTextureEnd + GameNamesPaintCut.Textures.Mask },
                new { name = "a small mask", paint = PaintCutKit.Solid(Side, Side, Color.white), mask = PaintCutKit.Solid(8, Side, Color.white),
                      log = GameNamesPaintCut.Logs.PainterSmallMask + "Painted" + GameNamesPaintCut.Logs.PainterSmallMaskEnd },
                new { name = "an unreadable texture", paint = unreadable, mask = Opaque(),
                      log = GameNamesPaintCut.Logs.PainterNoTexture + "Painted" + GameNamesPaintCut.Logs.PainterNoTextureEnd + GameNamesPaintCut.Textures.Paint },
            };
            foreach (var row in rows)
            {
                PaintCutKit.Clear();
                PaintCutKit.MakeCamera(5.0f);
                PaintCutKit.MakeSoundPlayer();
                s_Brush = PaintCutKit.Make(BrushName);
                TexturePainter painter = PaintCutKit.MakePainted("Painted", Vector3.zero, new Vector2(1.0f, 1.0f),
                    PaintCutKit.PainterMaterial(row.paint, row.mask, Brush(4, (x, y) => true)), BrushName);
                painter.gameObject.SetActive(true);
                Stepper.Step(1);
                string log = PaintCutKit.TakeLog();
                Check.That(log.Contains(row.log + GameNamesPaintCut.Logs.PainterOff), row.name + ": the fault is named: " + log);
                Check.That(!log.Contains("Exception"), row.name + ": nothing thrown");
                Check.That(!painter.enabled, row.name + ": the painter is off");
                PaintAt(5, 5);
                PaintAt(5, 5);
                Check.That(!painter.done, row.name + ": never done");
                Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 11), row.name + ": nothing painted");
                Release();
            }
            PaintCutKit.Clear();
        }
    }
}
