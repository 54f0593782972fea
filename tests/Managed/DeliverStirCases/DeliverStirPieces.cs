using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.DeliverStir
{
    // The pot's floating and drifting pieces and the decorations that pop out when pressed.
    public static class DeliverStirPieces
    {
        // Half the area's side: the pieces' parents sit at its centre in x and y.
        const float Half = 4F;

        [Case]
        static void AFloatingPieceLeavingItsBoundsGoesBackToItsParentsOriginAndStops()
        {
            var table = new[] {
                new { name = "right", speed = new Vector2(0.5F, 0F), start = new Vector3(Half - 2.05F, 0F, 0F) },
                new { name = "left", speed = new Vector2(-0.5F, 0.1F), start = new Vector3(-Half + 2.05F, 0F, 0F) },
                new { name = "up", speed = new Vector2(0.1F, 0.5F), start = new Vector3(0F, Half - 2.05F, 0F) },
                new { name = "down", speed = new Vector2(0F, -0.5F), start = new Vector3(0F, -Half + 2.05F, 0F) },
            };
            foreach (var row in table)
            {
                DeliverStirKit.Clear();
                new DeliverStirKit.Pot();
                FloatingPiece piece = DeliverStirKit.Floating(0, row.start);
                Stepper.Step(1);
                Check.That(!piece.active, "resting at start, " + row.name);
                Check.Near(8F, piece.bounds.size.x, 1e-4, "the area's renderer bounds");
                piece.speedX = row.speed.x;
                piece.speedY = row.speed.y;
                piece.Activate();
                Vector3 jumped = piece.transform.localPosition;
                Check.Near(row.start.x + row.speed.x * 4F, jumped.x, 1e-4, "the start jumps by four speeds, " + row.name);
                Check.Near(row.start.y + row.speed.y * 4F, jumped.y, 1e-4, "in y too, " + row.name);
                Stepper.Step(1);
                Vector3 stepped = piece.transform.localPosition;
                Check.Near(jumped.x + row.speed.x * 0.007F, stepped.x, 1e-5, "a frame's step, " + row.name);
                Check.Near(jumped.y + row.speed.y * 0.007F, stepped.y, 1e-5, "in y, " + row.name);
                int frames = 0;
                while (piece.active && frames < 100)
                {
                    Stepper.Step(1);
                    ++frames;
                }
                Check.That(!piece.active, "stopped after leaving, " + row.name);
                Check.Near(0.05F / (0.5F * 0.007F), frames, 2, "once it is outside, " + row.name);
                Check.Equal(new Vector3(0F, 0F, row.start.z), piece.transform.localPosition, "back at the parent's origin, " + row.name);
                Check.That(piece.speedX != row.speed.x && piece.speedY != row.speed.y, "new speeds, " + row.name);
                Stepper.Step(10);
                Check.Equal(new Vector3(0F, 0F, row.start.z), piece.transform.localPosition, "resting there, " + row.name);
                FloorKit.Clear();
            }
        }

        [Case]
        static void PieceSpeedsAreDrawnInTheirRanges()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            FloatingPiece floating = DeliverStirKit.Floating(0, Vector3.zero);
            DriftingPiece drifting = DeliverStirKit.Drifting(0, 0F);
            Stepper.Step(1);
            Random.seed = 129;
            int negative = 0;
            const int Draws = 20000;
            bool inRange = true;
            for (int i = 0; i < Draws; ++i)
            {
                float s = floating.RandomSpeed();
                if (s < 0F)
                    ++negative;
                inRange &= Mathf.Abs(s) >= 0.11F && Mathf.Abs(s) <= 0.8F;
                float d = drifting.RandomSpeed();
                inRange &= d >= -0.8F && d <= -0.6F;
            }
            Check.That(inRange, "every speed in its range");
            Check.Near(0.6, negative / (double)Draws, 0.015, "a floating speed is negative six times in ten");
            FloorKit.Clear();
        }

        [Case]
        static void ADriftingPieceMovesAlongItsTurnedParentAndTurnsItAgainOnLeaving()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            DriftingPiece piece = DeliverStirKit.Drifting(0, 0.25F);
            Transform parent = piece.transform.parent;
            Stepper.Step(1);
            float turned = parent.eulerAngles.z;
            Check.That(turned >= 0.999F && turned <= 358.001F && Mathf.Abs(turned - Mathf.RoundToInt(turned)) < 0.01F,
                       "the parent turned by a whole angle from 1 to 358: " + turned);
            Check.That(!piece.active, "resting");
            CompositeSpriteControl sprite = piece.GetComponent<CompositeSpriteControl>();
            float speedY = piece.speedY;
            Check.That(speedY <= -0.6F && speedY >= -0.8F, "a negative speed");
            piece.Activate();
            Check.Near(0.25F * 4F, piece.transform.localPosition.x, 1e-4, "the start moves x by four speeds");
            Check.Near(speedY * 4F, piece.transform.localPosition.y, 1e-4, "and y");
            Check.That(sprite.Animating && sprite.CurrentAnimIndex == 0, "its animation plays");
            Vector3 before = piece.transform.position;
            Stepper.Step(1);
            Vector3 moved = piece.transform.position - before;
            Check.Near(Mathf.Abs(speedY) * 0.03F, moved.magnitude, 1e-4, "a frame's step");
            Vector3 along = parent.TransformDirection(new Vector3(0F, 1F, 0F)) * (speedY * 0.03F);
            Check.Near(0F, (moved - along).magnitude, 1e-4, "along the parent's y axis");
            int frames = 0;
            while (piece.active && frames < 1000)
            {
                Stepper.Step(1);
                ++frames;
            }
            Check.That(!piece.active, "stopped after leaving");
            Check.Equal(new Vector3(0F, 0F, -0.1F), piece.transform.localPosition, "back at the parent's origin");
            float again = parent.eulerAngles.z;
            Check.That(Mathf.Abs(again - turned) > 0.5F && Mathf.Abs(again - Mathf.RoundToInt(again)) < 0.01F, "the parent turned again by a whole angle");
            Check.That(piece.speedY <= -0.6F && piece.speedY >= -0.8F, "a new negative speed");
            FloorKit.Clear();
        }

        static PopOutDecoration Decoration(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Pressable(name, at, new Vector2(0.8F, 0.8F));
            CompositeSpriteControl sprite = KitchenKit.Sprite(holder, 2, AnimationEndAction.KeepLastFrame);
            sprite.Hide(true);
            return holder.AddComponent<PopOutDecoration>();
        }

        [Case]
        static void APressPopsADecorationOutAndBackAndTheSpecialOnePlaysItsSecondLook()
        {
            var table = new[] {
                new { name = GameNamesDeliverStir.Objects.SpecialDecoration, look = 1 },
                new { name = GameNamesDeliverStir.Objects.DecorationPrefix + 1, look = 0 },
            };
            foreach (var row in table)
            {
                DeliverStirKit.Clear();
                Vector3 target = new Vector3(0F, 3F, 0F);
                KitchenKit.Make(GameNamesDeliverStir.Objects.PopTarget, target);
                Vector3 home = new Vector3(-2F, -2F, -0.5F);
                PopOutDecoration decoration = Decoration(row.name, home);
                Stepper.Step(1);
                Check.Equal(target, decoration.popTarget, "the pop target's place, " + row.name);
                CompositeSpriteControl sprite = decoration.GetComponent<CompositeSpriteControl>();
                SceneFinger.Down(KitchenKit.Pixel(home));
                Check.That(decoration.busy, "busy, " + row.name);
                Check.That(!sprite.IsHidden(), "shown, " + row.name);
                Vector3 first = decoration.transform.position;
                Check.That(Vector3.Distance(first, target) < 0.2F, "out at the pop target, " + row.name);
                SceneFinger.Up(KitchenKit.Pixel(home));
                // A press on its way back does not start it again: its home stays where it was.
                SceneFinger.Down(KitchenKit.Pixel(decoration.transform.position));
                SceneFinger.Up(KitchenKit.Pixel(decoration.transform.position));
                Stepper.Step(9);
                // 0.4 s linear: 13 frames in, about half way.
                Vector3 half = decoration.transform.position;
                Check.Near(0.5F, Vector3.Distance(half, home) / Vector3.Distance(target, home), 0.08, "half way back, " + row.name);
                Check.That(decoration.busy, "still busy, " + row.name);
                Stepper.Step(20);
                Check.That(!decoration.busy, "back, " + row.name);
                Check.Near(0F, Vector3.Distance(home, decoration.transform.position), 1e-4, "at home, " + row.name);
                Check.Equal(row.look, sprite.CurrentAnimIndex, "its look, " + row.name);
                Check.That(sprite.Animating, "playing, " + row.name);
                // Pressed again once back, it pops out again.
                SceneFinger.Down(KitchenKit.Pixel(home));
                Check.That(decoration.busy && Vector3.Distance(decoration.transform.position, target) < 0.2F, "out again, " + row.name);
                SceneFinger.Up(KitchenKit.Pixel(home));
                Stepper.Step(30);
                Check.Near(0F, Vector3.Distance(home, decoration.transform.position), 1e-4, "home again, " + row.name);
                FloorKit.Clear();
            }
        }
    }
}
