using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class ScreenSticks
    {
        static readonly Rect Left = new Rect(100F, 100F, 100F, 100F);
        static readonly Rect Right = new Rect(500F, 100F, 100F, 100F);

        [Case]
        static void ADragGivesTheStickValueThroughTheDeadZone()
        {
            ScreenStick stick = Fingers.MakeStick("Drag stick", Left);
            stick.deadZone = new Vector2(0.2F, 0.2F);
            stick.rescaleOutsideDeadZone = true;
            Check.Equal(new Vector2(150F, 150F), stick.homeCenter, "centre");
            Check.Equal(new Vector2(50F, 50F), stick.limits.min, "lower limit");
            Fingers.Down(0, new Vector2(150F, 150F));
            Check.That(stick.IsHeld(), "latched");
            Check.Equal(1, stick.tapCount, "one tap");
            // Raw 0.6 reads 0.5, raw 0.1 reads 0, raw -1 reads -1.
            Fingers.Move(0, new Vector2(180F, 150F));
            Check.Near(0.5, stick.position.x, 1e-5, "raw 0.6");
            Check.Equal(0F, stick.position.y, "no y");
            Fingers.Move(0, new Vector2(155F, 150F));
            Check.Equal(0F, stick.position.x, "raw 0.1");
            Fingers.Move(0, new Vector2(150F, 20F));
            Check.Near(-1.0, stick.position.y, 1e-5, "clamped to the limit");
            stick.rescaleOutsideDeadZone = false;
            Fingers.Move(0, new Vector2(180F, 150F));
            Check.Near(0.6, stick.position.x, 1e-5, "raw 0.6 without rescaling");
            Fingers.Up(0, new Vector2(180F, 150F));
            Check.That(!stick.IsHeld(), "released");
            Check.Equal(Left, stick.stickTexture.pixelInset, "back home");
            Check.Equal(0F, stick.position.x, "no value");
            Object.DestroyImmediate(stick.gameObject);
        }

        [Case]
        static void TapsCountWithinTheWindow()
        {
            ScreenStick stick = Fingers.MakeStick("Tap stick", Left);
            Vector2 at = new Vector2(150F, 150F);
            Fingers.Down(0, at);
            Fingers.Up(0, at);
            Fingers.Down(0, at);
            Check.Equal(2, stick.tapCount, "a double tap");
            Fingers.Hold(0, at, 24);
            Check.Equal(1, stick.tapCount, "the window ran out: the touch's own count is left");
            Fingers.Up(0, at);
            Object.DestroyImmediate(stick.gameObject);
        }

        // One finger drives one stick; sticks made or destroyed later are listed again.
        [Case]
        static void AFingerSlidingOntoAnotherStickMovesOver()
        {
            ScreenStick first = Fingers.MakeStick("First stick", Left);
            Fingers.Down(0, new Vector2(150F, 150F));
            Fingers.Up(0, new Vector2(150F, 150F));
            // Made after the first listing.
            ScreenStick second = Fingers.MakeStick("Second stick", Right);
            ScreenStick doomed = Fingers.MakeStick("Doomed stick", new Rect(300F, 500F, 50F, 50F));
            Stepper.TakeLog();
            Fingers.Down(1, new Vector2(150F, 150F));
            Object.Destroy(doomed.gameObject);
            Fingers.Move(1, new Vector2(180F, 160F));
            Check.That(first.IsHeld(), "the first holds the finger");
            Fingers.Move(1, new Vector2(550F, 150F));
            Check.That(second.IsHeld(), "the second latched");
            Check.That(!first.IsHeld(), "the first let go in the same frame");
            Check.Equal(Left, first.stickTexture.pixelInset, "and went home");
            Fingers.Move(1, new Vector2(560F, 150F));
            Check.Near(0.2, second.position.x, 1e-5, "the second follows");
            Fingers.Up(1, new Vector2(560F, 150F));
            int errors = 0;
            foreach (SteppedLogEntry entry in Stepper.TakeLog())
            {
                if (entry.type == LogType.Exception || entry.type == LogType.Error)
                    ++errors;
            }
            Check.Equal(0, errors, "no stick called a destroyed one");
            first.HideStick();
            Check.That(!first.gameObject.activeSelf, "hidden");
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);
        }

        // Two fingers in the same frames, one on each stick: each stick follows its own and ignores the other's;
        // the picture's hit test takes its lower and left edges and leaves its upper and right ones.
        [Case]
        static void TwoFingersDriveTwoSticksInTheSameFrame()
        {
            ScreenStick left = Fingers.MakeStick("Left of two", Left);
            ScreenStick right = Fingers.MakeStick("Right of two", Right);
            Stepper.Touch(0, TouchPhase.Began, new Vector2(150F, 150F));
            Stepper.Touch(1, TouchPhase.Began, new Vector2(550F, 150F));
            Stepper.Step(1);
            Check.That(left.IsHeld() && right.IsHeld(), "both latched");
            Check.That(left.fingerId != right.fingerId, "each its own finger");
            Stepper.Touch(0, TouchPhase.Moved, new Vector2(180F, 150F));
            Stepper.Touch(1, TouchPhase.Moved, new Vector2(520F, 130F));
            Stepper.Step(1);
            Check.Near(0.6, left.position.x, 1e-5, "left x");
            Check.Equal(0F, left.position.y, "left y");
            Check.Near(-0.6, right.position.x, 1e-5, "right x");
            Check.Near(-0.4, right.position.y, 1e-5, "right y");
            Stepper.Touch(0, TouchPhase.Ended, new Vector2(180F, 150F));
            Stepper.Touch(1, TouchPhase.Ended, new Vector2(520F, 130F));
            Stepper.Step(1);
            Check.That(!left.IsHeld() && !right.IsHeld(), "both let go");

            Stepper.Touch(2, TouchPhase.Began, new Vector2(200F, 150F));
            Stepper.Touch(3, TouchPhase.Began, new Vector2(500F, 100F));
            Stepper.Touch(4, TouchPhase.Began, new Vector2(150F, 200F));
            Stepper.Step(1);
            Check.That(!left.IsHeld(), "the right and upper edges are off the picture");
            Check.That(right.IsHeld(), "the lower left corner is on it");
            Stepper.Touch(2, TouchPhase.Ended, new Vector2(200F, 150F));
            Stepper.Touch(3, TouchPhase.Ended, new Vector2(500F, 100F));
            Stepper.Touch(4, TouchPhase.Ended, new Vector2(150F, 200F));
            Stepper.Step(1);
            Object.DestroyImmediate(left.gameObject);
            Object.DestroyImmediate(right.gameObject);
        }

        [Case]
        static void ATouchPadMeasuresFromWhereTheFingerCameDown()
        {
            ScreenStick pad = Fingers.MakeStick("Pad", new Rect(0F, 0F, 400F, 200F), true);
            Fingers.Down(0, new Vector2(100F, 100F));
            Check.Near(0.15, pad.stickTexture.color.a, 1e-6, "held colour");
            Check.Equal(new Vector2(100F, 100F), pad.fingerDownPosition, "down position");
            Fingers.Move(0, new Vector2(150F, 50F));
            Check.Near(0.25, pad.position.x, 1e-6, "x over half the width");
            Check.Near(-0.5, pad.position.y, 1e-6, "y over half the height");
            Fingers.Move(0, new Vector2(390F, 100F));
            Check.Near(1.0, pad.position.x, 1e-6, "clamped");
            Fingers.Up(0, new Vector2(390F, 100F));
            Check.Near(0.025, pad.stickTexture.color.a, 1e-6, "resting colour");
            Check.Equal(0F, pad.position.x, "reset");
            Object.DestroyImmediate(pad.gameObject);
        }
    }
}
