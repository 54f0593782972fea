using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The frame-sequence sprite: frames from elapsed time, cross-fades, end actions, plays by index and
    // name, copies, and the timer driving it in stepped frames.
    public static class FrameSequences
    {
        static readonly List<GameObject> made = new List<GameObject>();

        // A clip of that many frames; frame i shows the rectangle at x = i / 10, so the shown frame reads back
        // from the sprite's texture rectangle.
        static GridFrameAnimation Clip(int frames)
        {
            var clip = new GridFrameAnimation();
            var list = new SPRITE_FRAME[frames];
            for (int i = 0; i < frames; ++i)
            {
                list[i] = new SPRITE_FRAME(0F);
                list[i].uvRectangle = new Rect(i / 10F, 0F, 0.1F, 0.1F);
            }
            clip.SetFrames(list);
            return clip;
        }

        static FrameAnimationSequence Sequence(string name, float rate, int frames, AnimationEndAction end)
        {
            return new FrameAnimationSequence {name = name, frameRate = rate, endAction = end, clips = new[] {Clip(frames)}};
        }

        // A standalone sprite woken with these animations.
        static FrameSequenceSprite Make(string name, params FrameAnimationSequence[] animations)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            made.Add(holder);
            var sprite = holder.AddComponent<FrameSequenceSprite>();
            sprite.width = 1F;
            sprite.height = 1F;
            sprite.animations = animations;
            holder.SetActive(true);
            return sprite;
        }

        static int Shown(FrameSequenceSprite sprite)
        {
            return Mathf.RoundToInt(sprite.GetUVRect().x * 10F);
        }

        static void CleanUp()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            made.Clear();
            TouchScene.Clear();
        }

        [Case]
        static void ElapsedTimeBecomesWholeFramesAndFades()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite sprite = Make("Timed", Sequence("Walk", 10F, 6, AnimationEndAction.KeepLastFrame));
            sprite.PlayAnimation(0);
            Check.Equal(0, Shown(sprite), "the first frame at once");
            Check.That(sprite.Animating, "animating");
            Check.That(ReferenceEquals(SpriteAnimationTimer.Head, sprite), "in the timer's list");
            Check.That(sprite.StepAnimation(0.25F), "a step while running answers true");
            Check.Equal(2, Shown(sprite), "0.25 s at 10 a second: two frames on");
            Check.Near(0.05, sprite.elapsedSinceFrame, 1e-6, "0.05 s left since the last frame");
            sprite.StepAnimation(-1F);
            Check.Equal(2, Shown(sprite), "a negative step counts as 0");
            Check.Near(0.05, sprite.elapsedSinceFrame, 1e-6, "and leaves the time alone");
            sprite.StopAnimation();
            Check.That(!sprite.Animating && SpriteAnimationTimer.Head == null, "stopped: off the timer");

            FrameSequenceSprite fading = Make("Fading", Sequence("Fade", 10F, 3, AnimationEndAction.KeepLastFrame));
            fading.blendFrames = true;
            int calls = 0;
            fading.SetCompletionCallback(s => ++calls);
            fading.PlayAnimation("Fade");
            fading.StepAnimation(0.05F);
            Check.Equal("(1, 1, 1, 0.5)", Text(fading.GetColor()), "half-way between two frames");
            Check.Equal(0, Shown(fading), "still the first frame");
            fading.StepAnimation(0.1F);
            Check.Equal(1, Shown(fading), "the second frame");
            Check.Equal("(0.2, 0.1)", SpriteKit.Text(fading.SpriteMesh.UVs2[0]), "the coming frame's corner in the second coordinates");
            Check.Near(0.5, fading.GetColor().a, 1e-5, "fading towards it");
            Check.That(!fading.StepAnimation(1F), "the end answers false");
            Check.Equal(Color.white, fading.GetColor(), "white at the end");
            Check.Equal(2, Shown(fading), "the last frame kept");
            Check.That(!fading.Animating, "paused");
            Check.Equal(1, calls, "the callback once");
            Check.That(fading.CurrentAnimation() == null, "a paused animation is forgotten at the end");
            CleanUp();
        }

        static string Text(Color c)
        {
            return "(" + System.Math.Round(c.r, 4) + ", " + System.Math.Round(c.g, 4) + ", " + System.Math.Round(c.b, 4) + ", " +
                   System.Math.Round(c.a, 4) + ")";
        }

        [Case]
        static void StillsNeverEnterTheTimer()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite sprite = Make("Still", Sequence("One", 10F, 1, AnimationEndAction.KeepLastFrame),
                                              Sequence("Rate 0", 0F, 4, AnimationEndAction.ShowStaticFrame),
                                              Sequence("Endless", 10F, 1, AnimationEndAction.KeepLastFrame));
            int calls = 0;
            sprite.SetCompletionCallback(s => ++calls);
            sprite.PlayAnimation(0);
            Check.Equal(0, Shown(sprite), "a one-frame animation shows its frame");
            Check.Equal(1, calls, "calls back once");
            Check.That(!sprite.Animating && SpriteAnimationTimer.Head == null, "and never enters the timer");

            calls = 0;
            sprite.PlayAnimation(1);
            Check.Equal(0, Shown(sprite), "frame rate 0: the first frame");
            Check.That(!sprite.Animating && SpriteAnimationTimer.Head == null, "a still, off the timer");
            Check.Near(1.0, sprite.frameInterval, 1e-7, "an interval of one second");
            Check.Equal(1, calls, "calls back once");

            // One frame repeated without end runs like any long animation.
            sprite.animations[2].clips[0].repeatCount = -1;
            sprite.PlayAnimation(2);
            Check.That(sprite.Animating && ReferenceEquals(SpriteAnimationTimer.Head, sprite), "an endless animation enters the timer");
            Check.That(sprite.StepAnimation(1F), "and runs on");
            sprite.StopAnimation();
            CleanUp();
        }

        [Case]
        static void EndActionsCallBackOnce()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite sprite = Make("Default", Sequence("Idle", 10F, 3, AnimationEndAction.KeepLastFrame),
                                              Sequence("Wave", 10F, 2, AnimationEndAction.PlayDefaultAnimation));
            var journal = new List<string>();
            sprite.SetCompletionCallback(s => journal.Add("done " + ((FrameSequenceSprite)s).CurrentAnimIndex));
            sprite.PlayAnimation("Wave");
            Check.That(!sprite.StepAnimation(0.5F), "the end of an animation that plays the default answers false");
            Check.Equal("done 1", string.Join(",", journal.ToArray()), "the callback once, before the default starts");
            Check.That(sprite.CurrentAnimation() == sprite.animations[0] && sprite.Animating, "the default runs");
            sprite.StopAnimation();

            // The other actions, by what they leave behind.
            var cases = new[]
            {
                new {end = AnimationEndAction.ShowStaticFrame, expect = "static, visible, active, current none"},
                new {end = AnimationEndAction.HideSprite, expect = "hidden, active, current none"},
                new {end = AnimationEndAction.DeactivateObject, expect = "visible, inactive, current kept"},
            };
            foreach (var c in cases)
            {
                FrameSequenceSprite s = Make("End " + c.end, Sequence("Run", 10F, 2, c.end));
                s.staticPixelCorner = new Vector2(0F, 0F);
                int called = 0;
                s.SetCompletionCallback(x => ++called);
                s.PlayAnimation(0);
                s.StepAnimation(1F);
                var parts = new List<string>();
                if (c.end == AnimationEndAction.ShowStaticFrame)
                    parts.Add(s.GetUVRect().Equals(s.frameInfo.uvRectangle) && s.frameInfo.uvRectangle.width == 0F ? "static" : "frame");
                parts.Add(s.IsHidden() ? "hidden" : "visible");
                parts.Add(s.gameObject.activeSelf ? "active" : "inactive");
                parts.Add(s.CurrentAnimation() == null ? "current none" : "current kept");
                Check.Equal(c.expect, string.Join(", ", parts.ToArray()), c.end.ToString());
                Check.Equal(1, called, c.end + ": the callback once");
                Check.That(!ReferenceEquals(SpriteAnimationTimer.Head, s) && s.NextTimed == null && s.PreviousTimed == null, c.end + ": off the timer");
            }

            FrameSequenceSprite doomed = Make("Doomed", Sequence("Last", 10F, 2, AnimationEndAction.DestroyObject));
            GameObject holder = doomed.gameObject;
            var order = new List<string>();
            doomed.SetCompletionCallback(x => order.Add(x.gameObject != null ? "called while alive" : "called after"));
            doomed.PlayAnimation(0);
            Check.That(!doomed.StepAnimation(1F), "the end answers false");
            Check.Equal("called while alive", string.Join(",", order.ToArray()), "the callback once, before the object goes");
            Check.That(holder != null, "the object stays until the frame's end");
            Stepper.Step(1);
            Check.That(holder == null, "then it is gone");
            Check.Equal(1, order.Count, "and nothing calls back again");
            CleanUp();
        }

        [Case]
        static void PlaysByIndexAndName()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite sprite = Make("Named", Sequence("Jump", 10F, 4, AnimationEndAction.KeepLastFrame),
                                              Sequence("Run", 10F, 4, AnimationEndAction.KeepLastFrame),
                                              Sequence("Run", 10F, 4, AnimationEndAction.KeepLastFrame));
            Check.Equal(1, sprite.GetAnimationIndex("RUN"), "the index ignores letter case");
            Check.Null(sprite.FindAnimation("RUN"), "finding does not");
            Check.That(sprite.FindAnimation("Run") == sprite.animations[1], "the first of two alike");
            Check.Equal(-1, sprite.GetAnimationIndex("Swim"), "unknown: -1");
            Check.Equal("0,1,2", sprite.animations[0].index + "," + sprite.animations[1].index + "," + sprite.animations[2].index,
                        "each index is its position");

            sprite.PlayAnimation("Run");
            Check.Equal(1, sprite.CurrentAnimIndex, "by name plays the first");
            sprite.StepAnimation(0.2F);
            sprite.PlayAnimationUnlessPlaying(1);
            Check.Equal(2, Shown(sprite), "unless playing: the running animation goes on");
            sprite.PlayAnimationUnlessPlaying("Run");
            Check.Equal(2, Shown(sprite), "by name too");
            sprite.StepAnimation(1F);
            Check.That(!sprite.Animating, "ended");
            sprite.PlayAnimationUnlessPlaying(sprite.animations[1]);
            Check.That(sprite.Animating && Shown(sprite) == 0, "after its end it plays again from the start");

            sprite.PlayAnimationReversed(0);
            Check.Equal(3, Shown(sprite), "reversed: from the last frame");
            Check.Equal(1, sprite.CurrentAnimIndex, "a reversed play leaves the current index");
            sprite.StepAnimation(0.1F);
            Check.Equal(2, Shown(sprite), "backwards");
            sprite.PlayAnimationReversed("Jump");
            Check.Equal(3, Shown(sprite), "reversed by name");

            Host.StartCapture();
            sprite.PlayAnimation(5);
            sprite.PlayAnimation(-1);
            sprite.PlayAnimation("Swim");
            sprite.PlayAnimationReversed(3);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains(string.Format(KitNames.NoAnimationAtIndex, "Named", 5, 3)), "index 5 is named: " + log);
            Check.That(log.Contains(string.Format(KitNames.NoAnimationAtIndex, "Named", -1, 3)), "so is -1");
            Check.That(log.Contains(string.Format(KitNames.NoAnimationNamed, "Named", "Swim")), "an unknown name is named");
            Check.That(log.Contains(string.Format(KitNames.NoAnimationAtIndex, "Named", 3, 3)), "a reversed play too");
            Check.That(sprite.CurrentAnimation() == sprite.animations[0], "and nothing else plays");

            var added = Sequence("Added", 10F, 2, AnimationEndAction.KeepLastFrame);
            sprite.AddAnimation(added);
            Check.That(sprite.animations.Length == 4 && added.index == 3, "added at the end with its index");

            sprite.gameObject.SetActive(false);
            sprite.PlayAnimation(1);
            Check.That(sprite.CurrentAnimation() == sprite.animations[0], "an inactive sprite plays nothing");
            sprite.gameObject.SetActive(true);
            sprite.StopAnimation();
            CleanUp();
        }

        [Case]
        static void CopiesAndStillImages()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite source = Make("Source", Sequence("A", 10F, 2, AnimationEndAction.KeepLastFrame));
            source.SetTextureSize(64, 32);
            source.SetStaticPixelCorner(new Vector2(16F, 31F));
            source.SetStaticPixelSize(32, 16);
            Rect still = source.GetUVRect();
            Check.Near(16.0 / 63.0, still.x, 1e-6, "the corner's u: x / (width - 1)");
            Check.Near(0.0, still.y, 1e-6, "the corner's v: 1 - y / (height - 1)");
            Check.Near(0.5, still.width, 1e-6, "the width: w / width");
            Check.Near(0.5, still.height, 1e-6, "the height: h / height");
            Check.Equal(new Vector2(32F, 16F), source.GetDefaultPixelSize(null, null), "the default pixel size is the still's");

            FrameSequenceSprite bare = Make("Bare");
            FrameSequenceSprite own = Make("Own", Sequence("Mine", 10F, 3, AnimationEndAction.KeepLastFrame));
            own.CopyFrom(bare);
            Check.That(own.animations.Length == 1 && own.animations[0].name == "Mine", "a source without animations leaves this sprite's own");
            own.CopyFrom(source);
            Check.That(own.animations.Length == 1 && own.animations[0].name == "A", "the source's animations");
            Check.That(own.animations[0] != source.animations[0], "as copies");
            Check.Equal(source.staticPixelCorner, own.staticPixelCorner, "the still's corner");
            own.PlayAnimation(0);
            Check.That(own.CurrentAnimation() == own.animations[0], "the copy plays its own");
            own.StopAnimation();

            FrameSequenceSprite created = FrameSequenceSprite.Create("Created", new Vector3(1F, 2F, 3F), Quaternion.Euler(0F, 0F, 90F));
            made.Add(created.gameObject);
            Check.Equal("(1, 2, 3)", SpriteKit.Text(created.transform.position), "made where asked");
            Check.Near(90.0, created.transform.eulerAngles.z, 1e-3, "turned as asked");
            created.SetTextureSize(64, 32);
            created.Setup(2F, 1F, new Vector2(0F, 31F), new Vector2(32F, 16F));
            Check.Equal("2 x 1", created.width + " x " + created.height, "set up with its size");
            Check.Near(0.5, created.GetUVRect().width, 1e-6, "and its still's rectangle");
            created.SetPixelInset(new Vector2(2F, 2F));
            created.SetStaticPixelSize(new Vector2(16F, 16F));
            Check.Near(0.25 - 2.0 * 2.0 / 64.0, created.GetUVRect().width, 1e-6, "a new still size less the inset on both sides");

            // Edit time only: the mirror notices a moved still and asks for new texture coordinates.
            var mirror = new FrameSequenceSpriteMirror();
            mirror.Mirror(source);
            Check.That(!mirror.DidChange(source), "a fresh mirror sees no change");
            source.uvsInitialized = true;
            source.staticPixelCorner = new Vector2(1F, 1F);
            Check.That(mirror.DidChange(source), "a moved corner is a change");
            Check.That(!source.uvsInitialized, "that asks for new texture coordinates");
            source.DoMirror();
            Check.Null(source.mirror, "no mirror while playing");
            CleanUp();
        }

        [Case]
        static void TheTimerDrivesItOnRealTime()
        {
            TouchScene.MakeCamera("Camera");
            FrameSequenceSprite sprite = Make("Driven", Sequence("Loop", 16F, 8, AnimationEndAction.KeepLastFrame));
            sprite.PlayAnimation(0);
            GameHost.SetTimeScale(0F);
            Stepper.Step(17);
            GameHost.SetTimeScale(1F);
            Check.That(Shown(sprite) >= 3 && Shown(sprite) <= 5, "about four frames in a quarter second while the game stands: " + Shown(sprite));
            Stepper.Step(64);
            Check.That(!sprite.Animating && Shown(sprite) == 7, "ended on the last frame");
            CleanUp();
        }

        [Case]
        static void AManagedSpritePlaysOnStartOnceItsFramesAreBuilt()
        {
            TouchScene.MakeCamera("Camera");
            var builderHolder = new GameObject("Builder");
            made.Add(builderHolder);
            builderHolder.SetActive(false);
            var skin = builderHolder.AddComponent<SkinnedMeshRenderer>();
            var material = new Material(KitNames.SpriteShader);
            material.mainTexture = new Texture2D(64, 64);
            skin.sharedMaterial = material;
            var builder = builderHolder.AddComponent<SpriteMeshBuilder>();
            builderHolder.SetActive(true);

            var holder = new GameObject("Managed");
            made.Add(holder);
            holder.SetActive(false);
            var sprite = holder.AddComponent<FrameSequenceSprite>();
            sprite.managed = true;
            sprite.meshBuilder = builder;
            sprite.playOnStart = true;
            var grid = new GridFrameAnimation {pixelStart = new Vector2(0F, 0F), pixelCellSize = new Vector2(32F, 32F), columns = 2, rows = 1, totalCells = 2};
            sprite.animations = new[] {new FrameAnimationSequence {name = "Grid", frameRate = 8F, clips = new[] {grid}}};
            holder.SetActive(true);
            Check.That(sprite.CurrentAnimation() == sprite.animations[0] && sprite.Animating, "playing from the start");
            Check.Near(0.5, sprite.GetUVRect().width, 1e-6, "on a built frame: half the texture wide");
            Stepper.Step(1);
            Check.Near(0.5, builder.SharedMesh.uv[4 * ((SharedMeshQuad)sprite.SpriteMesh).quadIndex + 3].x, 1e-6,
                       "in the shared mesh");
            sprite.StopAnimation();
            CleanUp();
        }
    }
}
