using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The animated sprite base over the animation timer, in stepped frames, and the timer's list kept sound.
    public static class AnimatedSprites
    {
        class Recorder : ITimedSprite
        {
            public string name;
            public List<string> journal;
            public ITimedSprite drop;

            public bool StepAnimation(float elapsed)
            {
                journal.Add(name);
                if (drop != null)
                    SpriteAnimationTimer.Unregister(drop);
                return true;
            }

            public ITimedSprite PreviousTimed { get; set; }
            public ITimedSprite NextTimed { get; set; }
        }

        static TimedSprite MakeTimed(string name)
        {
            var sprite = new GameObject(name).AddComponent<TimedSprite>();
            sprite.Init();
            return sprite;
        }

        [Case]
        static void TheTimerListStaysSoundWhateverItIsGiven()
        {
            var journal = new List<string>();
            var a = new Recorder {name = "a", journal = journal};
            var b = new Recorder {name = "b", journal = journal};
            var c = new Recorder {name = "c", journal = journal};
            SpriteAnimationTimer.Register(a);
            SpriteAnimationTimer.Register(a);
            Check.Null(a.NextTimed, "registering a listed item again links it to nothing");
            Stepper.Step(3);
            journal.Clear();
            Stepper.Step(1);
            Check.Equal("a", string.Join(",", journal.ToArray()), "stepped once a tick, and the tick ends");

            SpriteAnimationTimer.Register(b);
            SpriteAnimationTimer.Register(b);
            SpriteAnimationTimer.Register(c);
            c.drop = b;
            journal.Clear();
            Stepper.Step(1);
            Check.Equal("c,a", string.Join(",", journal.ToArray()), "c takes out b, its saved successor: a is still stepped");
            c.drop = null;
            Check.Null(b.NextTimed, "b's links are cleared");

            SpriteAnimationTimer.Unregister(c);
            Check.That(SpriteAnimationTimer.Head == a, "the head moves on");
            Check.Null(a.PreviousTimed, "the new head keeps no stale predecessor");
            SpriteAnimationTimer.Register(c);
            Check.That(c.NextTimed == a && a.PreviousTimed == c, "registered again at the front");
            SpriteAnimationTimer.Unregister(a);
            SpriteAnimationTimer.Unregister(a);
            Check.Null(c.NextTimed, "unregistering an unlisted item changes nothing");
            journal.Clear();
            Stepper.Step(2);
            Check.Equal("c,c", string.Join(",", journal.ToArray()), "only c is left");
            SpriteAnimationTimer.Unregister(c);
        }

        [Case]
        static void SpritesStepNewestFirstOnRealTime()
        {
            TimedSprite a = MakeTimed("A");
            TimedSprite b = MakeTimed("B");
            a.PlayAnimation(0);
            b.PlayAnimation(0);
            Check.That(SpriteAnimationTimer.Head == b, "B registered last, stepped first");
            Check.That(GameObject.Find(KitNames.TimerObjectName) != null, "the timer's object exists");
            Stepper.Step(2);
            a.steps.Clear();
            GameHost.SetTimeScale(0F);
            Stepper.Step(3);
            Check.Equal(3, a.steps.Count, "stepped while the time scale is 0");
            foreach (float step in a.steps)
                Check.Near(Stepper.DefaultStep, step, 1e-6, "each step real time");
            GameHost.SetTimeScale(1F);
            Stepper.Step(2);
            a.StopTimedAnimation();
            b.StopTimedAnimation();
            Object.DestroyImmediate(a.gameObject);
            Object.DestroyImmediate(b.gameObject);
        }

        [Case]
        static void DisablingResumesRunningSpritesOnlyAndHidingPauses()
        {
            TimedSprite running = MakeTimed("Running");
            TimedSprite paused = MakeTimed("Paused");
            running.PlayAnimation(0);
            paused.PlayAnimation(0);
            paused.PauseAnimation();
            Check.That(!paused.Animating, "paused");
            Stepper.Step(1);
            running.enabled = false;
            paused.enabled = false;
            Check.That(running.Animating, "disabled: the flag stays as a note");
            Check.That(running.NextTimed == null && running.PreviousTimed == null && SpriteAnimationTimer.Head != running,
                       "but it is off the timer");
            running.steps.Clear();
            Stepper.Step(2);
            Check.Equal(0, running.steps.Count, "no steps while disabled");
            running.enabled = true;
            paused.enabled = true;
            Stepper.Step(2);
            Check.That(running.Animating && running.steps.Count == 2, "enabled: running again");
            Check.That(!paused.Animating && paused.steps.Count == 0, "a paused sprite stays paused");

            running.Hide(true);
            Check.That(!running.Animating, "hiding pauses");
            running.Hide(false);
            Check.That(!running.Animating, "showing does not resume");
            int plays = running.plays;
            running.Animating = true;
            Check.That(running.plays == plays + 1 && running.Animating, "Animating = true plays the current animation");
            running.Animating = false;
            Check.That(running.Animating, "false does nothing");

            // Destroyed while running, it leaves the timer's list.
            running.steps.Clear();
            Object.Destroy(running.gameObject);
            Stepper.Step(2);
            Check.Equal(0, running.steps.Count, "no steps after the destruction");
            Object.DestroyImmediate(paused.gameObject);
        }

        [Case]
        static void StaticFramesRatesAndCallbacks()
        {
            TimedSprite sprite = MakeTimed("Sprite");
            sprite.PauseAnimation();
            Check.That(!sprite.Animating, "pausing a sprite that does not animate does nothing");
            sprite.SetFramerate(0F);
            Check.That(float.IsPositiveInfinity(sprite.frameInterval), "a rate of 0 is an infinite interval");
            sprite.SetFramerate(20F);
            Check.Near(0.05, sprite.frameInterval, 1e-7, "20 frames a second");

            int resized = 0;
            sprite.AddResizedCallback((w, h, s) => ++resized);
            sprite.SetCompletionCallback(s => { });
            sprite.Clear();
            Check.Null(sprite.animCompleteCallback, "Clear drops the completion callback");
            sprite.SetSize(1F, 1F);
            Check.Equal(1, resized, "and keeps the resize callbacks");

            // The static frame comes back, sized from it when a sizing flag is set.
            var frame = new SPRITE_FRAME(0F);
            frame.uvRectangle = new Rect(0F, 0F, 0.5F, 0.5F);
            sprite.frameInfo = frame;
            sprite.uvRect = new Rect(0.5F, 0.5F, 0.25F, 0.25F);
            sprite.SetSize(2F, 2F);
            sprite.autoResize = true;
            sprite.frameInfo.uvRectangle = new Rect(0F, 0F, 0.25F, 0.25F);
            sprite.RevertToStaticFrame();
            Check.Equal(new Rect(0F, 0F, 0.25F, 0.25F), sprite.GetUVRect(), "the sprite's own frame again");
            Check.Near(1.0, sprite.width, 1e-5, "resized from it, at the kept size per texture unit");
            sprite.PlayAnimation(0);
            sprite.Refresh();
            Check.That(!sprite.Animating, "Refresh stops a running animation");

            StillSprite still = new GameObject("Still").AddComponent<StillSprite>();
            still.Animating = true;
            Check.That(!still.Animating, "a class that plays nothing plays nothing");
            Object.DestroyImmediate(sprite.gameObject);
            Object.DestroyImmediate(still.gameObject);
        }
    }
}
