using System;
using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Super sprites chaining sprite controls in stepped frames: each entry's animation has two frames at 16
    // a second, so an entry lasts eight stepped frames of 1/64 s.
    public static class SuperSprites
    {
        static CompositeSpriteControl[] Controls(string prefix, int count)
        {
            var controls = new CompositeSpriteControl[count];
            for (int i = 0; i < count; ++i)
                controls[i] = ControlKit.Make<CompositeSpriteControl>(prefix + i,
                    ControlKit.Definition("Show", 16F, AnimationEndAction.KeepLastFrame, i % 4, (i + 1) % 4));
            return controls;
        }

        static SuperSpriteAnim Chain(string name, CompositeSpriteControl[] controls)
        {
            var anim = new SuperSpriteAnim();
            anim.name = name;
            anim.entries = new SuperSpriteAnimEntry[controls.Length];
            for (int i = 0; i < controls.Length; ++i)
                anim.entries[i] = new SuperSpriteAnimEntry { sprite = controls[i], animName = "Show" };
            return anim;
        }

        static SuperSprite Super(string name, params SuperSpriteAnim[] animations)
        {
            var holder = new GameObject(name);
            ControlKit.made.Add(holder);
            SuperSprite sprite = holder.AddComponent<SuperSprite>();
            sprite.animations = animations;
            return sprite;
        }

        // The visible controls' numbers, "-" for none.
        static string Visible(CompositeSpriteControl[] controls)
        {
            var shown = new List<string>();
            for (int i = 0; i < controls.Length; ++i)
            {
                if (!controls[i].IsHidden() && controls[i].gameObject.activeSelf)
                    shown.Add(i.ToString());
            }
            return shown.Count > 0 ? string.Join("+", shown.ToArray()) : "-";
        }

        // The visible controls frame by frame, repeats dropped.
        static string Run(CompositeSpriteControl[] controls, int frames)
        {
            var seen = new List<string> { Visible(controls) };
            for (int i = 0; i < frames; ++i)
            {
                Stepper.Step(1);
                string now = Visible(controls);
                if (now != seen[seen.Count - 1])
                    seen.Add(now);
            }
            return string.Join(",", seen.ToArray());
        }

        [Case]
        static void ASequenceShowsItsEntriesInTurn()
        {
            CompositeSpriteControl[] controls = Controls("Once", 3);
            SuperSprite sprite = Super("Once", Chain("Once", controls));
            int completions = 0;
            sprite.SetCompletionCallback(s => ++completions);
            sprite.Start();
            Check.Equal("-", Visible(controls), "set up: every control hidden");
            sprite.PlayAnimation(0);
            Check.That(sprite.IsPlaying(), "playing");
            Check.Equal("0,1,2", Run(controls, 40), "entries 0, 1, 2, each alone");
            Check.Equal(1, completions, "completed once");
            Check.Equal("2", Visible(controls), "the last control stays visible");
            Check.That(!sprite.IsPlaying() && !sprite.GetCurrentAnim().IsRunning(), "finished");
            Check.That(sprite.GetCurrentSprite() == controls[2], "on the last entry");

            // Ping-pong: forwards, then back from the last entry's second-to-last frame.
            CompositeSpriteControl[] swing = Controls("Swing", 3);
            SuperSpriteAnim back = Chain("Swing", swing);
            back.pingPong = true;
            SuperSprite swinging = Super("Swinging", back);
            int swung = 0;
            swinging.SetCompletionCallback(s => ++swung);
            swinging.PlayAnimation("Swing");
            Check.Equal("0,1,2,1,0", Run(swing, 80), "there and back");
            Check.Equal(1, swung, "finished once");
            Check.Equal(-1, back.StepDirection, "coming back");
            ControlKit.Clear();
        }

        [Case]
        static void PlaysByIndexNameAndUnlessPlaying()
        {
            CompositeSpriteControl[] controls = Controls("Index", 2);
            SuperSpriteAnim first = Chain("First", controls);
            SuperSpriteAnim second = Chain("Second", new[] { controls[1] });
            SuperSprite sprite = Super("Index", first, second, Chain("Third", new CompositeSpriteControl[0]));
            string log = ControlKit.Logged(() => sprite.PlayAnimation(7));
            Check.Null(sprite.GetCurrentAnim(), "PlayAnimation (7) of three plays nothing");
            Check.Equal("", log, "silently");
            sprite.PlayAnimation("Fourth");
            Check.Null(sprite.GetCurrentAnim(), "nor an unknown name");
            Check.That(sprite.GetAnimationEntry(1) == second && sprite.GetAnimationEntry("First") == first, "entries by index and name");
            Check.Null(sprite.GetAnimationEntry(-1), "none outside");
            Check.Null(sprite.GetAnimationEntry("first"), "names mind letter case");

            sprite.PlayAnimation(0);
            Stepper.Step(8);
            Check.Equal(1, first.CurrentEntry, "on entry 1");
            sprite.PlayAnimationUnlessPlaying(0);
            sprite.PlayAnimationUnlessPlaying("First");
            sprite.PlayAnimationUnlessPlaying(first);
            Check.Equal(1, first.CurrentEntry, "the running animation is left alone");
            sprite.StopAnimation();
            Check.That(!sprite.IsPlaying() && !controls[1].Animating, "stopped");
            sprite.PlayAnimationUnlessPlaying(0);
            Check.That(sprite.IsPlaying() && first.CurrentEntry == 0 && controls[0].Animating, "restarted after the stop");
            sprite.PlayAnimationUnlessPlaying(1);
            Check.That(sprite.GetCurrentAnim() == second, "another index switches");
            Check.Equal("1", Visible(controls), "the previous one's control hidden");
            ControlKit.Clear();
        }

        [Case]
        static void TheEndActionComesAfterTheCallback()
        {
            CompositeSpriteControl[] controls = Controls("Again", 2);
            SuperSpriteAnim loop = Chain("Again", controls);
            loop.sequenceEndAction = 1;
            SuperSprite sprite = Super("Again", loop);
            var playingAtCallback = new List<bool>();
            sprite.SetCompletionCallback(s => playingAtCallback.Add(s.IsPlaying()));
            sprite.PlayAnimation(0);
            Stepper.Step(16);
            Check.Equal(1, playingAtCallback.Count, "called back once");
            Check.That(!playingAtCallback[0], "not playing during the callback");
            Check.That(sprite.IsPlaying() && loop.CurrentEntry == 0 && controls[0].Animating, "then the default animation again");
            Check.Equal("0", Visible(controls), "from its first entry");

            // 2 deactivates the object with its children.
            CompositeSpriteControl[] gone = Controls("Off", 1);
            SuperSpriteAnim off = Chain("Off", gone);
            off.sequenceEndAction = 2;
            SuperSprite offSprite = Super("OffSprite", off);
            var child = new GameObject("Child");
            child.transform.parent = offSprite.transform;
            offSprite.PlayAnimation(0);
            Stepper.Step(8);
            Check.That(!offSprite.gameObject.activeSelf && !child.activeSelf, "deactivated with its children");

            // 3 deletes every entry's control and destroys the object; the frame callback reaches every control.
            CompositeSpriteControl[] doomed = Controls("Doomed", 2);
            SuperSpriteAnim last = Chain("Last", doomed);
            last.sequenceEndAction = 3;
            SuperSprite lastSprite = Super("LastSprite", last);
            AnimationFrameCallback onFrame = (s, f) => { };
            lastSprite.SetFrameCallback(onFrame);
            Check.That(doomed[0].animFrameCallback == onFrame && doomed[1].animFrameCallback == onFrame, "the frame callback handed on");
            lastSprite.PlayAnimation(0);
            Stepper.Step(17);
            Check.That(doomed[0] == null && doomed[1] == null, "the controls are gone");
            Check.That(doomed.Length == 2 && lastSprite == null, "and the super sprite's object");
            ControlKit.Clear();
        }

        [Case]
        static void HidingPausesAndShowingResumes()
        {
            CompositeSpriteControl[] controls = Controls("Hide", 2);
            SuperSprite sprite = Super("Hide", Chain("Hide", controls));
            int completions = 0;
            sprite.SetCompletionCallback(s => ++completions);
            sprite.PlayAnimation(0);
            Stepper.Step(4);
            sprite.Hide(true);
            Check.That(sprite.IsHidden(), "hidden");
            Check.That(!controls[0].Animating && !ControlKit.Listed(controls[0]), "its control paused");
            Stepper.Step(24);
            Check.Equal(0, sprite.GetCurrentAnim().CurrentEntry, "a hidden sequence does not run on");
            Check.Equal(0, completions, "nor finish");
            sprite.Hide(false);
            Check.That(!sprite.IsHidden() && controls[0].Animating, "shown: running again");
            Stepper.Step(4);
            Check.Equal(1, sprite.GetCurrentAnim().CurrentEntry, "on to the next entry");
            Stepper.Step(8);
            Check.Equal(1, completions, "and finishes");
            sprite.Hide(true);
            sprite.Hide(false);
            Check.That(!controls[1].Animating, "showing a finished sequence starts nothing");

            // Deactivating instead of hiding.
            CompositeSpriteControl[] off = Controls("Deactivate", 2);
            SuperSpriteAnim chain = Chain("Deactivate", off);
            chain.deactivateNonPlaying = true;
            SuperSprite deactivating = Super("Deactivating", chain);
            deactivating.PlayAnimation(0);
            Check.That(off[0].gameObject.activeSelf && !off[1].gameObject.activeSelf, "only the playing entry's object is active");
            Stepper.Step(8);
            Check.That(!off[0].gameObject.activeSelf && off[1].gameObject.activeSelf && off[1].Animating, "then the next");
            ControlKit.Clear();
        }

        [Case]
        static void EmptyAndUnresolvedAnimationsAreLoggedAndDoNothing()
        {
            CompositeSpriteControl[] controls = Controls("Lost", 1);
            SuperSpriteAnim empty = Chain("Empty", new CompositeSpriteControl[0]);
            SuperSpriteAnim lost = Chain("Lost", controls);
            lost.entries[0].animName = "Missing";
            // A control whose object never woke has built no animations yet.
            var sleeper = new GameObject("Asleep0");
            sleeper.SetActive(false);
            ControlKit.made.Add(sleeper);
            var inactive = new[] { sleeper.AddComponent<CompositeSpriteControl>() };
            inactive[0].definitions = new[] { ControlKit.Definition("Show", 16F, AnimationEndAction.KeepLastFrame, 0, 1) };
            SuperSpriteAnim asleep = Chain("Asleep", inactive);
            SuperSprite sprite = Super("Broken", empty, lost, asleep);
            string log = ControlKit.Logged(sprite.Start);
            Check.That(log.Contains(KitNames.SuperEntryOpening + "Missing" + KitNames.SuperEntryMiddle + "Lost0" + KitNames.SuperEntryEnding),
                       "the unresolved entry is named: " + log);
            Check.That(asleep.entries[0].anim == inactive[0].animations[0], "an inactive control's animation is found");
            Check.That(!inactive[0].gameObject.activeSelf, "and its object put back to sleep");

            var table = new[]
            {
                new { label = "empty", play = (Action)(() => sprite.PlayAnimation(0)), text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "unresolved", play = (Action)(() => sprite.PlayAnimation("Lost")), text = KitNames.SuperNothingPrefix + "Lost" + KitNames.SuperNoAnimationSuffix },
                new { label = "Reset", play = (Action)empty.Reset, text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "Play", play = (Action)empty.Play, text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "Stop", play = (Action)empty.Stop, text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "Pause", play = (Action)empty.Pause, text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "Unpause", play = (Action)empty.Unpause, text = KitNames.SuperNothingPrefix + "Empty" + KitNames.SuperNoEntrySuffix },
                new { label = "Play unresolved", play = (Action)lost.Play, text = KitNames.SuperNothingPrefix + "Lost" + KitNames.SuperNoAnimationSuffix },
            };
            foreach (var row in table)
            {
                string said = "";
                Check.NoThrow(() => said = ControlKit.Logged(row.play), row.label + ": no throw");
                Check.Equal(1, GameFrames.Count(said, row.text), row.label + ": logged once, " + said);
                Check.That(!sprite.IsPlaying() && sprite.GetCurrentAnim() == null, row.label + ": nothing plays");
                Check.That(!empty.IsRunning() && !lost.IsRunning(), row.label + ": nothing runs");
            }
            Check.Equal("", ControlKit.Logged(() => Stepper.Step(2)), "and nothing more afterwards");
            Check.That(!controls[0].Animating && controls[0].CurrentAnimation == null, "the control played nothing");
            ControlKit.Clear();
        }
    }
}
