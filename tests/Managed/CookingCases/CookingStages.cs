using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The station's stages on the held start button: thresholds from the one start of stage 1, pauses that
    // move it, the pending pause of the early stages and the sound around a pause.
    public static class CookingStages
    {
        // Until the stage changes (at most the seconds), the finger held on the button; answers the time past
        // the stage start at the change, or -1.
        static float HoldUntilStageLeaves(CookingFixture f, int stage, float seconds)
        {
            Vector2 at = CookingKit.PixelOf(CookingFixture.ButtonAt);
            for (int i = 0; i < seconds / Stepper.step + 2; ++i)
            {
                CookingKit.Hold(at);
                if (f.station.stage != stage)
                    return Time.time - f.station.stageStartTime;
            }
            return -1F;
        }

        [Case]
        static void ThresholdsCountFromTheOneStartAndPausesMoveIt()
        {
            CookingKit.Clear(117);
            CookingFixture f = CookingFixture.Standard();
            f.ToTheButton();
            Check.Equal(6, f.director.step, "the director waits for the start");
            Check.That(f.button.collider.enabled, "the button is live");
            f.StartCooking();
            Check.Equal(TimedItemController.FirstWait, f.station.stage, "stage 1 passes in one frame");
            Check.That(f.station.started, "started");
            Check.Equal(1, f.station.kind, "the kind copied from the first piece");
            float start = f.station.stageStartTime;
            var thresholds = new[] {
                new { from = TimedItemController.FirstWait, at = TimedItemController.FirstThreshold },
                new { from = TimedItemController.SecondWait, at = TimedItemController.SecondThreshold },
                new { from = TimedItemController.ThirdWait, at = TimedItemController.ThirdThreshold },
            };
            foreach (var row in thresholds)
            {
                float passed = HoldUntilStageLeaves(f, row.from, 8F);
                Check.That(passed > row.at && passed <= row.at + Stepper.step + 1e-4F,
                           "stage " + row.from + " ends on the first frame past " + row.at + " s, at " + passed);
                Check.Equal(start, f.station.stageStartTime, "the start stays where stage 1 put it");
            }
            Check.Equal(TimedItemController.FourthWait, f.station.stage, "stage 5");
            Check.That(f.spawner.spawning, "spawning in stage 5");

            // A second in stage 5 released: paused for 2 s, then pressed again: 7 s come after the rest only.
            CookingKit.HoldFor(CookingKit.PixelOf(CookingFixture.ButtonAt), 1F);
            f.ReleaseButton();
            Check.Equal(TimedItemController.Paused, f.station.stage, "the release pauses");
            Check.Equal(TimedItemController.FourthWait, f.station.stageBeforePause, "the stage to go back to");
            Check.That(!f.spawner.spawning, "no spawning while paused");
            float left = TimedItemController.FourthThreshold - (f.station.pauseTime - start);
            CookingKit.RunFor(2F);
            Check.Equal(TimedItemController.Paused, f.station.stage, "still paused past every threshold");
            f.PressButton();
            float resumed = Time.time;
            Check.Equal(TimedItemController.FourthWait, f.station.stage, "the press resumes stage 5");
            Check.That(f.spawner.spawning && !f.station.pauseRequested, "spawning again, nothing pending");
            Check.Near(start + (resumed - f.station.pauseTime), f.station.stageStartTime, 1e-4,
                       "the start moved by the paused time");
            float passedAtEnd = HoldUntilStageLeaves(f, TimedItemController.FourthWait, 8F);
            float after = Time.time - resumed;
            Check.That(passedAtEnd > TimedItemController.FourthThreshold, "the fourth threshold on the moved start");
            Check.That(after > left - Stepper.step - 1e-4F && after <= left + 2F * Stepper.step + 1e-4F,
                       "the rest of the time only: " + after + " s for " + left + " s left");
            Check.Equal(TimedItemController.Done, f.station.stage, "done");
            Check.That(f.station.finished && !f.station.started, "finished, no longer started");
            Check.That(!f.spawner.spawning, "spawning off at the end");
            CookingKit.Clear(117);
        }

        // A release in stages 1 to 3 pauses nothing at once; the pause takes effect as stage 4 begins, unless a
        // press comes first.
        [Case]
        static void AnEarlyReleaseLeavesAPausePending()
        {
            foreach (bool pressAgain in new[] { false, true })
            {
                string label = pressAgain ? "pressed again in stage 3: " : "released in stage 2: ";
                CookingKit.Clear(118);
                CookingFixture f = CookingFixture.Standard();
                f.ToTheButton();
                f.StartCooking();
                CookingKit.HoldFor(CookingKit.PixelOf(CookingFixture.ButtonAt), 0.5F);
                f.ReleaseButton();
                Check.Equal(TimedItemController.FirstWait, f.station.stage, label + "stage 2 goes on");
                Check.That(f.station.pauseRequested, label + "a pause pending");
                var seen = new List<int>();
                bool held = false;
                for (int i = 0; i < 3.2F / Stepper.step; ++i)
                {
                    if (pressAgain && !held && f.station.stage == TimedItemController.SecondWait)
                    {
                        f.PressButton();
                        held = true;
                    }
                    else if (held)
                    {
                        f.HoldButton();
                    }
                    else
                    {
                        Stepper.Step(1);
                    }
                    if (seen.Count == 0 || seen[seen.Count - 1] != f.station.stage)
                        seen.Add(f.station.stage);
                }
                string order = string.Join(",", seen.ConvertAll(s => s.ToString()).ToArray());
                Check.Equal(pressAgain ? "2,3,4" : "2,3,7", order, label + "the stages seen after the frames");
                Check.Equal(!pressAgain, f.station.pauseRequested, label + "pending after");
                if (!pressAgain)
                    Check.Equal(TimedItemController.ThirdWait, f.station.stageBeforePause, label + "paused from stage 4");
            }
            CookingKit.Clear(118);
        }

        // A pending pause applied in stage 4 in the frame 5 s have passed: the stage still goes to 5, and the
        // pause applies again in stage 5's step. In either stage the pause stops the sound and the timing
        // check after it starts sound 34 once; paused, nothing restarts it.
        [Case]
        static void APauseInsideAStageStep()
        {
            CookingKit.Clear(119);
            CookingFixture f = CookingFixture.Standard();
            f.ToTheButton();
            f.StartCooking();
            for (int i = 0; i < 4F / Stepper.step && f.station.stage != TimedItemController.ThirdWait; ++i)
                CookingKit.Hold(CookingKit.PixelOf(CookingFixture.ButtonAt));
            Check.Equal(TimedItemController.ThirdWait, f.station.stage, "held into stage 4");
            f.ReleaseButton();
            Check.Equal(TimedItemController.Paused, f.station.stage, "paused in stage 4");
            f.PressButton();
            Check.Equal(TimedItemController.ThirdWait, f.station.stage, "resumed");

            var cases = new[] {
                                // Past 5 s the pause applies in both steps, each followed by its timing check.
                new { stage = TimedItemController.ThirdWait, passed = 5.05F, before = TimedItemController.FourthWait, shown = 2, sounds = 2 },
                new { stage = TimedItemController.ThirdWait, passed = 4.5F, before = TimedItemController.ThirdWait, shown = 1, sounds = 1 },
                new { stage = TimedItemController.FourthWait, passed = 6.0F, before = TimedItemController.FourthWait, shown = 2, sounds = 1 },
            };
            foreach (var row in cases)
            {
                string label = "pending in stage " + row.stage + " at " + row.passed + " s: ";
                f.station.stage = row.stage;
                f.station.stageStartTime = Time.time + Stepper.step - row.passed;
                if (row.stage == TimedItemController.FourthWait)
                    f.display.ShowStage(2, f.station.kind);
                else
                    f.display.ShowStage(1, f.station.kind);
                f.station.pauseRequested = true;
                CookingKit.TakeLog();
                Stepper.Step(1);
                string log = CookingKit.TakeLog();
                Check.Equal(TimedItemController.Paused, f.station.stage, label + "paused at the end of the pass");
                Check.Equal(row.before, f.station.stageBeforePause, label + "the stage to go back to");
                SpriteControl shown = f.display.stageSprites[f.station.kind];
                Check.Equal(row.shown, shown.CurrentAnimation.index, label + "the stage picture shown");
                Check.That(!f.spawner.spawning, label + "no spawning");
                // Without clips the sound player names every request: sound 34 once after the stop.
                Check.Equal(row.sounds, CookingKit.Requests(log, "Sound34"), label + "sound 34 once after each stop");
                CookingKit.RunFor(0.5F);
                Check.Equal(0, CookingKit.Requests(CookingKit.TakeLog(), "Sound34"), label + "never again while paused");
                f.station.Resume();
            }
            CookingKit.Clear(119);
        }

        // With a clip the pause stops the playing sound before the timing check starts it again.
        [Case]
        static void APauseStopsTheCookingSound()
        {
            CookingKit.Clear(120);
            CookingFixture f = CookingFixture.Standard(CookingKit.Clip("Sound34", 0.25F));
            f.ToTheButton();
            f.StartCooking();
            for (int i = 0; i < 4F / Stepper.step && f.station.stage != TimedItemController.ThirdWait; ++i)
                CookingKit.Hold(CookingKit.PixelOf(CookingFixture.ButtonAt));
            Check.Equal(TimedItemController.ThirdWait, f.station.stage, "held into stage 4");
            Stepper.Step(1);
            AudioSource effects = f.sound.audio;
            Check.That(effects.isPlaying && effects.clip != null && effects.clip.name == "Sound34", "cooking sound on in stage 4");
            f.station.RequestPause();
            Check.That(!effects.isPlaying, "a pause outside the stage step stops it");
            f.station.Resume();
            f.station.pauseRequested = true;
            Stepper.Step(1);
            Check.Equal(TimedItemController.Paused, f.station.stage, "paused in the step");
            Check.That(effects.isPlaying, "the timing check after it started it again");
            CookingKit.RunFor(0.5F);
            Check.That(!effects.isPlaying, "played to its end, not restarted while paused");
            CookingKit.Clear(120);
        }
    }
}
