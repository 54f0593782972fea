using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // The drag crank: its angle function, progress with the time held, the handle on its circle and the
    // release that ends a drag wherever it happens.
    public static class StepCranks
    {
        const float PerFrame = DragRotator.ProgressPerSecond / 64.0f;

        [Case]
        static void TheAngleIsCounterClockwiseFromTheFirstVector()
        {
            var rows = new[] {
                new { to = new Vector2(1.0f, 0.0f), degrees = 270.0f },
                new { to = new Vector2(-1.0f, 0.0f), degrees = 90.0f },
                new { to = new Vector2(0.0f, -1.0f), degrees = 180.0f },
                new { to = new Vector2(0.0f, 1.0f), degrees = 0.0f },
                new { to = new Vector2(0.0f, 7.0f), degrees = 0.0f },
                new { to = new Vector2(-3.0f, 3.0f), degrees = 45.0f },
            };
            foreach (var row in rows)
            {
                float angle = DragRotator.AngleBetween(new Vector2(0.0f, 1.0f), row.to);
                Check.That(Mathf.Abs(angle - row.degrees) < 1e-3f, "(0, 1) to " + row.to + ": " + angle);
                Check.That(Mathf.Abs(StepSceneController.AngleBetween(new Vector2(0.0f, 1.0f), row.to) - row.degrees) < 1e-3f,
                           "the step scene's own: " + row.to);
            }
        }

        [Case]
        static void TheCrankGrowsWithTheTimeHeldAndItsHandleFollowsTheFinger()
        {
            StepKit.ClearWithSounds(27);
            DragRotator crank = StepKit.Crank(Vector3.zero);
            Stepper.Step(1);
            GameObject pivot = GameObject.Find(GameNamesSteps.Shared.CrankPivot);
            Check.That(Mathf.Abs(crank.progress - 0.35f) < 1e-6f, "starts at 0.35");

            FloorKit.Down(KitchenKit.Pixel(crank.transform.position));
            Vector2 right = KitchenKit.Pixel(new Vector3(4.0f, 0.0f, 0.0f));
            FloorKit.Move(right);
            Check.That(Vector3.Distance(crank.transform.position, new Vector3(4.0f, 0.0f, -0.5f)) < 1e-3f,
                       "the handle jumps to the finger's direction: " + crank.transform.position);
            Check.That(Quaternion.Angle(pivot.transform.localRotation, Quaternion.Euler(0.0f, 0.0f, 0.0f)) < 0.01f, "the pivot turned");
            Transform followerA = GameObject.Find(GameNamesSteps.Shared.CrankFollowerA).transform;
            Transform followerB = GameObject.Find(GameNamesSteps.Shared.CrankFollowerB).transform;
            Check.That(Quaternion.Angle(followerA.localRotation, pivot.transform.localRotation) < 0.01f &&
                       Quaternion.Angle(followerB.localRotation, pivot.transform.localRotation) < 0.01f,
                       "the followers copy it");
            Check.That(crank.soundPlayer.IsPlaying(), "the crank sounds");

            // The finger stays still: the progress grows by the time held alone.
            float before = crank.progress;
            FloorKit.Hold(right);
            Check.That(Mathf.Abs(crank.progress - before - PerFrame) < 1e-6f, "one frame's growth with the finger still");
            int held = 0;
            while (!crank.done && held < 400)
            {
                FloorKit.Hold(right);
                ++held;
            }
            float turns = (crank.progress - 0.35f) / PerFrame;
            float seconds = turns / 64.0f;
            Check.That(crank.done && crank.IsDone(), "done");
            Check.That(crank.progress > 1.0f && crank.progress - PerFrame <= 1.0f, "done on the frame it passed 1: " + crank.progress);
            Check.That(seconds > 4.33f && seconds < 4.35f, "about 4.33 s held: " + seconds);
            Check.That(Mathf.Abs(pivot.renderer.material.GetFloat(GameNamesSteps.Properties.CrankProgress) - crank.progress) < 1e-6f,
                       "the pivot's material carries the progress");
            Check.That(!crank.soundPlayer.IsPlaying(), "silent once done");
            float final = crank.progress;
            FloorKit.Move(KitchenKit.Pixel(new Vector3(0.0f, -4.0f, 0.0f)));
            Check.Equal(final, crank.progress, "a done crank no longer turns");
            FloorKit.Up(right);
            StepKit.Done();
        }

        [Case]
        static void AReleaseAnywhereEndsTheDragAndAPressElsewhereDoesNotResumeIt()
        {
            StepKit.ClearWithSounds(27);
            DragRotator crank = StepKit.Crank(Vector3.zero);
            Stepper.Step(1);
            FloorKit.Down(KitchenKit.Pixel(crank.transform.position));
            Vector2 left = KitchenKit.Pixel(new Vector3(-4.0f, 0.0f, 0.0f));
            FloorKit.Move(left);
            FloorKit.Hold(left);
            Check.That(crank.dragging && crank.soundPlayer.IsPlaying(), "dragging");
            Vector2 far = KitchenKit.Pixel(new Vector3(3.0f, -4.0f, 0.0f));
            FloorKit.Up(far);
            Check.That(!crank.dragging, "released off the handle: the drag ended");
            Check.That(!crank.soundPlayer.IsPlaying(), "the sound stopped");
            float stopped = crank.progress;
            Vector3 handle = crank.transform.position;
            FloorKit.Down(far);
            FloorKit.Hold(KitchenKit.Pixel(new Vector3(0.0f, -4.0f, 0.0f)));
            Check.Equal(stopped, crank.progress, "a press off the handle turns nothing");
            Check.That(crank.transform.position == handle, "the handle stays");
            FloorKit.Up(far);
            FloorKit.Down(KitchenKit.Pixel(handle));
            FloorKit.Hold(KitchenKit.Pixel(handle));
            Check.That(crank.progress > stopped, "a new press on the handle goes on from where it stopped");
            FloorKit.Up(KitchenKit.Pixel(handle));
            StepKit.Done();
        }
    }
}
