using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // The tilt painter: what a paint call changes in its block, the spawns and the finish, the tilt it
    // stores frame by frame, the drag that overrides it, and the painter without a canvas or a shape.
    public static class StepPainter
    {
        const int Side = 64;

        sealed class Painted
        {
            public TiltPainter painter;
            public GameObject brush;
            public Texture2D paint;
        }

        // A painter over a sprite 8 units wide (a world unit is a unit of the ±4 frame), centred on the
        // canvas at the origin; the brush body without gravity at the point.
        static Painted Make(Texture2D mask, Texture2D brushTexture, Vector3 brushAt, bool withCanvas = true)
        {
            var made = new Painted();
            if (withCanvas)
                KitchenKit.Make(GameNamesSteps.Shared.Canvas, Vector3.zero);
            KitchenKit.Make(GameNamesSteps.Shared.Gauge, new Vector3(0.0f, 4.5f, 0.0f));
            made.brush = KitchenKit.Make(GameNamesSteps.Shared.Brush, brushAt);
            KitchenKit.Box(made.brush, new Vector2(0.5f, 0.5f));
            made.brush.AddComponent<Rigidbody>().useGravity = false;
            GameObject holder = KitchenKit.Make(GameNamesSteps.Objects.Painter, new Vector3(0.0f, 0.0f, 1.0f));
            holder.SetActive(false);
            KitchenKit.Quad(holder, new Vector2(8.0f, 8.0f));
            CompositeSpriteControl sprite = KitchenKit.Sprite(holder, 1);
            sprite.width = 8.0f;
            sprite.height = 8.0f;
            made.paint = StepKit.Texture(Side, Side, (x, y) => Color.white);
            holder.renderer.material = StepKit.PainterMaterial(made.paint, mask, brushTexture);
            made.painter = holder.AddComponent<TiltPainter>();
            made.painter.spawnPrefab = KitchenKit.Make("Spawned", new Vector3(20.0f, 20.0f, 0.0f));
            holder.SetActive(true);
            Stepper.Step(1);
            return made;
        }

        static Texture2D Opaque()
        {
            return StepKit.Texture(Side, Side, (x, y) => Color.white);
        }

        static Texture2D Brush(int side, System.Func<int, int, bool> paints)
        {
            return StepKit.Texture(side, side, (x, y) => paints(x, y) ? new Color(0.0f, 0.0f, 1.0f, 1.0f) : new Color(1.0f, 1.0f, 0.0f, 1.0f));
        }

        static readonly Color Green = new Color(0.0f, 1.0f, 0.0f, 1.0f);

        // The painted pixels as a count and their bounding box.
        static string PaintedBox(Texture2D paint)
        {
            int count = 0, minX = Side, minY = Side, maxX = -1, maxY = -1;
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    if (paint.GetPixel(x, y) == Green)
                    {
                        ++count;
                        minX = Mathf.Min(minX, x);
                        minY = Mathf.Min(minY, y);
                        maxX = Mathf.Max(maxX, x);
                        maxY = Mathf.Max(maxY, y);
                    }
            return count == 0 ? "none" : count + " in (" + minX + ", " + minY + ")-(" + maxX + ", " + maxY + ")";
        }

        [Case]
        static void StartMarksTheShapeAndABlockTakesTheBrushTopRightCorner()
        {
            StepKit.Clear();
            // The shape is all but the top row; the brush paints only its top-right quadrant.
            Texture2D mask = StepKit.Texture(Side, Side, (x, y) => new Color(1.0f, 1.0f, 1.0f, y == Side - 1 ? 0.0f : 1.0f));
            Painted made = Make(mask, Brush(16, (x, y) => x >= 8 && y >= 8), new Vector3(30.0f, 30.0f, 0.0f));
            TiltPainter painter = made.painter;
            Check.Equal(Side * (Side - 1), painter.paintableCount, "every shape pixel counted");
            Check.Equal(8, painter.brushRadius, "half the brush's height");
            Check.That(made.paint.GetPixel(5, Side - 1) == new Color(1.0f, 0.0f, 0.0f, 1.0f), "outside: red");
            Check.That(made.paint.GetPixel(5, 5) == Color.black, "unpainted: black");
            var rows = new[] {
                // The bottom-left corner: the 8 × 8 block takes the brush's top-right 8 × 8, all of it paints.
                new { x = -4.0f, y = -4.0f, box = "64 in (0, 0)-(7, 7)" },
                // The left edge, mid-height: 8 × 16 from the brush's right half, its top half paints.
                new { x = -4.0f, y = 0.0f, box = "64 in (0, 32)-(7, 39)" },
                // The middle: the whole brush, its top-right quadrant paints.
                new { x = 0.0f, y = 0.0f, box = "64 in (32, 32)-(39, 39)" },
                // Wholly off the texture: no block, nothing painted.
                new { x = 40.0f, y = 0.0f, box = "none" },
            };
            foreach (var row in rows)
            {
                StepKit.Clear();
                made = Make(mask, Brush(16, (x, y) => x >= 8 && y >= 8), new Vector3(30.0f, 30.0f, 0.0f));
                int before = made.painter.unpaintedCount;
                made.painter.Paint(row.x, row.y);
                string box = PaintedBox(made.paint);
                Check.Equal(row.box, box, "paint at (" + row.x + ", " + row.y + ")");
                Check.Equal(before - (row.box == "none" ? 0 : 64), made.painter.unpaintedCount, "the unpainted count follows");
            }
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), "rror"), "no error from a brush off the texture");
            StepKit.Done();
        }

        // Each paint call reads both blocks from the textures as they are then: a brush or paint texture written
        // between two calls counts in the second, so neither block may be kept over from an earlier call. The
        // reads land in the arrays the painter keeps: a smaller block reuses them, only its first w * h
        // elements counting.
        [Case]
        static void EachPaintCallReadsItsBlocksAfresh()
        {
            Color paints = new Color(0.0f, 0.0f, 1.0f, 1.0f);
            Color idle = new Color(1.0f, 1.0f, 0.0f, 1.0f);
            var rows = new[] {
                // The brush stops painting before the second call, elsewhere: only the first block is green.
                new { name = "a brush that stops painting", first = paints, then = idle, back = false, x = 2.0f, y = 2.0f,
                      box = "64 in (12, 12)-(19, 19)", counted = 64 },
                // The brush starts painting: only the second block is green.
                new { name = "a brush that starts painting", first = idle, then = paints, back = false, x = 2.0f, y = 2.0f,
                      box = "64 in (44, 44)-(51, 51)", counted = 64 },
                // The painted block set back to unpainted: the same block paints and counts again.
                new { name = "a block painted back", first = paints, then = paints, back = true, x = -2.0f, y = -2.0f,
                      box = "64 in (12, 12)-(19, 19)", counted = 128 },
                // A 4 x 8 block at the left edge after the whole 8 x 8: half the kept arrays, rows of 4.
                new { name = "a smaller block at the edge", first = paints, then = paints, back = false, x = -4.0f, y = 0.0f,
                      box = "96 in (0, 12)-(19, 35)", counted = 96 },
            };
            foreach (var row in rows)
            {
                StepKit.Clear();
                Color first = row.first;
                Texture2D brush = StepKit.Texture(8, 8, (x, y) => first);
                Painted made = Make(Opaque(), brush, new Vector3(30.0f, 30.0f, 0.0f));
                int before = made.painter.unpaintedCount;
                made.painter.Paint(-2.0f, -2.0f);
                Color[] area = made.painter.areaPixels;
                Color[] brushBlock = made.painter.brushPixels;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                    {
                        brush.SetPixel(x, y, row.then);
                        if (row.back)
                            made.paint.SetPixel(12 + x, 12 + y, Color.black);
                    }
                brush.Apply();
                made.paint.Apply();
                made.painter.Paint(row.x, row.y);
                Check.Equal(row.box, PaintedBox(made.paint), row.name + ": the painted pixels");
                Check.Equal(before - row.counted, made.painter.unpaintedCount, row.name + ": the unpainted count");
                Check.That(ReferenceEquals(area, made.painter.areaPixels) && ReferenceEquals(brushBlock, made.painter.brushPixels),
                           row.name + ": the block arrays kept");
                StepKit.Done();
            }
        }

        [Case]
        static void AtMostNineSpawnsAndDoneBelowATenthWithTheFinish()
        {
            StepKit.Clear();
            Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(30.0f, 30.0f, 0.0f));
            TiltPainter painter = made.painter;
            var shares = new List<float>();
            int calls = 0;
            // Block by block in rows, an 8 × 8 block a call: a sixty-fourth of the shape each.
            for (int by = 0; by < 8 && !painter.done; ++by)
                for (int bx = 0; bx < 8 && !painter.done; ++bx)
                {
                    painter.Paint(-4.0f + bx + 0.5f, -4.0f + by + 0.5f);
                    shares.Add(painter.unpaintedShare);
                    ++calls;
                }
            int spawns = painter.transform.childCount;
            Check.That(spawns >= 1 && spawns <= 9, "at most nine spawns: " + spawns);
            Check.Equal(8, spawns, "one per further tenth painted");
            Check.That(painter.done, "done");
            Check.That(painter.unpaintedShare < 0.1f && shares[shares.Count - 2] >= 0.1f, "done on the call that fell below a tenth");
            Check.Equal(58, calls, "58 of the 64 blocks");
            Check.Near(1.0, painter.renderer.material.GetFloat(GameNamesSteps.Properties.Finish), 1e-6, "the finish value");
            Check.That(painter.transform.GetChild(0).position == made.brush.transform.position, "spawned at the brush");
            StepKit.Done();
        }

        [Case]
        static void AnAllTransparentMaskNeverFinishes()
        {
            StepKit.Clear();
            Painted made = Make(StepKit.Texture(Side, Side, (x, y) => new Color(1.0f, 1.0f, 1.0f, 0.0f)), Brush(8, (x, y) => true),
                                new Vector3(30.0f, 30.0f, 0.0f));
            Check.Equal(0, made.painter.paintableCount, "nothing to paint");
            for (int by = 0; by < 8; ++by)
                for (int bx = 0; bx < 8; ++bx)
                    made.painter.Paint(-4.0f + bx + 0.5f, -4.0f + by + 0.5f);
            Check.That(!made.painter.done, "never done");
            Check.Equal(0, made.painter.transform.childCount, "no spawn");
            Check.Equal("none", PaintedBox(made.paint), "nothing painted");
            StepKit.Done();
        }

        static Vector3 Stored(Vector3 a)
        {
            return Screen.orientation == ScreenOrientation.LandscapeLeft ? new Vector3(-a.y, a.x, 0.0f) : new Vector3(a.y, -a.x, 0.0f);
        }

        [Case]
        static void ASteadyTiltStoresItselfEveryOtherFrame()
        {
            var rows = new[] {
                new { tilt = new Vector3(0.3f, -0.4f, -0.8f), scale = 1.0f },
                new { tilt = new Vector3(0.0f, 0.6f, 0.0f), scale = 1.0f },
                // Longer than 1: normalised first.
                new { tilt = new Vector3(3.0f, 4.0f, 0.0f), scale = 0.2f },
            };
            foreach (var row in rows)
            {
                StepKit.Clear();
                Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(30.0f, 30.0f, 0.0f));
                FloorKit.TakeLog();
                Stepper.Tilt(row.tilt);
                Vector3 a = Stored(row.tilt) * row.scale;
                var seen = new List<Vector3>();
                for (int i = 0; i < 4; ++i)
                {
                    Stepper.Step(1);
                    seen.Add(made.painter.tiltDir);
                }
                Check.That(Vector3.Distance(seen[0], a) < 1e-5f && seen[1] == Vector3.zero && Vector3.Distance(seen[2], a) < 1e-5f &&
                           seen[3] == Vector3.zero, "tilt " + row.tilt + ": " + seen[0] + ", " + seen[1] + ", " + seen[2] + ", " + seen[3]);
                Check.Equal(4, FloorKit.Count(FloorKit.TakeLog(), GameNamesSteps.Logs.Tilt), "a log line a frame");
                StepKit.Done();
            }
        }

        [Case]
        static void APressDragsTheBrushUntilTheNextRelease()
        {
            StepKit.Clear();
            Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(0.0f, 0.0f, 0.0f));
            Vector3 tilt = new Vector3(0.5f, 0.0f, 0.0f);
            Stepper.Tilt(tilt);
            Stepper.Step(1);
            Check.That(made.painter.useTilt && made.painter.tiltDir != Vector3.zero, "tilting");
            Vector2 target = KitchenKit.Pixel(new Vector3(0.0f, -3.0f, 0.0f));
            SceneFinger.Down(target);
            Check.That(!made.painter.useTilt, "a press takes over");
            for (int i = 0; i < 3; ++i)
            {
                Vector3 from = made.brush.transform.position;
                SceneFinger.Hold(target);
                Check.That(!made.painter.useTilt && made.painter.tiltDir == Vector3.zero, "the tilt waits while held");
                Vector3 step = made.brush.transform.position - from;
                Check.That(Mathf.Abs(step.magnitude - 20.0f / 64.0f) < 0.02f && step.y < 0.0f && Mathf.Abs(step.x) < 0.02f,
                           "dragged towards the finger at the highest speed: " + step);
            }
            SceneFinger.Up(target);
            Check.That(made.painter.useTilt && made.painter.tiltDir == Vector3.zero, "the release hands back to the tilt");
            Stepper.Step(1);
            Check.That(Vector3.Distance(made.painter.tiltDir, Stored(tilt)) < 1e-5f, "tilting again");
            Check.That(made.painter.unpaintedCount < made.painter.paintableCount, "the brush painted on its way");
            StepKit.Done();
        }

        [Case]
        static void OnAnEditorTheMouseStandsInForTheTilt()
        {
            StepKit.Clear();
            Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(30.0f, 30.0f, 0.0f));
            TiltPainter.platformOverride = 0;
            // A press and release leave the mouse where they were: a quarter of the screen right, an eighth up.
            Vector2 at = new Vector2(Screen.width * 0.75f, Screen.height * 0.625f);
            SceneFinger.Down(at);
            SceneFinger.Up(at);
            Stepper.Tilt(new Vector3(0.9f, 0.9f, 0.0f));
            Stepper.Step(1);
            Check.That(Vector3.Distance(made.painter.tiltDir, new Vector3(0.25f, 0.125f, 0.0f)) < 1e-3f,
                       "the mouse's offset from the middle, not the device's tilt: " + made.painter.tiltDir);
            StepKit.Done();
        }

        [Case]
        static void AGoneBrushIsNoLongerPushed()
        {
            StepKit.Clear();
            Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(0.0f, 0.0f, 0.0f));
            Stepper.Tilt(new Vector3(0.5f, 0.5f, 0.0f));
            Stepper.Step(1);
            made.painter.DestroyBrush();
            FloorKit.TakeLog();
            Stepper.Step(5);
            Check.That(made.brush == null, "the brush destroyed");
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), "Exception"), "the fixed steps go on without it");
            StepKit.Done();
        }

        [Case]
        static void WithoutTheCanvasNothingHappens()
        {
            StepKit.Clear();
            Painted made = Make(Opaque(), Brush(8, (x, y) => true), new Vector3(0.0f, 0.0f, 0.0f), false);
            FloorKit.TakeLog();
            Stepper.Tilt(new Vector3(0.5f, 0.5f, 0.0f));
            Vector2 at = KitchenKit.Pixel(new Vector3(2.0f, 2.0f, 0.0f));
            SceneFinger.Down(at);
            SceneFinger.Hold(at);
            SceneFinger.Up(at);
            Stepper.Step(3);
            Check.That(made.painter.tiltDir == Vector3.zero && made.painter.useTilt, "no tilt stored, no drag");
            Check.Equal(made.painter.paintableCount, made.painter.unpaintedCount, "nothing painted");
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), GameNamesSteps.Logs.Tilt), "no log line");
            StepKit.Done();
        }
    }
}
