using System;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The floor's core allocates nothing per frame in steady state: idle with waiting and seated customers,
    // and while a plate is dragged.
    public static class FloorPlatesAllocations
    {
        static long AllocatedOver(int frames, Action frame)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < frames; ++i)
                frame();
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        // The floor's own scripts on or off; the dispatchers stay, whose touch array per frame is the kit's and
        // is measured with the scripts off as the baseline.
        static void SetScripts(bool on)
        {
            foreach (Type type in new[] { typeof(FloorController), typeof(ItemDragger), typeof(ArrivalGate), typeof(DirtyPlateBehaviour),
                                          typeof(PlateWashPlace), typeof(GastrovellClientBehaviour), typeof(OrderBubble) })
                foreach (HalvoEngine.Object each in HalvoEngine.Object.FindObjectsOfType(type))
                    ((Behaviour)each).enabled = on;
        }

        [Case]
        static void IdleAndPlateDragFramesAllocateNothing()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            f.Seat(f.Arrive());
            f.Seat(f.Arrive());
            f.Arrive();
            f.Arrive();
            f.plates.ShowPlate(3);
            FloorControllerFixture.Run(1.1F);
            SetScripts(false);
            long idleBaseline = AllocatedOver(1000, () => Stepper.Step(1));
            SetScripts(true);
            long idle = AllocatedOver(1000, () => Stepper.Step(1));
            Check.Equal(idleBaseline, idle, "bytes over 1,000 idle frames, as without the floor's scripts");

            DirtyPlateBehaviour plate = f.plates.plates[0];
            Vector2 from = SceneFinger.PixelOf(plate.transform.position);
            SceneFinger.Down(from);
            SceneFinger.Move(from + new Vector2(0F, -30F));
            Check.That(plate.held, "held");
            int step = 0;
            Action frame = () =>
            {
                step = 1 - step;
                Stepper.Touch(0, TouchPhase.Moved, from + new Vector2(0F, -30F - 4F * step));
                Stepper.Step(1);
            };
            SetScripts(false);
            long dragBaseline = AllocatedOver(1000, frame);
            SetScripts(true);
            long dragging = AllocatedOver(1000, frame);
            Check.That(plate.held, "still held");
            Check.Equal(dragBaseline, dragging, "bytes over 1,000 plate-drag frames, as without the floor's scripts");
            SceneFinger.Up(from);
            FloorControllerFixture.Clear();
        }
    }
}
