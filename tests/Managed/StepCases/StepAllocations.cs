using System;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // A crank frame allocates nothing: the pointer's direction, the handle on its circle, the pivot and its
    // followers turned, the material's progress, the sound kept going and the dispatchers' input poll.
    public static class StepAllocations
    {
        [Case]
        static void ATurningCrankFrameAllocatesNothing()
        {
            StepKit.ClearWithSounds(27);
            // In the step scene's first step, under its activity, as the game turns it.
            var scene = new StepSceneFixture(0);
            StepCrankActivity activity = scene.Activity(new Vector3(0.0f, -1.0f, 0.0f));
            scene.Begin();
            Stepper.Step(1);
            activity.crank.SetActive(true);
            Stepper.Step(1);
            DragRotator crank = activity.crank.GetComponentInChildren<DragRotator>();
            SceneFinger.Down(KitchenKit.Pixel(crank.transform.position));
            Vector2 a = KitchenKit.Pixel(new Vector3(4.0f, -1.0f, 0.0f));
            Vector2 b = KitchenKit.Pixel(new Vector3(0.0f, -4.0f, 0.0f));
            for (int i = 0; i < 10; ++i)
                SceneFinger.Move(i % 2 == 0 ? a : b);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, i % 2 == 0 ? a : b);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.That(crank.dragging && !crank.done && activity.state == 1, "turning all along");
            Check.Equal(0L, bytes, "bytes over 200 turning frames");
            SceneFinger.Up(a);
            StepKit.Done();
        }

        // Of a painting frame whose brush is off the texture, the painter's own log line is all that allocates:
        // the same frames with the log line's text made alone allocate as much.
        [Case]
        static void APainterFrameAllocatesItsLogLineAlone()
        {
            StepKit.Clear();
            KitchenKit.Make(GameNamesSteps.Shared.Canvas, Vector3.zero);
            KitchenKit.Make(GameNamesSteps.Shared.Gauge, new Vector3(0.0f, 4.5f, 0.0f));
            GameObject brush = KitchenKit.Make(GameNamesSteps.Shared.Brush, new Vector3(30.0f, 30.0f, 0.0f));
            brush.AddComponent<Rigidbody>().useGravity = false;
            GameObject holder = KitchenKit.Make(GameNamesSteps.Objects.Painter, Vector3.zero);
            holder.SetActive(false);
            KitchenKit.Quad(holder, new Vector2(8.0f, 8.0f));
            KitchenKit.Sprite(holder, 1).width = 8.0f;
            Texture2D paint = StepKit.Texture(16, 16, (x, y) => Color.white);
            holder.renderer.material = StepKit.PainterMaterial(paint, paint, StepKit.Texture(4, 4, (x, y) => Color.white));
            var painter = holder.AddComponent<TiltPainter>();
            holder.SetActive(true);
            Stepper.Step(1);
            Stepper.Tilt(new Vector3(0.3f, 0.2f, 0.0f));
            Stepper.Step(10);
            // A steady tilt stores itself and zero in turn: the lines alternate the same way.
            Stepper.Step(1);
            Vector3 first = painter.tiltDir;
            Stepper.Step(1);
            Vector3 second = painter.tiltDir;
            Check.That(first != second, "the stored tilt alternates");
            const int Frames = 300;
            long before = GC.GetAllocatedBytesForCurrentThread();
            Stepper.Step(Frames);
            long frames = GC.GetAllocatedBytesForCurrentThread() - before;
            long lineBefore = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < Frames; ++i)
                Debug.Log(GameNamesSteps.Logs.Tilt + (i % 2 == 0 ? first : second));
            long lines = GC.GetAllocatedBytesForCurrentThread() - lineBefore;
            Check.That(lines > 0, "a log line allocates");
            Check.Equal(lines, frames, "the frames allocate the log lines' bytes alone (" + frames / Frames + " a frame)");
            StepKit.Done();
        }

        // A painting frame with the brush on the shape allocates the painter's log line and nothing else: both
        // blocks are read in every frame (each kept array is marked before the frame and holds none of the mark
        // after it) into the arrays the painter keeps.
        [Case]
        static void APaintingFrameAllocatesItsLogLineAlone()
        {
            StepKit.Clear();
            KitchenKit.Make(GameNamesSteps.Shared.Canvas, Vector3.zero);
            KitchenKit.Make(GameNamesSteps.Shared.Gauge, new Vector3(0.0f, 4.5f, 0.0f));
            GameObject brush = KitchenKit.Make(GameNamesSteps.Shared.Brush, new Vector3(1.0f, 1.0f, 0.0f));
            brush.AddComponent<Rigidbody>().useGravity = false;
            GameObject holder = KitchenKit.Make(GameNamesSteps.Objects.Painter, new Vector3(0.0f, 0.0f, 1.0f));
            holder.SetActive(false);
            KitchenKit.Quad(holder, new Vector2(8.0f, 8.0f));
            CompositeSpriteControl sprite = KitchenKit.Sprite(holder, 1);
            sprite.width = 8.0f;
            sprite.height = 8.0f;
            Texture2D paint = StepKit.Texture(64, 64, (x, y) => Color.white);
            Texture2D brushTexture = StepKit.Texture(8, 8, (x, y) => new Color(0.0f, 0.0f, 1.0f, 1.0f));
            holder.renderer.material = StepKit.PainterMaterial(paint, paint, brushTexture);
            var painter = holder.AddComponent<TiltPainter>();
            holder.SetActive(true);
            Stepper.Step(1);
            Vector2 at = KitchenKit.Pixel(new Vector3(1.0f, 1.0f, 0.0f));
            SceneFinger.Down(at);
            Stepper.Step(5);
            const int Frames = 200;
            // In neither texture: an element still holding it was not read in the frame.
            Color mark = new Color(0.25f, 0.5f, 0.75f, 0.125f);
            var bytes = new long[Frames];
            var tilts = new Vector3[Frames];
            Color[] area = painter.areaPixels;
            Color[] block = painter.brushPixels;
            Check.That(area != null && block != null && area.Length == 64 && block.Length == 64, "an 8 x 8 block read before");
            int unread = 0;
            bool kept = true;
            for (int i = 0; i < Frames; ++i)
            {
                for (int e = 0; e < area.Length; ++e)
                {
                    area[e] = mark;
                    block[e] = mark;
                }
                long before = GC.GetAllocatedBytesForCurrentThread();
                Stepper.Touch(0, TouchPhase.Moved, at);
                Stepper.Step(1);
                bytes[i] = GC.GetAllocatedBytesForCurrentThread() - before;
                tilts[i] = painter.tiltDir;
                kept = kept && ReferenceEquals(area, painter.areaPixels) && ReferenceEquals(block, painter.brushPixels);
                for (int e = 0; e < area.Length; ++e)
                    if (area[e] == mark || block[e] == mark)
                        ++unread;
            }
            Check.That(!painter.useTilt && !painter.done, "dragged all along");
            string wrong = "none";
            for (int i = 0; i < Frames; ++i)
            {
                long before = GC.GetAllocatedBytesForCurrentThread();
                string line = GameNamesSteps.Logs.Tilt + tilts[i];
                long expected = GC.GetAllocatedBytesForCurrentThread() - before;
                GC.KeepAlive(line);
                if (expected != bytes[i] && wrong == "none")
                    wrong = "frame " + i + ": " + bytes[i] + " bytes, its log line " + expected;
            }
            Check.Equal("none", wrong, "every frame allocates its log line alone");
            Check.That(kept, "the block arrays kept over the frames");
            Check.Equal(0, unread, "both blocks read in every frame");
            SceneFinger.Up(at);
            StepKit.Done();
        }

        [Case]
        static void ABowlDragFrameAllocatesNothing()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(8);
            Vector2 a = StepSceneFixture.Pixel(StepSceneFixture.FirstHome);
            Vector2 b = StepSceneFixture.Pixel(StepSceneFixture.FirstHome + new Vector3(1.0f, 1.0f, 0.0f));
            SceneFinger.Down(a);
            for (int i = 0; i < 10; ++i)
                SceneFinger.Move(i % 2 == 0 ? b : a);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, i % 2 == 0 ? b : a);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.That(scene.controller.dragged == scene.firstBowl && scene.controller.holding, "the bowl dragged all along");
            Check.Equal(0L, bytes, "bytes over 200 dragged frames");
            SceneFinger.Up(a);
            StepKit.Done();
        }

        [Case]
        static void TheBowlsCrankFrameAllocatesNothing()
        {
            StepKit.ClearWithSounds(27);
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(9);
            Vector2 a = StepSceneFixture.Pixel(new Vector3(3.0f, 0.0f, 0.0f));
            Vector2 b = StepSceneFixture.Pixel(new Vector3(0.0f, -3.0f, 0.0f));
            SceneFinger.Down(a);
            for (int i = 0; i < 10; ++i)
                SceneFinger.Move(i % 2 == 0 ? a : b);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, i % 2 == 0 ? a : b);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(9, scene.controller.Step, "cranking all along");
            Check.Equal(0L, bytes, "bytes over 200 cranking frames");
            SceneFinger.Up(a);
            StepKit.Done();
        }
    }
}
