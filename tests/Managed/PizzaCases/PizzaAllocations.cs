using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // A pizza frame with the tool dragged over spread already down allocates nothing: the pointer's follow,
    // the step test, the nearness walk over 150 blobs, the dispatchers' input poll and the controller's step.
    public static class PizzaAllocations
    {
        [Case]
        static void ADraggedFrameWithoutANewBlobAllocatesNothing()
        {
            PizzaKit.Clear(67);
            var f = new PizzaFixture(1, 2);
            f.PressTool();
            List<Vector3> rows = PizzaFixture.Rows();
            int next = 0;
            while (f.tool.blobs.Count < 150 && next < rows.Count)
                f.DragTipOver(new[] { rows[next++] });
            Check.Equal(150, f.tool.blobs.Count, "150 blobs down");
            // Back and forth over covered spread: every step is long enough, none finds room.
            Vector2 a = SceneFinger.PixelOf(rows[0] - PizzaFixture.TipOffset);
            Vector2 b = SceneFinger.PixelOf(rows[1] - PizzaFixture.TipOffset);
            for (int i = 0; i < 20; ++i)
                SceneFinger.Move(i % 2 == 0 ? a : b);
            int turn = 0;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 500; ++i)
            {
                turn = 1 - turn;
                Stepper.Touch(0, TouchPhase.Moved, turn == 0 ? a : b);
                Stepper.Step(1);
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(150, f.tool.blobs.Count, "no blob added");
            Check.That(f.tool.dragging, "dragged all along");
            Check.Equal(0L, bytes, "bytes over 500 dragged frames");
            SceneFinger.Up(a);
            PizzaKit.Clear(67);
        }
    }
}
