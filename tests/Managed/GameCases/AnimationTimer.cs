using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class AnimationTimer
    {
        // A sprite that records the steps it was given.
        class Recorder : ITimedSprite
        {
            public string name;
            public List<string> journal;
            public List<float> steps = new List<float>();
            public bool leaveOnStep;

            public bool StepAnimation(float elapsed)
            {
                steps.Add(elapsed);
                if (journal != null)
                    journal.Add(name);
                if (leaveOnStep)
                    SpriteAnimationTimer.Unregister(this);
                return true;
            }

            public ITimedSprite PreviousTimed { get; set; }
            public ITimedSprite NextTimed { get; set; }
        }

        const float Step = Stepper.DefaultStep;

        [Case]
        static void TheListStepsNewestFirstAndSurvivesItsOwnChanges()
        {
            var journal = new List<string>();
            var a = new Recorder {name = "a", journal = journal};
            var b = new Recorder {name = "b", journal = journal, leaveOnStep = true};
            var c = new Recorder {name = "c", journal = journal};
            SpriteAnimationTimer.Register(a);
            SpriteAnimationTimer.Register(b);
            SpriteAnimationTimer.Register(c);
            Check.That(SpriteAnimationTimer.IsLoopRunning, "the loop runs");
            // A second start while it runs starts no second loop.
            SpriteAnimationTimer.Instance.StartLoop();
            Stepper.Step(3);
            journal.Clear();
            Stepper.Step(1);
            Check.Equal("c,a", string.Join(",", journal.ToArray()), "one step each, newest first; b left in its step");
            Check.Null(b.NextTimed, "b's links are cleared");
            SpriteAnimationTimer.Unregister(c);
            Check.That(SpriteAnimationTimer.Head == a, "the head moves on");
            SpriteAnimationTimer.Register(c);
            SpriteAnimationTimer.Unregister(a);
            Check.Null(c.NextTimed, "removing the last clears its predecessor's link");
            journal.Clear();
            Stepper.Step(2);
            Check.Equal("c,c", string.Join(",", journal.ToArray()), "only c is left");
            SpriteAnimationTimer.Unregister(c);
        }

        [Case]
        static void TicksAreRealTimeScaledByTheSpeedFactor()
        {
            var sprite = new Recorder();
            SpriteAnimationTimer.Register(sprite);
            Stepper.Step(2);
            sprite.steps.Clear();
            Stepper.Step(4);
            Check.Equal(4, sprite.steps.Count, "one step a frame");
            foreach (float step in sprite.steps)
                Check.Near(Step, step, 1e-6, "a frame's real time");
            SpriteAnimationTimer.SpeedFactor = -3F;
            Check.Equal(0F, SpriteAnimationTimer.SpeedFactor, "a negative factor is 0");
            sprite.steps.Clear();
            Stepper.Step(2);
            foreach (float step in sprite.steps)
                Check.Equal(0F, step, "no time at factor 0");
            SpriteAnimationTimer.SpeedFactor = 2F;
            sprite.steps.Clear();
            Stepper.Step(1);
            Check.Near(2 * Step, sprite.steps.Count > 0 ? sprite.steps[0] : 0F, 1e-6, "twice the time");
            SpriteAnimationTimer.SpeedFactor = 1F;
            SpriteAnimationTimer.Unregister(sprite);
        }

        // The pause keeps the sprites going in real time; its length comes off the first step after it.
        [Case]
        static void ATimeScaleOfZeroKeepsRealTime()
        {
            var sprite = new Recorder();
            SpriteAnimationTimer.Register(sprite);
            Stepper.Step(2);
            GameHost.SetTimeScale(0F);
            Stepper.Step(1);
            sprite.steps.Clear();
            Stepper.Step(320);
            Check.That(SpriteAnimationTimer.IsPaused, "paused");
            Check.Equal(320, sprite.steps.Count, "steps during the pause");
            bool real = true;
            foreach (float step in sprite.steps)
                real &= System.Math.Abs(step - Step) < 1e-6;
            Check.That(real, "every step of the pause has the frame's real time");
            GameHost.SetTimeScale(1F);
            sprite.steps.Clear();
            Stepper.Step(3);
            Check.That(!SpriteAnimationTimer.IsPaused, "running again");
            Check.Equal(3, sprite.steps.Count, "steps after the pause");
            if (sprite.steps.Count == 3)
            {
                // The loop sees the time scale before it waits: the step that ends the pause is still a frame.
                Check.Near(Step, sprite.steps[0], 1e-6, "the step that sees the time scale return");
                Check.Near(Step - 5.0, sprite.steps[1], 0.02, "the first step after the pause");
                Check.Near(Step, sprite.steps[2], 1e-6, "then a frame again");
            }
            SpriteAnimationTimer.Unregister(sprite);
        }
    }
}
