using System;
using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The composite sprite control: its stored definitions, its static frame and what it copies.
    public static class CompositeControls
    {
        const AnimationEndAction Keep = AnimationEndAction.KeepLastFrame;

        static AnimationDefinition Def(string name, params int[] cells)
        {
            return ControlKit.Definition(name, 16F, Keep, cells);
        }

        static CompositeSpriteControl Make(string name, int staticCell, Action<CompositeSpriteControl> setUp,
                                           params AnimationDefinition[] definitions)
        {
            return ControlKit.Make<CompositeSpriteControl>(name, c =>
            {
                c.staticFrameRecord = ControlKit.Record(staticCell);
                if (setUp != null)
                    setUp(c);
            }, definitions);
        }

        [Case]
        static void TheStaticFrameShowsWhenNothingPlays()
        {
            CompositeSpriteControl control = Make("Static", 3, null, Def("Walk", 0, 1));
            Check.Equal(3, ControlKit.ShownCell(control), "woken on its static frame");
            Stepper.Step(1);
            Check.That(control.IsStarted && control.CurrentAnimation == null, "started, nothing plays");
            Check.Equal(3, ControlKit.ShownCell(control), "still the static frame");
            control.PlayAnimation(0);
            Check.Equal(0, ControlKit.ShownCell(control), "an animation's frame");
            control.StopAnimation();
            Check.Equal(3, ControlKit.ShownCell(control), "stopped: the static frame again");
            control.PlayAnimation(0);
            control.RevertToStaticFrame();
            Check.Equal(3, ControlKit.ShownCell(control), "reverted while running");
            Check.That(!control.Animating, "and stopped");

            // No stored definitions at all: an empty list, and the defaults' frame.
            var sleeping = new GameObject("Bare");
            sleeping.SetActive(false);
            ControlKit.made.Add(sleeping);
            var bare = sleeping.AddComponent<CompositeSpriteControl>();
            bare.definitions = null;
            bare.staticFrameRecord = null;
            sleeping.SetActive(true);
            Check.That(bare.definitions != null && bare.definitions.Length == 0 && bare.animations.Length == 0, "empty lists");
            Check.NotNull(ControlKit.MeshOf(bare), "and a quad");
            ControlKit.Clear();
        }

        [Case]
        static void PlayOnStartNeedsAnInitialAnimationInTheList()
        {
            var table = new[]
            {
                new { initial = 2, plays = false },
                new { initial = 1, plays = true },
                new { initial = 0, plays = true },
            };
            foreach (var row in table)
            {
                CompositeSpriteControl control = Make("OnStart" + row.initial, 3, c =>
                {
                    c.playOnStart = true;
                    c.initialAnimation = row.initial;
                }, Def("Walk", 0, 1), Def("Jump", 2));
                string log = ControlKit.Logged(() => Stepper.Step(1));
                Check.Equal(row.plays, control.CurrentAnimation != null, "initial " + row.initial + ": plays");
                if (row.plays)
                    Check.That(control.CurrentAnimation == control.animations[row.initial], "initial " + row.initial + ": that one");
                else
                    Check.Equal(3, ControlKit.ShownCell(control), "initial 2 of 2: the static frame, nothing logged " + log);
            }

            CompositeSpriteControl three = Make("Three", 0, c => c.initialAnimation = 3, Def("A", 0), Def("B", 1), Def("C", 2));
            Check.Null(three.GetDefaultDefinition(), "initial 3 of three definitions: none");
            three.initialAnimation = 1;
            Check.That(three.GetDefaultDefinition() == three.definitions[1], "initial 1: the second");
            three.initialAnimation = -1;
            Check.Null(three.GetDefaultDefinition(), "a negative initial: none");
            Check.That(three.GetDefaultFrameRecord() == three.staticFrameRecord, "the default record is the static one");
            Check.That(three.IsComposite(), "composite");
            ControlKit.Clear();
        }

        [Case]
        static void CopiesTakeTheStaticFrame()
        {
            // Not started (its object never woke): the frame comes from the stored record.
            var sleeping = new GameObject("Unstarted");
            sleeping.SetActive(false);
            ControlKit.made.Add(sleeping);
            var unstarted = sleeping.AddComponent<CompositeSpriteControl>();
            unstarted.staticFrameRecord = ControlKit.Record(2);
            unstarted.definitions = new[] { Def("Spin", 3, 1) };
            unstarted.width = 4F;
            unstarted.height = 2F;
            CompositeSpriteControl copy = Make("Copy", 0, null, Def("Old", 0));
            copy.CopyFrom(unstarted);
            Check.Equal(ControlKit.Cell(2), copy.staticFrame.uvRectangle, "the source's stored record");
            Check.Equal(2, ControlKit.ShownCell(copy), "shown, since nothing is current");
            Check.That(copy.width == 4F && copy.height == 2F, "at the source's size");
            Check.Equal("Spin", copy.animations[0].name, "the source's definitions built");

            // Started: its converted frame; a current animation plays again.
            CompositeSpriteControl started = Make("Started", 1, null, Def("Walk", 0, 1), Def("Jump", 3));
            Stepper.Step(1);
            started.staticFrame.uvRectangle = ControlKit.Cell(3);
            CompositeSpriteControl playing = Make("Playing", 0, null, Def("Own", 0));
            playing.PlayAnimation(0);
            playing.CopyFrom(started);
            Check.Equal(ControlKit.Cell(3), playing.staticFrame.uvRectangle, "the source's converted frame");
            Check.That(playing.CurrentAnimation == playing.animations[0] && playing.animations[0].name == "Walk",
                       "its current index plays the copied animation");
            Check.That(playing.Animating, "running");
            ControlKit.Clear();
        }

        [Case]
        static void AtlasOperationsOfTheStaticFrame()
        {
            var textures = new Dictionary<string, Texture2D>
            {
                { "walk0", new Texture2D(8, 8) }, { "static.png", new Texture2D(40, 20) }, { "path:s9", new Texture2D(20, 10) },
            };
            Func<string, string> guidToPath = g => "path:" + g;
            Func<string, string> pathToGuid = p => "guid:" + p;
            Func<string, Texture2D> load = p => p != null && textures.ContainsKey(p) ? textures[p] : null;

            CompositeSpriteControl control = Make("Composite", 0, null);
            var walk = new AnimationDefinition("Walk");
            walk.texturePaths = new[] { "walk0", "" };
            walk.ValidateArrays();
            control.AnimationDefinitions = new[] { walk };
            control.staticTexturePath = "static.png";
            control.staticTextureGuid = "x";
            control.GatherSourceTextures(guidToPath, pathToGuid, load);
            Check.Equal("guid:static.png", control.staticTextureGuid, "a short identifier is rebuilt from the path");
            Check.Equal(2, control.SourceTextures.Length, "the empty path is skipped, the static frame added");
            Check.That(control.SourceTextures[0] == textures["walk0"] && control.SourceTextures[1] == textures["static.png"], "static last");
            Check.That(control.SourceFrameRecords[1] == control.staticFrameRecord, "with its record");

            control.staticTextureGuid = "s9";
            control.GatherSourceTextures(guidToPath, pathToGuid, load);
            Check.Equal("path:s9", control.staticTexturePath, "a full identifier rebuilds the path");
            Check.That(control.SourceTextures[control.SourceTextures.Length - 1] == textures["path:s9"], "and loads from it");

            control.staticFrameRecord.sizeFactor = new Vector2(0.5F, 0.25F);
            Check.Equal(new Vector2(20F, 20F), control.GetDefaultPixelSize(guidToPath, load), "20 x 10 at (0.5, 0.25)");
            control.staticTextureGuid = "";
            Check.Equal(Vector2.zero, control.GetDefaultPixelSize(guidToPath, load), "no identifier: (0, 0)");

            var extra = new FrameAnimation();
            extra.name = "Extra";
            control.AddAnimation(extra);
            Check.That(control.animations.Length == 1 && control.animations[0] == extra, "added at the end");

            CompositeSpriteControl made = CompositeSpriteControl.Create("Created", new Vector3(1F, 2F, 3F));
            ControlKit.made.Add(made.gameObject);
            Check.That(made.transform.position == new Vector3(1F, 2F, 3F) && made.gameObject.name == "Created", "made where asked");
            ControlKit.Clear();
        }
    }
}
