using System;
using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // Stirring and dragging a skewer allocate nothing per frame. The input dispatchers go first (their
    // touch array is the kit's to mend): the spoon and the skewer are taken by their own press methods.
    public static class ChocolateAllocations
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
            foreach (InputDispatcher dispatcher in AllDispatchers())
                HalvoEngine.Object.DestroyImmediate(dispatcher);
        }

        static InputDispatcher[] AllDispatchers()
        {
            return (InputDispatcher[])HalvoEngine.Object.FindObjectsOfType(typeof(InputDispatcher));
        }

        static Vector2 OnCircle(float degrees)
        {
            float r = degrees * 0.017453292F;
            return ChocolateKit.PixelOf(new Vector3(2F * Mathf.Cos(r), -1F + 2F * Mathf.Sin(r), 0F));
        }

        [Case]
        static void StirringFramesAllocateNothing()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            ChocolatePotBehavior pot = ChocolateKit.Pot("MeltPot", 1, new Vector3(0F, -1F, 1F));
            ChocolateSpoon spoon = ChocolateKit.Spoon(new Vector3(0F, -1F, 0.5F));
            for (int i = 0; i < 3; ++i)
                ChocolateKit.Melting("Melting" + i, new Vector3(-1F + i, -1F, 0.7F));
            ChocolateKit.SideCharacter("Side");
            ChocolateKit.MakeDirectors(new List<GameObject>(), new List<GameObject>());
            Stepper.Step(2);
            DropDispatchers();
            Stepper.Step(1);
            pot.Fill();
            // Slow melting, so a thousand counted frames stay short of melted.
            spoon.meltSpeed = 0.01F;
            spoon.EnableCollider();
            spoon.OnPressBegan(null);
            float angle = 0F;
            Stepper.Touch(0, TouchPhase.Began, OnCircle(angle));
            Stepper.Step(1);
            for (int i = 0; i < 10; ++i)
            {
                angle += 3F;
                Stepper.Touch(0, TouchPhase.Moved, OnCircle(angle));
                Stepper.Step(1);
            }
            float progress = spoon.progress;
            long stirring = AllocatedOver(1000, () =>
            {
                angle += 3F;
                Stepper.Touch(0, TouchPhase.Moved, OnCircle(angle));
                Stepper.Step(1);
            });
            Check.That(spoon.progress > progress && !spoon.melted, "stirring counted: " + spoon.progress);
            Check.Equal(0L, stirring, "bytes over 1,000 stirring frames");
            Stepper.Touch(0, TouchPhase.Ended, OnCircle(angle));
            Stepper.Step(1);
            ChocolateKit.Clear();
        }

        [Case]
        static void SkewerDragFramesAllocateNothing()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            ChocolateSkewer skewer = ChocolateKit.Skewer("Skewer", null, new Vector3(0F, 0F, 0F));
            ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -20F, 1F));
            ChocolateKit.SideCharacter("Side");
            ChocolateKit.MakeDirectors(new List<GameObject>(), new List<GameObject>());
            Stepper.Step(2);
            DropDispatchers();
            skewer.pickedUp = true;
            skewer.full = true;
            skewer.collider.enabled = true;
            Stepper.Touch(0, TouchPhase.Began, ChocolateKit.PixelOf(Vector3.zero));
            Stepper.Step(1);
            skewer.OnPressBegan(null);
            int step = 0;
            Vector3 start = skewer.transform.position;
            Action frame = () =>
            {
                step = (step + 1) % 64;
                float x = 2F * Mathf.Sin(step * 0.09817477F);
                Stepper.Touch(0, TouchPhase.Moved, ChocolateKit.PixelOf(new Vector3(x, 0F, 0F)));
                Stepper.Step(1);
            };
            for (int i = 0; i < 10; ++i)
                frame();
            long dragging = AllocatedOver(1000, frame);
            Check.That(skewer.dragging && skewer.transform.position != start, "dragged");
            Check.Equal(0L, dragging, "bytes over 1,000 skewer drag frames");
            Stepper.Touch(0, TouchPhase.Ended, ChocolateKit.PixelOf(Vector3.zero));
            Stepper.Step(1);
            ChocolateKit.Clear();
        }
    }
}
