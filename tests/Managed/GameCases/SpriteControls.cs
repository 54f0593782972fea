using System;
using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The sprite control in stepped frames on the animation timer: at 16 frames a second each animation
    // frame lasts four stepped frames of 1/64 s.
    public static class SpriteControls
    {
        static FixtureControl Make(string name, params AnimationDefinition[] definitions)
        {
            return ControlKit.Make<FixtureControl>(name, definitions);
        }

        static AnimationDefinition Def(string name, AnimationEndAction end, params int[] cells)
        {
            return ControlKit.Definition(name, 16F, end, cells);
        }

        const AnimationEndAction Keep = AnimationEndAction.KeepLastFrame;

        [Case]
        static void StillsCallBackOnceAndStayOffTheTimer()
        {
            Check.Null(SpriteAnimationTimer.Head, "nothing listed to begin with");
            FixtureControl one = Make("One", Def("Pose", Keep, 2));
            int calls = 0;
            one.SetCompletionCallback(s => ++calls);
            one.PlayAnimation(0);
            Check.Equal(2, ControlKit.ShownCell(one), "its one frame shows at once");
            Check.Equal(1, calls, "the callback once");
            Check.That(!one.Animating, "paused");
            Check.Null(SpriteAnimationTimer.Head, "never in the timer's list");
            Stepper.Step(8);
            Check.Equal(1, calls, "and only once");
            Check.That(one.CurrentAnimation == one.animations[0], "it stays current");

            // A rate of 0 plays forwards as a still at one frame a second.
            FixtureControl still = Make("Still", ControlKit.Definition("Walk", 0F, Keep, 0, 1, 2));
            calls = 0;
            still.SetCompletionCallback(s => ++calls);
            still.PlayAnimation(0);
            Check.That(!still.Animating && !ControlKit.Listed(still), "a still, not listed");
            Check.Equal(1, calls, "called back as a still");
            Check.Equal(1F, still.frameInterval, "one second a frame");
            Stepper.Step(80);
            Check.Equal(0, ControlKit.ShownCell(still), "its first frame stays");

            // Backwards from a frame, the rate is raised to a crawl and the animation runs.
            still.PlayAnimationReversed(0, 2);
            Check.Equal(0.0001F, still.animations[0].frameRate, "the raised rate is stored");
            Check.That(still.Animating && ControlKit.Listed(still), "animating on the timer");
            Check.Equal(2, ControlKit.ShownCell(still), "from frame 2");

            // An animation without frames is called back once, by the step that ends it.
            FixtureControl empty = Make("Empty", Def("None", Keep), Def("Gone", AnimationEndAction.ShowStaticFrame));
            int emptyCalls = 0;
            empty.SetCompletionCallback(s => ++emptyCalls);
            empty.PlayAnimation(0);
            empty.PlayAnimationReversed(0, 0);
            empty.PlayAnimation(1);
            Check.Equal(3, emptyCalls, "each play of no frames called back once");
            Check.That(!empty.Animating && !ControlKit.Listed(empty), "and never listed");

            still.StopAnimation();
            Check.That(!still.Animating && !ControlKit.Listed(still), "stopped: off the timer");
            Check.That(still.CurrentAnimation == still.animations[0], "still current");
            Check.Equal(-1, still.animations[0].CurrentFrame, "but reset");
            ControlKit.Clear();
        }

        [Case]
        static void BadRatesPlayAsStillsAndHugeOnesStayBounded()
        {
            var stills = new[] { -5F, float.NaN, float.NegativeInfinity };
            foreach (float rate in stills)
            {
                FixtureControl control = Make("Rate" + rate, ControlKit.Definition("Walk", rate, Keep, 1, 2, 3));
                control.PlayAnimation(0);
                Check.That(!control.Animating && !ControlKit.Listed(control), "rate " + rate + ": a still");
                Check.Equal(1, ControlKit.ShownCell(control), "rate " + rate + ": its first frame");
                control.PlayAnimationReversed(0, 1);
                Check.Equal(0.0001F, control.animations[0].frameRate, "rate " + rate + ": raised to a crawl backwards");
            }

            // Far more frames due than a step takes: the step ends, on a frame of the animation.
            foreach (float rate in new[] { 1e9F, float.PositiveInfinity })
            {
                FixtureControl fast = Make("Fast" + rate, ControlKit.Definition("Spin", rate, Keep, 0, 1, 2, 3));
                fast.animations[0].repeatCount = -1;
                fast.PlayAnimation(0);
                Check.That(fast.StepAnimation(1000F), "rate " + rate + ": the step returns");
                Stepper.Step(2);
                int cell = ControlKit.ShownCell(fast);
                Check.That(cell >= 0 && cell <= 3, "rate " + rate + ": a frame shows, " + cell);
                Check.That(fast.Animating, "rate " + rate + ": and it runs on");
            }
            ControlKit.Clear();
        }

        [Case]
        static void EveryEndActionCallsBackOnce()
        {
            var table = new[]
            {
                new { end = AnimationEndAction.KeepLastFrame, stillCurrent = false,
                      after = (Func<FixtureControl, bool>)(c => ControlKit.ShownCell(c) == 1 && !c.Animating) },
                new { end = AnimationEndAction.ShowStaticFrame, stillCurrent = false,
                      after = (Func<FixtureControl, bool>)(c => !c.Animating) },
                new { end = AnimationEndAction.HideSprite, stillCurrent = false,
                      after = (Func<FixtureControl, bool>)(c => c.IsHidden() && !c.Animating) },
                // Deactivation takes the sprite off the timer but keeps the flag as a note: it stays current.
                new { end = AnimationEndAction.DeactivateObject, stillCurrent = true,
                      after = (Func<FixtureControl, bool>)(c => !c.gameObject.activeSelf && !ControlKit.Listed(c)) },
            };
            foreach (var row in table)
            {
                FixtureControl control = Make(row.end.ToString(), Def("Run", row.end, 0, 1));
                int calls = 0;
                control.SetCompletionCallback(s => ++calls);
                control.PlayAnimation(0);
                Check.That(control.Animating && ControlKit.Listed(control), row.end + ": running");
                Stepper.Step(4);
                Check.Equal(1, ControlKit.ShownCell(control), row.end + ": the second frame after 1/16 s");
                Check.Equal(0, calls, row.end + ": not called back yet");
                Stepper.Step(4);
                Check.Equal(1, calls, row.end + ": called back at the end");
                Check.That(row.after(control), row.end + ": the end action's state");
                Check.Equal(row.stillCurrent, control.CurrentAnimation != null, row.end + ": current afterwards");
                Stepper.Step(8);
                Check.Equal(1, calls, row.end + ": only once");
            }

            // The default animation starts after the callback, which still sees the ending one.
            FixtureControl chained = Make("Chained", ControlKit.Definition("Idle", 16F, Keep, 2, 3), Def("Wave", AnimationEndAction.PlayDefaultAnimation, 0, 1));
            chained.animations[0].repeatCount = -1;
            var seen = new List<int>();
            chained.SetCompletionCallback(s => seen.Add(((SpriteControl)s).CurrentAnimation.index));
            chained.PlayAnimation(1);
            Stepper.Step(8);
            Check.Equal("1", string.Join(",", seen.ConvertAll(i => i.ToString()).ToArray()), "called once, during Wave");
            Check.That(chained.CurrentAnimation == chained.animations[0] && chained.Animating, "Idle plays");
            Check.Equal(2, ControlKit.ShownCell(chained), "from its first frame");
            Stepper.Step(8);
            Check.Equal(1, seen.Count, "the endless default never calls back");

            // Destroyed: called back once while the object still stands, gone at the frame's end.
            FixtureControl doomed = Make("Doomed", Def("Burst", AnimationEndAction.DestroyObject, 0, 1));
            int destroyedCalls = 0;
            bool objectThere = false;
            doomed.SetCompletionCallback(s =>
            {
                ++destroyedCalls;
                objectThere = s.gameObject != null;
            });
            doomed.PlayAnimation(0);
            Stepper.Step(8);
            Check.Equal(1, destroyedCalls, "called back once");
            Check.That(objectThere, "before the object went");
            Check.That(doomed == null, "the control is gone");
            Check.Null(GameObject.Find("Doomed"), "and its object");
            Stepper.Step(4);
            Check.Equal(1, destroyedCalls, "never again");
            ControlKit.Clear();
        }

        [Case]
        static void UnlessPlayingShowFrameAndSetFrame()
        {
            FixtureControl control = Make("Walker", Def("Walk", Keep, 0, 1, 2, 3), Def("Jump", Keep, 2, 3));
            control.PlayAnimation(0);
            Stepper.Step(4);
            Check.Equal(1, control.animations[0].CurrentFrame, "on frame 1");
            control.PlayAnimationUnlessPlaying(0);
            control.PlayAnimationUnlessPlaying("Walk");
            control.PlayAnimationUnlessPlaying(control.animations[0]);
            Check.Equal(1, control.animations[0].CurrentFrame, "the running animation is left alone");
            Check.That(control.Animating, "and runs on");
            control.PauseAnimation();
            control.PlayAnimationUnlessPlaying(0);
            Check.Equal(0, control.animations[0].CurrentFrame, "paused, it plays again from the start");
            Check.That(control.Animating && ControlKit.Listed(control), "running again");
            control.PlayAnimationUnlessPlaying("Jump");
            Check.That(control.CurrentAnimation == control.animations[1], "another name switches");

            control.ShowAnimationFrame(0, 2);
            Check.Equal(2, ControlKit.ShownCell(control), "frame 2 shown");
            Check.That(!control.Animating && !ControlKit.Listed(control), "held, off the timer");
            Stepper.Step(8);
            Check.Equal(2, ControlKit.ShownCell(control), "and held");
            control.ShowAnimationFrame("Walk", 3);
            Check.Equal(3, ControlKit.ShownCell(control), "by name");

            // Backwards from the end; the index of the last forward play stays.
            control.PlayAnimation(1);
            control.PlayAnimationReversed(0);
            Check.Equal(1, control.CurrentAnimIndex, "a reversed play leaves the index");
            Check.Equal(3, ControlKit.ShownCell(control), "the last frame first");
            Stepper.Step(4);
            Check.Equal(2, ControlKit.ShownCell(control), "then backwards");
            control.SetCurrentFrame(3);
            Check.Equal(3, ControlKit.ShownCell(control), "SetCurrentFrame (3) shows frame 3 while running backwards");
            control.SetCurrentFrame(1);
            Check.Equal(1, ControlKit.ShownCell(control), "and frame 1");
            Stepper.Step(4);
            Check.Equal(0, ControlKit.ShownCell(control), "running on backwards");

            // Frame n of an animation, at once, then on from there.
            control.PlayAnimationAt(0, 2);
            Check.Equal(2, ControlKit.ShownCell(control), "PlayAnimationAt shows frame 2 at once");
            Check.Equal(2, control.animations[0].CurrentFrame, "the current frame reads 2");
            Check.Equal(0, control.CurrentAnimIndex, "animation 0 current");
            Stepper.Step(4);
            Check.Equal(3, ControlKit.ShownCell(control), "and runs on");
            control.ResumeAnimation();
            Check.That(ControlKit.Listed(control), "resuming a running animation keeps one entry");

            // One past the last frame: the play ends at once on the last frame.
            control.ShowAnimationFrame(1, 0);
            int calls = 0;
            control.SetCompletionCallback(s => ++calls);
            control.PlayAnimationAt(0, 4);
            Check.Equal(3, ControlKit.ShownCell(control), "frame 4 of 4 leaves the last frame shown");
            Check.Equal(3, control.animations[0].CurrentFrame, "and current");
            Check.Equal(1, calls, "called back once");
            Check.That(!control.Animating && !ControlKit.Listed(control), "ended, off the timer");
            Check.Null(control.CurrentAnimation, "nothing current");
            ControlKit.Clear();
        }

        [Case]
        static void NamesIndexesAndRefusedPlays()
        {
            FixtureControl control = Make("Named", Def("Walk", Keep, 0, 1), Def("Jump", Keep, 2), Def("Walk", Keep, 3, 2));
            control.PlayAnimation("Walk");
            Check.That(control.CurrentAnimation == control.animations[0], "by name: the first of two");
            Check.Equal(0, control.GetAnimationIndex("WALK"), "the index ignores letter case");
            Check.Equal(-1, control.GetAnimationIndex("Run"), "no such name: -1");
            Check.That(control.FindAnimation("Walk") == control.animations[0], "FindAnimation: the first");
            Check.Null(control.FindAnimation("walk"), "FindAnimation minds letter case");

            var refused = new[]
            {
                new { label = "index 5 of 3", play = (Action)(() => control.PlayAnimation(5)), text = KitNames.ControlIndexPrefix + "5" + KitNames.ControlIndexSuffix },
                new { label = "index -1", play = (Action)(() => control.PlayAnimation(-1)), text = KitNames.ControlIndexPrefix + "-1" + KitNames.ControlIndexSuffix },
                new { label = "PlayAnimationAt 3", play = (Action)(() => control.PlayAnimationAt(3, 0)), text = KitNames.ControlIndexPrefix + "3" + KitNames.ControlIndexSuffix },
                new { label = "reversed index 7", play = (Action)(() => control.PlayAnimationReversed(7, 1)), text = KitNames.ControlIndexPrefix + "7" + KitNames.ControlIndexSuffix },
                new { label = "show frame of index 9", play = (Action)(() => control.ShowAnimationFrame(9, 0)), text = KitNames.ControlIndexPrefix + "9" + KitNames.ControlIndexSuffix },
                new { label = "unknown name", play = (Action)(() => control.PlayAnimation("Run")), text = KitNames.ControlNamePrefix + "Run" + KitNames.ControlNameSuffix },
                new { label = "reversed unknown name", play = (Action)(() => control.PlayAnimationReversed("run")), text = KitNames.ControlNamePrefix + "run" + KitNames.ControlNameSuffix },
                new { label = "no animation", play = (Action)(() => control.PlayAnimation((FrameAnimation)null)), text = KitNames.ControlNoAnimation },
                new { label = "no animation reversed", play = (Action)(() => control.PlayAnimationReversed((FrameAnimation)null, 1)), text = KitNames.ControlNoAnimation },
            };
            foreach (var row in refused)
            {
                control.ShowAnimationFrame(0, 1);
                string log = ControlKit.Logged(row.play);
                Check.That(log.Contains(row.text), row.label + ": logged, " + log);
                Check.Equal(1, GameFrames.Count(log, row.text), row.label + ": once");
                Check.That(control.CurrentAnimation == control.animations[0] && !control.Animating, row.label + ": nothing plays");
                Check.Equal(1, ControlKit.ShownCell(control), row.label + ": the frame stays");
            }

            // An inactive object ignores plays silently; before it woke the control had no animations.
            control.gameObject.SetActive(false);
            Check.Equal("", ControlKit.Logged(() => control.PlayAnimation(2)), "inactive: silent");
            Check.That(control.CurrentAnimation == control.animations[0], "and nothing played");
            var sleeping = new GameObject("Sleeping");
            sleeping.SetActive(false);
            ControlKit.made.Add(sleeping);
            var unwoken = sleeping.AddComponent<FixtureControl>();
            unwoken.stored = new[] { Def("Walk", Keep, 0) };
            Check.That(ControlKit.Logged(() => unwoken.PlayAnimation(0)).Contains(KitNames.ControlIndexPrefix + "0"),
                       "not yet woken: no animations, the index is logged");
            ControlKit.Clear();
        }

        [Case]
        static void BlendingFadesTowardsTheComingFrame()
        {
            FixtureControl control = ControlKit.Make<FixtureControl>("Blend", c => c.blendFrames = true, Def("Fade", Keep, 0, 1),
                                                                     Def("Twice", Keep, 2, 3));
            Mesh mesh = ControlKit.MeshOf(control);
            control.PlayAnimation(0);
            Check.Equal(1, ControlKit.CellOf(mesh.uv2), "the second coordinates hold the coming frame");
            // Vertex colours are kept in bytes.
            var alphas = new List<float> { mesh.colors[0].a };
            for (int i = 0; i < 3; ++i)
            {
                Stepper.Step(1);
                alphas.Add(mesh.colors[0].a);
            }
            float[] expected = { 1F, 0.75F, 0.5F, 0.25F };
            for (int i = 0; i < expected.Length; ++i)
                Check.Near(expected[i], alphas[i], 1.0 / 255.0, "the alpha falls from 1 towards 0 between the frames, step " + i);
            Check.Equal(0, ControlKit.ShownCell(control), "the first frame until the second is due");
            Check.Equal(1, ControlKit.CellOf(mesh.uv2), "the second coordinates still hold the coming frame");
            Stepper.Step(1);
            Check.Equal(1, ControlKit.ShownCell(control), "the second frame");
            Check.Equal(1F, mesh.colors[0].a, "opaque as it shows");
            Stepper.Step(4);
            Check.Equal(Color.white, mesh.colors[0], "white at the end");
            Check.That(!control.Animating, "ended");

            // Looking ahead does not count a pass: an animation repeated once shows its frames twice.
            control.animations[1].repeatCount = 1;
            control.PlayAnimation(1);
            var shown = new List<int> { ControlKit.ShownCell(control) };
            for (int i = 0; i < 24; ++i)
            {
                Stepper.Step(1);
                int cell = ControlKit.ShownCell(control);
                if (cell != shown[shown.Count - 1])
                    shown.Add(cell);
            }
            Check.Equal("2,3,2,3", string.Join(",", shown.ConvertAll(c => c.ToString()).ToArray()), "two passes");
            Check.Equal(Color.white, mesh.colors[0], "white again at the end");
            ControlKit.Clear();
        }

        [Case]
        static void APixelInsetTrimsEveryFrame()
        {
            FixtureControl control = Make("Inset", Def("Walk", Keep, 0, 1));
            control.SetTextureSize(64, 16);
            control.pixelInset = new Vector2(1F, 1F);
            control.PlayAnimation(0);
            Stepper.Step(4);
            Vector2[] uv = ControlKit.MeshOf(control).uv;
            Check.Near(0.25 + 1.0 / 64.0, uv[1].x, 1e-6, "cell 1's left edge a texel in");
            Check.Near(0.5 - 1.0 / 64.0, uv[2].x, 1e-6, "and its right edge");
            Check.Near(1.0 / 16.0, uv[1].y, 1e-6, "its bottom edge");
            control.pixelInset = Vector2.zero;
            control.SetCurrentFrame(0);
            Check.Equal(0, ControlKit.ShownCell(control), "no inset: the whole cell");
            ControlKit.Clear();
        }

        [Case]
        static void CopiesTakeAnimationsAndDefinitions()
        {
            FixtureControl source = Make("Source", Def("Walk", Keep, 0, 1), Def("Jump", Keep, 2));
            source.atlasFlag = true;
            FixtureControl all = Make("CopyAll");
            all.CopyAll(source);
            Check.Equal(2, all.AnimationDefinitions.Length, "the definitions");
            Check.That(all.AnimationDefinitions[0] != source.AnimationDefinitions[0], "copied, not shared");
            all.AnimationDefinitions[0].frameRecords[0].uvRectangle = ControlKit.Cell(3);
            Check.Equal(ControlKit.Cell(0), source.AnimationDefinitions[0].frameRecords[0].uvRectangle, "the source's record unchanged");
            Check.Equal(2, all.animations.Length, "animations rebuilt");
            Check.Equal(1, all.animations[1].index, "in place");
            Check.That(all.atlasFlag, "the atlas setting copied");

            // A set-up source: its animations are cloned, and the clones take their places in the list.
            FixtureControl copy = Make("Copy");
            copy.CopyFrom(source);
            Check.Equal(2, copy.animations.Length, "two animations");
            Check.That(copy.animations[0] != source.animations[0], "clones");
            Check.Equal("Jump", copy.animations[1].name, "in order");
            Check.Equal(1, copy.animations[1].index, "with their list positions");
            copy.PlayAnimation(0);
            Stepper.Step(4);
            copy.PlayAnimationUnlessPlaying(0);
            Check.Equal(1, copy.animations[0].CurrentFrame, "a running clone is recognised by its index");

            // A source not set up yet: the animations are built from its definitions.
            var sleeping = new GameObject("Unset");
            sleeping.SetActive(false);
            ControlKit.made.Add(sleeping);
            var unset = sleeping.AddComponent<FixtureControl>();
            unset.stored = new[] { Def("Spin", Keep, 3, 2, 1) };
            FixtureControl built = Make("Built", Def("Old", Keep, 0));
            built.CopyFrom(unset);
            Check.That(built.animations.Length == 1 && built.animations[0].name == "Spin" && built.animations[0].FrameCount == 3,
                       "built from the source's definitions");
            ControlKit.Clear();
        }

        [Case]
        static void AtlasToolOperationsThroughTheirFunctions()
        {
            var textures = new Dictionary<string, Texture2D>
            {
                { "a0", new Texture2D(8, 8) }, { "a1", new Texture2D(8, 8) }, { "path:g5", new Texture2D(16, 8) },
                { "path:big", new Texture2D(64, 32) },
            };
            Func<string, string> guidToPath = g => "path:" + g;
            Func<string, string> pathToGuid = p => "guid:" + p;
            Func<string, Texture2D> load = p => p != null && textures.ContainsKey(p) ? textures[p] : null;

            FixtureControl control = Make("Atlas");
            var byPath = new AnimationDefinition("ByPath");
            byPath.texturePaths = new[] { "a0", "a1" };
            byPath.ValidateArrays();
            var byGuid = new AnimationDefinition("ByGuid");
            byGuid.textureGuids = new[] { "g5" };
            byGuid.ValidateArrays();
            control.AnimationDefinitions = new[] { byPath, byGuid };
            control.GatherSourceTextures(guidToPath, pathToGuid, load);
            Check.Equal("guid:a0,guid:a1", string.Join(",", byPath.textureGuids), "paths get identifiers");
            Check.Equal("path:g5", string.Join(",", byGuid.texturePaths), "identifiers become paths");
            Check.Equal(0, byGuid.textureGuids.Length, "and are dropped");
            Check.Equal(3, control.SourceTextures.Length, "three textures");
            Check.That(control.SourceTextures[0] == textures["a0"] && control.SourceTextures[2] == textures["path:g5"], "loaded in order");
            Check.That(control.SourceFrameRecords[1] == byPath.frameRecords[1] && control.SourceFrameRecords[2] == byGuid.frameRecords[0],
                       "each with its frame record");
            SpriteFrameRecord kept = byGuid.frameRecords[0];
            byGuid.ValidateArrays();
            Check.That(byGuid.frameRecords[0] == kept, "the moved definition's records survive validation");

            // The default pixel size: the first definition's first texture over twice the size factor.
            var sized = new AnimationDefinition("Sized");
            sized.textureGuids = new[] { "big" };
            sized.frameRecords = new[] { new SpriteFrameRecord() };
            sized.frameRecords[0].sizeFactor = new Vector2(0.25F, 0.5F);
            control.AnimationDefinitions = new[] { sized };
            Check.Equal(new Vector2(128F, 32F), control.GetDefaultPixelSize(guidToPath, load), "64 x 32 at (0.25, 0.5)");
            control.AnimationDefinitions = new AnimationDefinition[0];
            Check.Equal(Vector2.zero, control.GetDefaultPixelSize(guidToPath, load), "no definition: (0, 0)");
            sized.frameRecords = new SpriteFrameRecord[0];
            control.AnimationDefinitions = new[] { sized };
            Vector2 size = new Vector2(1F, 1F);
            string log = ControlKit.Logged(() => size = control.GetDefaultPixelSize(guidToPath, load));
            Check.Equal(Vector2.zero, size, "no frame record: (0, 0)");
            Check.That(log.Contains(KitNames.ControlNoFramePrefix + "Atlas" + KitNames.ControlNoFrameSuffix), "warned naming the sprite: " + log);

            // A missing texture falls back on the sprite material's texture and the frame's share of it.
            var material = new Material(KitNames.SpriteShader);
            material.mainTexture = new Texture2D(128, 64);
            control.GetComponent<MeshRenderer>().sharedMaterial = material;
            var fallback = new AnimationDefinition("Fallback");
            fallback.textureGuids = new[] { "gone" };
            fallback.frameRecords = new[] { new SpriteFrameRecord() };
            fallback.frameRecords[0].uvRectangle = ControlKit.Cell(1);
            control.AnimationDefinitions = new[] { fallback };
            Check.Equal(new Vector2(32F, 64F), control.GetDefaultPixelSize(guidToPath, load), "a quarter of 128 x 64");

            string error;
            Check.That(control.GetAtlasMaterial(out error) == material, "the sprite's material");
            Check.Equal("Atlas" + KitNames.AtlasNoMaterialSuffix, error, "the error text is set first");
            control.managed = true;
            Check.Null(control.GetAtlasMaterial(out error), "managed without a builder: none");
            Check.Equal("Atlas" + KitNames.AtlasNoBuilderSuffix, error, "said so");
            control.managed = false;

            IAtlasSource atlas = control;
            Check.That(!atlas.IsComposite(), "not composite");
            atlas.AtlasFlag = true;
            Check.That(control.atlasFlag, "the flag through the interface");
            Check.That(atlas.GetGameObject() == control.gameObject && atlas.GetOwnerGameObject() == control.gameObject, "its object");
            atlas.SetTextureRectangle(ControlKit.Cell(3));
            Check.Equal(3, ControlKit.ShownCell(control), "the rectangle shows");
            atlas.SetColor(Color.red);
            Check.Equal(Color.red, atlas.GetColor(), "the colour");
            Check.Equal(Color.red, ControlKit.MeshOf(control).colors[2], "in the mesh");
            Check.Equal(AnchorMode.FrameOffsets, atlas.GetAnchor(), "the anchor");
            control.ConfigureSize(2F, 3F);
            Check.That(control.width == 2F && control.height == 3F, "ConfigureSize stores the size");
            Check.That(control.GetComponent<MeshRenderer>().sharedMaterial == material, "and keeps the material");
            ControlKit.Clear();
        }
    }
}
