using System;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The floor allocates nothing per frame in steady state: idle, and while the scroller drags.
    public static class FloorAllocations
    {
        static long AllocatedOver(int frames, Action frame)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < frames; ++i)
                frame();
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        [Case]
        static void IdleAndDraggingFramesAllocateNothing()
        {
            FloorKit.Clear();
            // The floor's own scripts; no input dispatchers, whose touch array is the kit's to mend.
            ItemDragger scroller = FloorScroller.MakeFloor();
            GameObject mover = FloorKit.Make("Character");
            SceneClips.Animated(mover, GameNamesFoundations.Clips.CharacterIdle);
            mover.AddComponent<CharacterAnimator>();
            FloorKit.MakeSoundPlayer(null, "Sound0");
            Stepper.Step(10);
            // The frames' own bookkeeping outside the scripts, measured with no script work to do.
            long idle = AllocatedOver(1000, () => Stepper.Step(1));
            Check.Equal(0L, idle, "bytes over 1,000 idle frames");

            var at = new Vector2(384F, 300F);
            SceneFinger.Down(at);
            SceneFinger.Move(new Vector2(384F, 320F));
            Check.That(scroller.IsDragging(), "dragging");
            int step = 0;
            long dragging = AllocatedOver(1000, () =>
            {
                step = 1 - step;
                Stepper.Touch(0, TouchPhase.Moved, new Vector2(384F, 320F + 4F * step));
                Stepper.Step(1);
            });
            Check.That(scroller.IsDragging(), "still dragging");
            Check.Equal(0L, dragging, "bytes over 1,000 dragging frames");
            SceneFinger.Up(at);
            FloorKit.Clear();
        }
    }
}
