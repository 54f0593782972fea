using System;
using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.LeverSpread
{
    // The game's steady frames allocate nothing: waiting for the item, pumping, and the tool dragged over
    // spread already down (the step test and the nearness walk over 40 blobs). Each count is printed.
    public static class LeverSpreadAllocations
    {
        const int Frames = 500;

        static long AllocatedOver(string what, Action frame)
        {
            // Past the half second of the last blob's growth: the tweens' own frames are not the game's.
            for (int i = 0; i < 40; ++i)
                frame();
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < Frames; ++i)
                frame();
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Debug.Log("LeverSpread allocated bytes per frame, " + what + ": " + (bytes / (double)Frames));
            return bytes;
        }

        [Case]
        static void SteadyFramesAllocateNothing()
        {
            var f = new LeverSpreadFixture();
            Check.Equal(0L, AllocatedOver("the item in its character's hand", () => Stepper.Step(1)), "waiting");

            f.DropItem();
            f.PullToSnap();
            SceneFinger.Up(LeverSpreadFixture.Pixel(f.lever.transform.position));
            Check.Equal(SoundEffectItem.Pumping, f.lever.state, "pumping");
            // The pumping stages are 60 frames apart: the counted frames stay inside the first, after the snap's
            // 0.2 s move.
            Stepper.Step(15);
            int frames = 0;
            long pumping = 0;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (; frames < 40; ++frames)
                Stepper.Step(1);
            pumping = GC.GetAllocatedBytesForCurrentThread() - before;
            Debug.Log("LeverSpread allocated bytes per frame, pumping: " + (pumping / (double)frames));
            Check.Equal(0L, pumping, "pumping");

            f.director.SwitchToSpreading();
            Stepper.Step(1);
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.tool.transform.position));
            Vector3 corner = LeverSpreadFixture.AreaAt - new Vector3(2.9F, 2.1F, 0F);
            for (int row = 0; row < 5 && f.tool.blobs.Count < ParentingDragItem.FullAbove; ++row)
                for (int column = 0; column < 8 && f.tool.blobs.Count < ParentingDragItem.FullAbove; ++column)
                    SceneFinger.Move(LeverSpreadFixture.Pixel(corner + new Vector3(0.82F * column, 0.82F * row, 0F) - LeverSpreadFixture.TipOffset));
            Check.Equal(40, f.tool.blobs.Count, "40 blobs down");
            // Back and forth over covered spread: every step long enough, none finds room.
            Vector2 a = LeverSpreadFixture.Pixel(corner + new Vector3(0.4F, 0.4F, 0F) - LeverSpreadFixture.TipOffset);
            Vector2 b = LeverSpreadFixture.Pixel(corner + new Vector3(0.5F, 0.4F, 0F) - LeverSpreadFixture.TipOffset);
            int turn = 0;
            long dragging = AllocatedOver("the tool dragged over 40 blobs", () =>
            {
                turn = 1 - turn;
                Stepper.Touch(0, TouchPhase.Moved, turn == 0 ? a : b);
                Stepper.Step(1);
            });
            Check.Equal(40, f.tool.blobs.Count, "no blob added");
            Check.That(f.tool.dragging, "dragged all along");
            Check.Equal(0L, dragging, "dragging");
            SceneFinger.Up(a);
            KitchenKit.Clear();
            Physics.gravity = LeverAndSpreadDirector.StandardGravity;
        }
    }
}
