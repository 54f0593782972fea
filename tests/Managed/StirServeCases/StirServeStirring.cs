using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.StirServe
{
    // The stirring phase: the tool's drag into the zone, its circling and the pot's stages, the release.
    public static class StirServeStirring
    {
        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Check.Near(expected.x, actual.x, 1e-3, what + ", x");
            Check.Near(expected.y, actual.y, 1e-3, what + ", y");
        }

        [Case]
        static void TheToolDragsOnlyAfterItsFirstPressAndBindsOnTheFrameItsTipWasIn()
        {
            StirServeKit.Clear();
            var f = new StirFixture();
            Stepper.Step(1);
            FloorKit.TakeLog();
            Vector3 home = f.tool.transform.position;

            // Held elsewhere before any press: nothing moves.
            StirServeKit.Drag(new Vector3(-2F, 3F, 0F), new Vector3(-1F, 2F, 0F), new Vector3(0F, -1F, 0F));
            Near(home, f.tool.transform.position, "still in the hand");
            Check.That(f.tool.transform.parent == f.character.transform && !f.stirring.grabbed, "not taken");

            // The press hands the tool over, turned; any held frame after it makes the tool jump to the pointer.
            SceneFinger.Down(KitchenKit.Pixel(home));
            Check.That(f.stirring.grabbed && f.stirring.detached, "taken");
            Check.That(f.tool.transform.parent == null, "now the character's parent's");
            Check.That(f.character.idleHeld, "the character reacted and holds its idle");
            Check.Near(90.0, f.tool.transform.eulerAngles.z, 1e-3, "turned by -270");
            Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 1), "the character's reaction sound");
            float z = f.tool.transform.position.z;
            SceneFinger.Up(KitchenKit.Pixel(home));
            Vector3 elsewhere = new Vector3(-2.5F, 2F, 0F);
            SceneFinger.Down(KitchenKit.Pixel(elsewhere));
            Near(elsewhere, f.tool.transform.position, "a press anywhere drags it");
            Check.Equal(z, f.tool.transform.position.z, "its own z");
            SceneFinger.Up(KitchenKit.Pixel(elsewhere));
            SceneFinger.Down(KitchenKit.Pixel(f.tool.transform.position));
            Check.Equal(0, StirServeKit.Sounds(FloorKit.TakeLog(), 1), "a second press does not hand it over again");
            Check.Near(90.0, f.tool.transform.eulerAngles.z, 1e-3, "nor turn it again");

            // The frame that puts the tip in the zone still drags; the next tests that tip and binds, moving once more.
            Vector3 first = f.PointerForTip(StirFixture.ZoneAt);
            SceneFinger.Move(KitchenKit.Pixel(first));
            Near(first, f.tool.transform.position, "dragged so the tip is in");
            Check.Equal(0, f.stirring.state, "still dragging: the test saw the tip before the move");
            Vector3 second = first + new Vector3(0.4F, 0.3F, 0F);
            SceneFinger.Move(KitchenKit.Pixel(second));
            Near(second, f.tool.transform.position, "the binding frame still moves it");
            Check.Equal(1, f.stirring.state, "stirring");
            Check.Equal(1, f.stirring.frame, "the tool's sprite shows frame 1");
            Check.Equal(1, f.tool.GetComponent<CompositeSpriteControl>().animations[0].CurrentFrame, "on its sprite");
            SceneFinger.Up(KitchenKit.Pixel(second));
            FloorKit.Clear();
        }

        [Case]
        static void ThreeTimes51HeldFramesBringTheThirdStageAndTheToolLeavesTwoSecondsLater()
        {
            StirServeKit.Clear();
            var f = new StirFixture();
            Stepper.Step(1);
            f.IntoZone();
            Check.Equal(1, f.stirring.state, "bound to the pot");
            FloorKit.TakeLog();
            var stages = new List<int>();
            var frames = new List<int>();
            Vector3 c = StirFixture.PotAt;
            for (int held = 1; held <= 153; ++held)
            {
                SceneFinger.Move(KitchenKit.Pixel(StirFixture.Round(held * 7F)));
                stages.Add(f.contents.stage);
                frames.Add(f.stirring.frame);
                if (held == 1)
                {
                    Check.That(StirServeKit.sound.IsPlaying(), "the stirring sound plays while held");
                    // The tool runs on a circle of 3 round a point 2 above the pot, just in front of it.
                    float r = f.stirring.angle * 0.017453292F;
                    Vector3 expected = new Vector3(c.x + 3F * Mathf.Cos(r) + f.stirring.halfWidthOffset, c.y + 3F * Mathf.Sin(r) + 2F,
                                                   c.z - 0.1F);
                    Near(expected, f.tool.transform.localPosition, "on the circle");
                    Check.Near(c.z - 0.1F, f.tool.transform.localPosition.z, 1e-5, "in front of the pot");
                    Check.Near(f.stirring.angle % 360F, f.pot.transform.eulerAngles.z, 1e-3, "the pot turns with the angle");
                }
                if (held == 50 || held == 51 || held == 152)
                    Check.Equal(held / 51, f.contents.stage, "stage after " + held + " held frames");
            }
            Check.Equal(3, f.contents.stage, "the third stage after 153 held frames");
            Check.That(f.contents.done, "done");
            Check.Equal("0,1,2,3", KitchenKit.Runs(stages), "one stage at a time");
            Check.Equal("1,2,3,4", KitchenKit.Runs(frames), "the tool's frames 1 to 4");
            Check.Equal(2, f.stirring.state, "finished");
            string log = FloorKit.TakeLog();
            // The burst's sound and the done sound: two requests of 15.
            Check.Equal(2, StirServeKit.Sounds(log, 15), "the burst and the done sound");
            Check.That(!StirServeKit.sound.IsPlaying(), "the stirring sound stopped");
            Check.Equal(153, FloorKit.Count(log, GameNamesStirServe.Logs.StirAngle), "a stirring line every frame");
            Check.Equal(1, FloorKit.Count(log, GameNamesStirServe.Logs.ContentsDone), "the contents' line once");
            Check.That(!f.contents.IsToolGone(), "the tool waits");
            SceneFinger.Up(KitchenKit.Pixel(StirFixture.Round(0F)));
            Stepper.Step(124);
            Check.That(f.tool != null, "still there before 2 s");
            Stepper.Step(4);
            Check.That(f.tool == null, "gone 2 s after the contents were done");
            Check.That(f.contents.IsToolGone(), "which the contents tell");
            Check.Equal(3, f.contents.stage, "no stage past the third");
            f.contents.Advance();
            Check.Equal(3, f.contents.stage, "a further advance changes nothing");
            FloorKit.Clear();
        }

        [Case]
        static void ALetGoStopsTheSoundAndThePotDriftsAwayFromZero()
        {
            StirServeKit.Clear();
            var f = new StirFixture();
            Stepper.Step(1);
            f.IntoZone();
            Vector3 last = StirFixture.Round(200F);
            for (int held = 0; held < 10; ++held)
                SceneFinger.Move(KitchenKit.Pixel(StirFixture.Round(160F + held * 4F)));
            SceneFinger.Move(KitchenKit.Pixel(last));
            Vector3 placed = f.tool.transform.position;
            float angle = f.stirring.angle;
            Check.That(angle > 90F && angle < 450F, "an angle from a held pointer lies in 90 to 450");
            int turns = f.stirring.turnFrames;
            SceneFinger.Up(KitchenKit.Pixel(last));
            Check.That(!StirServeKit.sound.IsPlaying(), "let go, the stirring sound stops");
            Check.Near(angle + 0.2F, f.stirring.angle, 1e-3, "turning on by 0.2");
            Stepper.Step(10);
            Check.Near(angle + 2.2F, f.stirring.angle, 1e-3, "0.2 a frame");
            Check.Near(f.stirring.angle % 360F, f.pot.transform.eulerAngles.z, 1e-2, "the pot follows");
            Near(placed, f.tool.transform.position, "the tool stays where it was last put");
            Check.Equal(turns, f.stirring.turnFrames, "released frames do not count");
            Check.Equal(Vector3.zero, f.stirring.pointer, "no pointer");
            // Set negative, the drift goes the other way.
            f.stirring.angle = -5F;
            Stepper.Step(2);
            Check.Near(-5.4F, f.stirring.angle, 1e-4, "away from zero below it");
            FloorKit.Clear();
        }

        [Case]
        static void TheAngleBetweenTwoDirectionsRunsCounterClockwise()
        {
            StirServeKit.Clear();
            var f = new StirFixture();
            var table = new[] {
                new { to = new Vector2(1F, 0F), degrees = 270.0 },
                new { to = new Vector2(-1F, 0F), degrees = 90.0 },
                new { to = new Vector2(0F, -1F), degrees = 180.0 },
                new { to = new Vector2(0F, 5F), degrees = 0.0 },
                new { to = new Vector2(-1F, 1F), degrees = 45.0 },
                new { to = new Vector2(1F, -1F), degrees = 225.0 },
            };
            foreach (var row in table)
                Check.Near(row.degrees, f.stirring.AngleBetween(new Vector2(0F, 1F), row.to), 1e-3, "to " + row.to);
            FloorKit.Clear();
        }
    }
}
