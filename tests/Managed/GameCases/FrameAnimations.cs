using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The frame animations' stepping rules and the stored animation definitions.
    public static class FrameAnimations
    {
        // Frames told apart by their rectangle's x.
        static SPRITE_FRAME[] Frames(int count, float first = 0F)
        {
            var frames = new SPRITE_FRAME[count];
            for (int i = 0; i < count; ++i)
            {
                frames[i] = new SPRITE_FRAME(0F);
                frames[i].uvRectangle = new Rect(first + i, 0F, 1F, 1F);
            }
            return frames;
        }

        // What the steps show, "-" for a false answer.
        static string Play(FrameAnimation animation, int steps)
        {
            var shown = new List<string>();
            for (int i = 0; i < steps; ++i)
            {
                var frame = new SPRITE_FRAME(0F);
                frame.uvRectangle = new Rect(-9F, 0F, 0F, 0F);
                bool more = animation.GetNextFrame(ref frame);
                shown.Add(more ? ((int)frame.uvRectangle.x).ToString() : "-");
            }
            return string.Join(",", shown.ToArray());
        }

        static string Play(FrameAnimationSequence sequence, int steps)
        {
            var shown = new List<string>();
            for (int i = 0; i < steps; ++i)
            {
                var frame = new SPRITE_FRAME(0F);
                bool more = sequence.GetNextFrame(ref frame);
                shown.Add(more ? ((int)frame.uvRectangle.x).ToString() : "-");
            }
            return string.Join(",", shown.ToArray());
        }

        static FrameAnimation Make(int frames, int repeatCount, bool pingPong)
        {
            var animation = new FrameAnimation();
            animation.SetFrames(Frames(frames));
            animation.repeatCount = repeatCount;
            animation.pingPong = pingPong;
            return animation;
        }

        [Case]
        static void StepsFollowLoopsAndPingPong()
        {
            var rows = new[]
            {
                new {frames = 3, repeat = 0, pingPong = false, steps = 6, shown = "0,1,2,-,-,-", label = "one pass, then false for ever"},
                new {frames = 3, repeat = 1, pingPong = false, steps = 8, shown = "0,1,2,0,1,2,-,-", label = "two passes"},
                new {frames = 4, repeat = 0, pingPong = true, steps = 9, shown = "0,1,2,3,2,1,0,-,-", label = "ping-pong, each end once"},
                new {frames = 0, repeat = -1, pingPong = false, steps = 2, shown = "-,-", label = "no frames: false at once"},
            };
            foreach (var row in rows)
                Check.Equal(row.shown, Play(Make(row.frames, row.repeat, row.pingPong), row.steps), row.label);

            FrameAnimation reversed = Make(3, -1, false);
            reversed.PrepareReversed();
            Check.Equal("2,1,0,2,1,0,2", Play(reversed, 7), "reversed and endless: the last frame down to 0, then the last again");

            FrameAnimation turned = Make(3, -1, false);
            turned.PrepareReversed();
            Play(turned, 1);
            turned.SetStepDirection(1);
            Check.That(turned.PlayingReversed, "a forward direction keeps the reversed start");

            FrameAnimation five = Make(5, 0, false);
            five.SetCurrentFrame(100);
            Check.Equal(6, five.CurrentFrame, "clamped to the frame count + 1");
            Check.Equal("-", Play(five, 1), "the next step runs off the end and the single pass is over");
            five.SetCurrentFrame(-7);
            Check.Equal(-1, five.CurrentFrame, "clamped to -1");
        }

        [Case]
        static void ALoopRestartAfterAReversedStartBeginsAtTheLastFrame()
        {
            FrameAnimation animation = Make(3, -1, false);
            animation.PrepareReversed();
            Check.Equal("2,1", Play(animation, 2), "reversed");
            animation.SetStepDirection(1);
            Check.Equal("2,2", Play(animation, 2), "forward again to the end, then the loop restarts at the last frame");
        }

        [Case]
        static void LengthsDurationsAndCopies()
        {
            FrameAnimation animation = Make(3, 2, true);
            animation.frameRate = 10F;
            animation.UpdateLength();
            Check.Near(0.3, animation.Length, 1e-6, "three frames at 10 a second");
            Check.Near(1.8, animation.GetDuration(), 1e-5, "ping-pong passes, three of them");
            Check.Equal(18, animation.GetFramesDisplayed(), "frames shown");
            animation.repeatCount = -2;
            Check.Equal(-1F, animation.GetDuration(), "any negative count is endless for the duration");
            Check.That(animation.GetFramesDisplayed() != -1, "only -1 is endless for the frames shown");
            animation.repeatCount = -1;
            Check.Equal(-1, animation.GetFramesDisplayed(), "-1 is endless");
            animation.frameRate = 0F;
            animation.UpdateLength();
            Check.That(float.IsInfinity(animation.Length), "a zero rate makes the length infinite");

            FrameAnimation copy = animation.Clone();
            copy.frames[0].uvRectangle = new Rect(7F, 0F, 1F, 1F);
            Check.Equal(0F, animation.frames[0].uvRectangle.x, "a clone has frames of its own");
            Check.Equal(-1, copy.index, "a clone has no index");

            var grid = new GridFrameAnimation();
            grid.SetFrames(Frames(2));
            grid.totalCells = 0;
            Check.Null(grid.BuildFrames(SpriteKit.Make<PlainSprite>("Grid")), "no cells: nothing built");
            Check.Equal(2, grid.FrameCount, "the frames stay");
            Object.DestroyImmediate(GameObject.Find("Grid"));

            SPRITE_FRAME[] cells = new FrameAnimation().BuildGridFrames(new Vector2(0F, 0.5F), new Vector2(0.25F, 0.5F), 2, 1, 3);
            Check.Equal(3, cells.Length, "three cells asked for");
            Check.Equal(new Rect(0.25F, 0.5F, 0.25F, 0.5F), cells[1].uvRectangle, "the second cell along the row");
            Check.Equal(new Rect(0F, 0F, 0F, 0F), cells[2].uvRectangle, "past rows x columns: zeroed");
        }

        [Case]
        static void SequencesPlayTheirClipsInTurn()
        {
            var sequence = new FrameAnimationSequence();
            var first = new GridFrameAnimation();
            first.SetFrames(Frames(2, 0F));
            var second = new GridFrameAnimation();
            second.SetFrames(Frames(2, 10F));
            sequence.AppendClip(first);
            sequence.AppendClip(second);
            Check.Equal("0,1,10,11,-", Play(sequence, 5), "one clip after the other, then false");
            sequence.Reset();
            sequence.repeatCount = 1;
            Check.Equal("0,1,10,11,0,1,10,11,-", Play(sequence, 9), "repeated once");
            Check.Equal(4, sequence.GetFramesDisplayed(), "frames shown by the clips");
            FrameAnimationSequence copy = sequence.Clone();
            Check.That(!ReferenceEquals(copy.clips[0], sequence.clips[0]), "a clone's clips are its own");
        }

        [Case]
        static void DefinitionsValidateTheirArraysAndCopyNothingShared()
        {
            var definition = new AnimationDefinition();
            Check.Equal(15F, definition.frameRate, "rate 15");
            Check.Equal(0, definition.textureGuids.Length, "no identifiers");
            Check.Equal(0, definition.texturePaths.Length, "no paths");
            Check.Equal(0, definition.frameRecords.Length, "no records");
            Check.Equal("walk", new AnimationDefinition("walk").name, "named");

            // Kept as they are: identifier-only records are remade on every call.
            definition.frameRecords = null;
            definition.textureGuids = new[] {"a", "b", "c"};
            definition.ValidateArrays();
            Check.Equal(3, definition.frameRecords.Length, "three default records");
            SpriteFrameRecord kept = definition.frameRecords[0];
            definition.ValidateArrays();
            Check.That(!ReferenceEquals(kept, definition.frameRecords[0]), "remade, their count differs from the paths'");
            definition.frameRecords = new SpriteFrameRecord[0];
            definition.ValidateArrays();
            Check.Equal(0, definition.frameRecords.Length, "an empty array against no paths is kept, whatever the identifiers");

            definition.texturePaths = new[] {"one", "two"};
            definition.textureGuids = new string[0];
            definition.frameRecords = new[] {new SpriteFrameRecord(), new SpriteFrameRecord()};
            kept = definition.frameRecords[1];
            definition.ValidateArrays();
            Check.That(ReferenceEquals(kept, definition.frameRecords[1]), "two paths, two records: kept");

            definition.frameRecords[0].uvRectangle = new Rect(0.5F, 0F, 0.5F, 1F);
            definition.repeatCount = 2;
            definition.endAction = AnimationEndAction.HideSprite;
            var copy = new AnimationDefinition();
            copy.Copy(definition);
            copy.frameRecords[0].uvRectangle = new Rect(0F, 0F, 1F, 1F);
            copy.texturePaths[0] = "changed";
            Check.Equal(0.5F, definition.frameRecords[0].uvRectangle.x, "a copy's record is its own");
            Check.Equal("one", definition.texturePaths[0], "and its paths");
            Check.Equal(2, copy.repeatCount, "settings copied");
            Check.Equal(AnimationEndAction.HideSprite, copy.endAction, "the end action too");

            var animation = new FrameAnimation();
            animation.LoadDefinition(definition, 4);
            Check.Equal(2, animation.FrameCount, "a frame per record");
            Check.Equal(4, animation.index, "the index given");
            Check.Equal(0.5F, animation.frames[0].uvRectangle.x, "the record's rectangle");
            Check.Equal(AnimationEndAction.HideSprite, animation.endAction, "the definition's end action");
            animation.LoadDefinition(null, 1);
            Check.Equal(4, animation.index, "no definition changes nothing");
        }
    }
}
