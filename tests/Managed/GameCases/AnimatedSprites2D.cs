using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Clips of collection sprites: the clock-to-frame mapping of every wrap mode, the clips refused before
    // they could divide by zero or index outside their frames, and the library's look-ups.
    public static class AnimatedSprites2D
    {
        static SpriteAnimationClip2D MakeClip(ClipWrapMode2D mode, int frames, int loopStart = 0)
        {
            var clip = new SpriteAnimationClip2D {wrapMode = mode, loopStartFrame = loopStart};
            clip.frames = new SpriteAnimationFrame2D[frames];
            for (int i = 0; i < frames; ++i)
                clip.frames[i] = new SpriteAnimationFrame2D {spriteId = i};
            return clip;
        }

        // The frames for whole clock values 0, 1, 2, ...: "C" for completed, "-" for no frame.
        static string Frames(SpriteAnimationClip2D clip, int count)
        {
            var shown = new string[count];
            for (int t = 0; t < count; ++t)
            {
                int f = clip.FrameAt(t);
                shown[t] = f == SpriteAnimationClip2D.Completed ? "C" : f == SpriteAnimationClip2D.NoFrame ? "-" : f.ToString();
            }
            return string.Join(",", shown);
        }

        [Case]
        static void EveryWrapModeMapsTheClockToItsFrames()
        {
            var table = new[] {
                new {mode = ClipWrapMode2D.Repeat, n = 3, s = 0, frames = "0,1,2,0,1,2,0,1"},
                new {mode = ClipWrapMode2D.RepeatFromRandom, n = 3, s = 0, frames = "0,1,2,0,1,2,0,1"},
                new {mode = ClipWrapMode2D.PlayOnce, n = 4, s = 0, frames = "0,1,2,3,C,C,C,C"},
                new {mode = ClipWrapMode2D.BackAndForth, n = 4, s = 0, frames = "0,1,2,3,2,1,0,1"},
                new {mode = ClipWrapMode2D.BackAndForth, n = 2, s = 0, frames = "0,1,0,1,0,1,0,1"},
                new {mode = ClipWrapMode2D.RepeatTail, n = 6, s = 2, frames = "0,1,2,3,4,5,2,3,4,5,2"},
                new {mode = ClipWrapMode2D.RepeatTail, n = 3, s = 2, frames = "0,1,2,2,2,2"},
                new {mode = ClipWrapMode2D.RepeatTail, n = 3, s = 0, frames = "0,1,2,0,1,2"},
                new {mode = ClipWrapMode2D.OneRandomFrame, n = 3, s = 0, frames = "-,-,-"},
                new {mode = ClipWrapMode2D.FirstFrameOnly, n = 3, s = 0, frames = "-,-,-"},
                new {mode = (ClipWrapMode2D)17, n = 3, s = 0, frames = "-,-,-"},
            };
            foreach (var row in table)
            {
                SpriteAnimationClip2D clip = MakeClip(row.mode, row.n, row.s);
                int count = row.frames.Split(',').Length;
                Check.Equal(row.frames, Frames(clip, count), row.mode + " over " + row.n + " from " + row.s);
                Check.Null(clip.Unplayable(), row.mode + " is playable");
            }
            Check.Equal(0, MakeClip(ClipWrapMode2D.Repeat, 3).FrameAt(-4), "a clock below zero waits on the first frame");
        }

        [Case]
        static void ClipsThatWouldDivideByZeroOrIndexOutsideAreRefused()
        {
            SpriteAnimationClip2D missing = MakeClip(ClipWrapMode2D.Repeat, 2);
            missing.frames = null;
            SpriteAnimationClip2D hole = MakeClip(ClipWrapMode2D.Repeat, 3);
            hole.frames[1] = null;
            var table = new[] {
                new {clip = missing, reason = KitNames.ClipWithoutFrames},
                new {clip = MakeClip(ClipWrapMode2D.PlayOnce, 0), reason = KitNames.ClipWithoutFrames},
                new {clip = hole, reason = KitNames.ClipWithMissingFrame},
                new {clip = MakeClip(ClipWrapMode2D.BackAndForth, 1), reason = KitNames.ClipBackAndForthTooShort},
                new {clip = MakeClip(ClipWrapMode2D.RepeatTail, 4, 4), reason = KitNames.ClipLoopStartOutside},
                new {clip = MakeClip(ClipWrapMode2D.RepeatTail, 4, 9), reason = KitNames.ClipLoopStartOutside},
                new {clip = MakeClip(ClipWrapMode2D.RepeatTail, 4, -1), reason = KitNames.ClipLoopStartOutside},
            };
            foreach (var row in table)
                Check.Equal(row.reason, row.clip.Unplayable(), row.clip.wrapMode + " of " + row.clip.FrameCount);
            Check.Null(MakeClip(ClipWrapMode2D.OneRandomFrame, 1).Unplayable(), "one frame is enough to show one");
        }

        [Case]
        static void WholeFramesTruncateTowardZeroAndSaturate()
        {
            var table = new[] {
                new {clock = 0F, t = 0}, new {clock = 3.99F, t = 3}, new {clock = 4F, t = 4},
                new {clock = -0.5F, t = 0}, new {clock = -1.5F, t = -1}, new {clock = 3e9F, t = int.MaxValue},
                new {clock = float.PositiveInfinity, t = int.MaxValue}, new {clock = -3e9F, t = int.MinValue},
                new {clock = float.NaN, t = 0},
            };
            foreach (var row in table)
                Check.Equal(row.t, SpriteAnimationClip2D.WholeFrames(row.clock), "clock " + row.clock);
            Check.Equal(0, MakeClip(ClipWrapMode2D.BackAndForth, 3).FrameAt(SpriteAnimationClip2D.WholeFrames(float.NaN)),
                        "a clock that is not a number shows the first frame");
        }

        [Case]
        static void TheLibraryFindsTheFirstClipOfANameAndFramesCopyEveryField()
        {
            var library = new GameObject("Clips").AddComponent<SpriteClipLibrary2D>();
            Check.Equal(-1, library.FindClipIndex("walk"), "no clips");
            library.clips = new[] {
                new SpriteAnimationClip2D {name = "idle"}, null, new SpriteAnimationClip2D {name = "walk"},
                new SpriteAnimationClip2D {name = "walk"}, new SpriteAnimationClip2D {name = "Walk"},
            };
            Check.Equal(2, library.FindClipIndex("walk"), "the first of two");
            Check.Equal(4, library.FindClipIndex("Walk"), "ordinal: case counts");
            Check.Equal(-1, library.FindClipIndex("run"), "unknown");
            Check.Equal(-1, library.FindClipIndex(null), "no name");
            Check.Equal(KitNames.DefaultClipName, new SpriteAnimationClip2D().name, "a new clip's name");
            Check.Equal(30F, new SpriteAnimationClip2D().framesPerSecond, "a new clip's rate");

            var sheet = new GameObject("Sheet").AddComponent<SpriteSheet2D>();
            var from = new SpriteAnimationFrame2D {
                collection = sheet, eventText = "step", spriteId = 3, raisesEvent = true, eventNumber = 7, eventValue = 0.5F};
            var to = new SpriteAnimationFrame2D();
            to.CopyFrom(from);
            Check.That(to.collection == sheet && to.eventText == "step" && to.spriteId == 3 && to.raisesEvent &&
                           to.eventNumber == 7 && to.eventValue == 0.5F, "all six fields");
            Object.DestroyImmediate(library.gameObject);
            Object.DestroyImmediate(sheet.gameObject);
        }
    }
}
