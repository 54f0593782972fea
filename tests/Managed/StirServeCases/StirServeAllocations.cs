using System;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.StirServe
{
    // A stirring frame allocates nothing beyond its own angle line, written every frame as specified; the
    // press dispatchers go first (their touch array is the kit's to mend), once the tool is bound.
    public static class StirServeAllocations
    {
        static long AllocatedOver(int frames, Action frame)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < frames; ++i)
                frame();
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        [Case]
        static void AStirringFrameAllocatesOnlyItsAngleLine()
        {
            StirServeKit.Clear();
            var f = new StirFixture();
            Stepper.Step(1);
            f.IntoZone();
            Check.Equal(1, f.stirring.state, "bound");
            foreach (InputDispatcher dispatcher in (InputDispatcher[])HalvoEngine.Object.FindObjectsOfType(typeof(InputDispatcher)))
                HalvoEngine.Object.DestroyImmediate(dispatcher);
            // The contents held back, so a thousand frames stay stirring.
            f.stirring.turnThreshold = int.MaxValue;
            float degrees = 0F;
            for (int i = 0; i < 10; ++i)
            {
                degrees += 5F;
                SceneFinger.Move(KitchenKit.Pixel(StirFixture.Round(degrees)));
            }
            long stirring = AllocatedOver(1000, () =>
            {
                degrees += 5F;
                Stepper.Touch(0, TouchPhase.Moved, KitchenKit.Pixel(StirFixture.Round(degrees)));
                Stepper.Step(1);
            });
            float angle = f.stirring.angle;
            long lines = AllocatedOver(1000, () => Debug.Log(GameNamesStirServe.Logs.StirAngle + angle));
            Check.Equal(1, f.stirring.state, "still stirring");
            Check.That(lines > 0, "the line allocates its text");
            Check.That(stirring <= lines, "1,000 stirring frames: " + stirring + " bytes, their lines alone " + lines);
            SceneFinger.Up(KitchenKit.Pixel(StirFixture.Round(degrees)));
            FloorKit.Clear();
        }
    }
}
