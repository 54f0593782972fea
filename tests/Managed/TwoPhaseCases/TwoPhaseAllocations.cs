using System;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.TwoPhase
{
    // The game's steady frames allocate nothing: phase one standing idle, the processing running with its
    // sound restarted from a real clip, a carried item and the full scatter tool dragged. The input
    // dispatchers go first (their touch array is the kit's): the items are taken by their own press methods.
    public static class TwoPhaseAllocations
    {
        static long AllocatedOver(int frames, Action frame)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < frames; ++i)
                frame();
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        static void DropDispatchers()
        {
            foreach (InputDispatcher dispatcher in (InputDispatcher[])HalvoEngine.Object.FindObjectsOfType(typeof(InputDispatcher)))
                HalvoEngine.Object.DestroyImmediate(dispatcher);
        }

        [Case]
        static void SteadyFramesAllocateNothing()
        {
            TwoPhaseKit.Clear();
            TwoPhaseKit.RealClips();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            DropDispatchers();
            TwoPhaseKit.Steps(2);
            Check.Equal(0L, AllocatedOver(1000, () => TwoPhaseKit.Steps(1)), "bytes over 1,000 idle frames");

            IngredientDropItem.droppedCount = 2;
            fixture.button.armed = true;
            fixture.button.OnPressBegan();
            // Into the processing's last animation: the step changes (and the delegates they set) behind.
            TwoPhaseKit.Steps(TwoPhaseFixture.ProcessingFrames * 8 + 2);
            var sound = (SoundBehavior)HalvoEngine.Object.FindObjectOfType(typeof(SoundBehavior));
            int restarts = 0;
            bool wasPlaying = true;
            long processing = AllocatedOver(26, () =>
            {
                TwoPhaseKit.Steps(1);
                restarts += !wasPlaying ? 1 : 0;
                wasPlaying = sound.IsPlaying();
            });
            Check.That(fixture.button.running, "still processing");
            Check.That(restarts >= 1, "sound 34 restarted while counted: " + restarts);
            // What the sound player itself takes for as many restarts.
            long restartsAlone = AllocatedOver(restarts, () =>
            {
                sound.Stop();
                sound.Play(SoundBehavior.SoundEnum.Sound34);
            });
            Check.That(processing <= restartsAlone, "26 processing frames take no more than the sound player's restarts: " +
                                                    processing + " against " + restartsAlone);

            fixture.ShowPhaseTwo();
            DropDispatchers();
            Vector3 target = TwoPhaseFixture.TargetAt;
            CarriedItem item = fixture.items[0];
            Stepper.Touch(0, TouchPhase.Began, TwoPhaseKit.Pixel(item.transform.position));
            TwoPhaseKit.Steps(1);
            item.OnPressBegan();
            int step = 0;
            for (int i = 0; i < 200; ++i)
            {
                Stepper.Touch(0, TouchPhase.Moved, TwoPhaseKit.Pixel(target + new Vector3((step++ % 40) * 0.05F - 1F, 0F, 0F)));
                TwoPhaseKit.Steps(1);
            }
            long carrying = AllocatedOver(500, () =>
            {
                Stepper.Touch(0, TouchPhase.Moved, TwoPhaseKit.Pixel(target + new Vector3((step++ % 40) * 0.05F - 1F, 0F, 0F)));
                TwoPhaseKit.Steps(1);
            });
            Check.That(item.dragging, "the item follows");
            Check.Equal(0L, carrying, "bytes over 500 frames carrying an item");
            Stepper.Touch(0, TouchPhase.Ended, TwoPhaseKit.Pixel(target));
            TwoPhaseKit.Steps(1);

            ScatterTool tool = fixture.tool;
            for (int i = 0; i < 51; ++i)
                tool.copies.Add(fixture.copyPrefab);
            tool.done = true;
            Stepper.Touch(0, TouchPhase.Began, TwoPhaseKit.Pixel(target));
            TwoPhaseKit.Steps(1);
            tool.OnPressBegan();
            TwoPhaseKit.Steps(200);
            long dragging = AllocatedOver(500, () =>
            {
                Stepper.Touch(0, TouchPhase.Moved, TwoPhaseKit.Pixel(target + new Vector3(0F, (step++ % 40) * 0.05F - 1F, 0F)));
                TwoPhaseKit.Steps(1);
            });
            Check.That(tool.dragging, "the full tool follows");
            Check.Equal(0L, dragging, "bytes over 500 frames dragging the full tool");
            Stepper.Touch(0, TouchPhase.Ended, TwoPhaseKit.Pixel(target));
            TwoPhaseKit.Steps(1);
            TwoPhaseFixture.CleanUp();
        }
    }
}
