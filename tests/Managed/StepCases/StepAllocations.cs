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
            FloorKit.Down(KitchenKit.Pixel(crank.transform.position));
            Vector2 a = KitchenKit.Pixel(new Vector3(4.0f, -1.0f, 0.0f));
            Vector2 b = KitchenKit.Pixel(new Vector3(0.0f, -4.0f, 0.0f));
            for (int i = 0; i < 10; ++i)
                FloorKit.Move(i % 2 == 0 ? a : b);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, i % 2 == 0 ? a : b);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.That(crank.dragging && !crank.done && activity.state == 1, "turning all along");
            Check.Equal(0L, bytes, "bytes over 200 turning frames");
            FloorKit.Up(a);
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
            FloorKit.Down(a);
            for (int i = 0; i < 10; ++i)
                FloorKit.Move(i % 2 == 0 ? a : b);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, i % 2 == 0 ? a : b);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(9, scene.controller.Step, "cranking all along");
            Check.Equal(0L, bytes, "bytes over 200 cranking frames");
            FloorKit.Up(a);
            StepKit.Done();
        }
    }
}
