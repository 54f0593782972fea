using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Clips of collection sprites: the clock-to-frame mapping of every wrap mode, the clips refused before
    // they could divide by zero or index outside their frames, the library's look-ups, and animated sprites
    // playing them in stepped frames (1/64 s each unless a case sets the step).
    public static class AnimatedSprites2D
    {
        // A clip over the sheet's sprites first, first + 1, ...; every frame raises its event.
        static SpriteAnimationClip2D Clip(string name, ClipWrapMode2D mode, SpriteSheet2D sheet, int frames, float rate,
                                          int loopStart = 0, int first = 0)
        {
            var clip = new SpriteAnimationClip2D {name = name, wrapMode = mode, framesPerSecond = rate, loopStartFrame = loopStart};
            clip.frames = new SpriteAnimationFrame2D[frames];
            for (int i = 0; i < frames; ++i)
                clip.frames[i] = new SpriteAnimationFrame2D {collection = sheet, spriteId = first + i, raisesEvent = true, eventNumber = i};
            return clip;
        }

        // What a sprite's handlers heard, each with the update it came in ("index@update"), and the ids
        // completions reported.
        class Listener
        {
            public int update;
            public readonly List<string> frames = new List<string>();
            public readonly List<string> completions = new List<string>();

            public Listener(AnimatedSprite2D sprite)
            {
                sprite.frameEventHandler = (s, clip, frame, index) => frames.Add(index + "@" + update);
                sprite.completeHandler = (s, id) => completions.Add(id + "@" + update);
            }

            public void Step(int updates)
            {
                for (int i = 0; i < updates; ++i)
                {
                    ++update;
                    Stepper.Step(1);
                }
            }

            public string Frames()
            {
                string text = string.Join(",", frames.ToArray());
                frames.Clear();
                return text;
            }

            public string Completions()
            {
                string text = string.Join(",", completions.ToArray());
                completions.Clear();
                return text;
            }
        }

        static SpriteSheet2D Sheet()
        {
            return AnimatedSprites2DSheets.Make("Sheet", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7");
        }

        // An awake animated sprite over the sheet with a library of the clips.
        static AnimatedSprite2D Animated(SpriteSheet2D sheet, params SpriteAnimationClip2D[] clips)
        {
            var library = new GameObject("Clips").AddComponent<SpriteClipLibrary2D>();
            AnimatedSprites2DSheets.made.Add(library.gameObject);
            library.clips = clips;
            AnimatedSprite2D sprite = AnimatedSprites2DSheets.Sprite<AnimatedSprite2D>("Animated", sheet);
            sprite.library = library;
            sprite.gameObject.SetActive(true);
            return sprite;
        }

        static string Names(string[] parts)
        {
            return string.Join(",", parts);
        }

        [Case]
        static void APlayOnceClipShowsEachFrameThenCompletesWhenTheClockReachesItsEnd()
        {
            SpriteSheet2D sheet = Sheet();
            AnimatedSprite2D sprite = Animated(sheet, Clip("idle", ClipWrapMode2D.Repeat, sheet, 2, 8F),
                                               Clip("once", ClipWrapMode2D.PlayOnce, sheet, 4, 8F, 0, 2));
            var heard = new Listener(sprite);
            sprite.Play("once");
            Check.Equal(1, sprite.clipId, "the id of the name");
            Check.That(sprite.IsPlaying && sprite.CurrentClip == sprite.library.clips[1], "playing");
            Check.Equal("", heard.Frames(), "no frame before the next update");
            // 8 frames a second at 64 updates a second: a new frame every 8 updates.
            heard.Step(31);
            Check.Equal("0@1,1@8,2@16,3@24", heard.Frames(), "frames 0 to 3");
            Check.Equal(5, sprite.spriteId, "the last frame's sprite");
            Check.Equal("", heard.Completions(), "not complete at 3.875 frames");
            Check.Near(31F / 64F, sprite.ElapsedClipSeconds, 1e-6, "elapsed seconds");
            heard.Step(1);
            Check.Equal("1@32", heard.Completions(), "complete on the update the clock reaches 4, with the clip id");
            Check.That(!sprite.IsPlaying, "stopped");
            Check.Equal(0F, sprite.ElapsedClipSeconds, "no clip: no elapsed time");
            Check.Equal(-1, sprite.previousFrame, "the next play shows its first frame");
            heard.Step(8);
            Check.Equal("", heard.Frames() + heard.Completions(), "nothing more");
            Check.Equal(5, sprite.spriteId, "the last sprite stays");

            // Started past the end: the clock stands at 3.9 frames, so frame 3 still shows once (at 2 frames a
            // second, 1/32 of a frame an update).
            sprite.library.clips[1].framesPerSecond = 2F;
            sprite.Play(1, 10F);
            Check.Near(3.9, sprite.clipTime, 1e-6, "just before the end");
            heard.Step(1);
            Check.Equal("3@" + heard.update, heard.Frames(), "the last frame on the next update");
            heard.Step(2);
            Check.Equal("", heard.Completions(), "not yet at 3.99 frames");
            heard.Step(1);
            Check.Equal("1@" + heard.update, heard.Completions(), "complete once the clock reaches 4");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void LoopingModesShowTheirFramesInOrder()
        {
            var table = new[] {
                new {mode = ClipWrapMode2D.Repeat, n = 3, s = 0, updates = 48, frames = "0,1,2,0,1,2,0"},
                new {mode = ClipWrapMode2D.BackAndForth, n = 4, s = 0, updates = 56, frames = "0,1,2,3,2,1,0,1"},
                new {mode = ClipWrapMode2D.RepeatTail, n = 6, s = 2, updates = 80, frames = "0,1,2,3,4,5,2,3,4,5,2"},
            };
            foreach (var row in table)
            {
                SpriteSheet2D sheet = Sheet();
                AnimatedSprite2D sprite = Animated(sheet, Clip("loop", row.mode, sheet, row.n, 8F, row.s));
                var heard = new Listener(sprite);
                sprite.Play(0);
                heard.Step(row.updates);
                var shown = new List<string>();
                foreach (string entry in heard.frames)
                    shown.Add(entry.Substring(0, entry.IndexOf('@')));
                Check.Equal(row.frames, string.Join(",", shown.ToArray()), row.mode + " over " + row.n);
                Check.Equal("", heard.Completions(), row.mode + " never completes");
                Check.That(sprite.IsPlaying, row.mode + " still playing");
                AnimatedSprites2DSheets.Clear();
            }
        }

        [Case]
        static void FramesMayComeFromSeveralCollections()
        {
            SpriteSheet2D sheet = Sheet();
            SpriteSheet2D other = AnimatedSprites2DSheets.Make("Other", "o0", "o1");
            SpriteAnimationClip2D clip = Clip("mixed", ClipWrapMode2D.Repeat, sheet, 3, 64F);
            clip.frames[1].collection = other;
            clip.frames[1].spriteId = 1;
            AnimatedSprite2D sprite = Animated(sheet, clip);
            sprite.Play(0);
            var seen = new List<string>();
            for (int i = 0; i < 4; ++i)
            {
                Stepper.Step(1);
                seen.Add(sprite.collection.gameObject.name + ":" + sprite.spriteId + ":" + sprite.mesh.vertices[1].x);
            }
            // A frame an update, the first update already one on; sprite i of a sheet is i + 1 wide, centred.
            Check.Equal("Other:1:1|Sheet:2:1.5|Sheet:0:0.5|Other:1:1", string.Join("|", seen.ToArray()),
                        "collection, sprite and mesh per update");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void OneShotModesShowAFrameAndStop()
        {
            SpriteSheet2D sheet = Sheet();
            AnimatedSprite2D sprite = Animated(sheet, Clip("random", ClipWrapMode2D.OneRandomFrame, sheet, 2, 8F, 0, 3),
                                               Clip("first", ClipWrapMode2D.FirstFrameOnly, sheet, 3, 8F, 0, 6),
                                               Clip("wander", ClipWrapMode2D.RepeatFromRandom, sheet, 5, 8F));
            var heard = new Listener(sprite);
            for (int i = 0; i < 20; ++i)
            {
                sprite.spriteId = 0;
                sprite.Play(0);
                Check.Equal(3, sprite.spriteId, "a two-frame random clip shows its first frame, try " + i);
                Check.Equal("0@0", heard.Frames(), "its event, frame index 0");
                Check.That(!sprite.IsPlaying, "then stops");
            }
            sprite.Play("first");
            Check.Equal(6, sprite.spriteId, "the first frame");
            Check.Equal("0@0", heard.Frames(), "its event");
            Check.That(!sprite.IsPlaying, "stopped");
            heard.Step(8);
            Check.Equal("", heard.Frames() + heard.Completions(), "nothing follows, no completion");

            // The clock counts frames: a random start at frame f stands at f, not at f times the rate.
            var starts = new HashSet<int>();
            for (int i = 0; i < 40; ++i)
            {
                sprite.Play("wander");
                int f = sprite.spriteId;
                starts.Add(f);
                Check.That(f >= 0 && f <= 3, "never the last frame: " + f);
                Check.Equal((float)f, sprite.clipTime, "the clock at the frame shown");
                Check.Near(f / 8.0, sprite.ElapsedClipSeconds, 1e-6, "elapsed seconds of the start");
                Check.That(sprite.IsPlaying, "it goes on playing");
                Check.Equal("0@" + heard.update, heard.Frames(), "its event names frame index 0");
            }
            Check.That(starts.Count > 1, "random starts: " + starts.Count);
            sprite.Play("wander");
            int start = sprite.spriteId;
            heard.Step(8);
            Check.Equal((start + 1) % 5, sprite.spriteId, "one frame on after 8 updates");
            heard.Frames();
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void SetFramePauseAndTheClock()
        {
            SpriteSheet2D sheet = Sheet();
            AnimatedSprite2D sprite = Animated(sheet, Clip("walk", ClipWrapMode2D.Repeat, sheet, 4, 8F));
            var heard = new Listener(sprite);
            sprite.SetFrame(2);
            Check.Equal("", heard.Frames(), "no clip: SetFrame does nothing");
            sprite.Play(0);
            sprite.SetFrame(2);
            MeshWrites.Reset();
            sprite.SetFrame(2);
            Check.Equal("2@0", heard.Frames(), "the same frame twice raises its event once");
            Check.Equal("vertices 0, uv 0, bounds 0", MeshWrites.Of(sprite.mesh, "vertices", "uv", "bounds"),
                        "and writes nothing the second time");
            // Frames of one layout switch sprite in place: no triangles or colours.
            sprite.SetFrame(3);
            Check.Equal("vertices 1, uv 1, bounds 1, triangles 0, colors 0, clear 0",
                        MeshWrites.Of(sprite.mesh, "vertices", "uv", "bounds", "triangles", "colors", "clear"), "a new frame");
            sprite.SetFrame(2);
            heard.Frames();
            sprite.SetFrame(5);
            Check.Equal(1, sprite.spriteId, "frame 5 of 4 is frame 1");
            sprite.SetFrame(-1);
            Check.Equal(1, sprite.spriteId, "a negative frame is ignored");
            Check.Equal(0F, sprite.clipTime, "SetFrame leaves the clock");
            heard.Frames();

            heard.Step(4);
            sprite.Pause();
            float clock = sprite.clipTime;
            heard.Step(20);
            Check.Equal(clock, sprite.clipTime, "paused: the clock stands");
            sprite.Resume();
            heard.Step(4);
            Check.Equal(clock + 0.5F, sprite.clipTime, "resumed from where it stood");
            AnimatedSprite2D.globalPause = true;
            heard.Step(4);
            AnimatedSprite2D.globalPause = false;
            Check.Equal(clock + 0.5F, sprite.clipTime, "the global pause holds every sprite");
            // The clock runs on scaled frame time.
            GameHost.SetTimeScale(0F);
            heard.Step(4);
            GameHost.SetTimeScale(1F);
            Check.Equal(clock + 0.5F, sprite.clipTime, "time scale 0 holds the clock");
            sprite.Stop();
            Check.That(!sprite.IsPlaying && sprite.CurrentClip == null, "stopped");
            Check.Equal(0F, sprite.ElapsedClipSeconds, "no clip: 0 seconds");
            int shown = sprite.spriteId;
            heard.Step(16);
            Check.Equal(shown, sprite.spriteId, "the shown sprite stays");

            sprite.PlayStartingAtFrame(0, 3);
            Check.Equal(3F, sprite.clipTime, "frame 3 of an 8 a second clip");
            heard.Step(1);
            Check.Equal(3, sprite.spriteId, "shown on the next update");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void BadIdsAndUnplayableClipsStopTheSpriteAndReportCompletion()
        {
            SpriteSheet2D sheet = Sheet();
            AnimatedSprite2D sprite = Animated(sheet, Clip("walk", ClipWrapMode2D.Repeat, sheet, 4, 8F),
                                               Clip("sway", ClipWrapMode2D.BackAndForth, sheet, 1, 8F),
                                               Clip("tail", ClipWrapMode2D.RepeatTail, sheet, 3, 8F, 3));
            var heard = new Listener(sprite);
            Host.StartCapture();
            foreach (int id in new[] {7, -1})
            {
                sprite.Play(0);
                sprite.Play(id);
                Check.That(!sprite.IsPlaying, "id " + id + " stops the sprite");
                Check.Equal(id, sprite.clipId, "the id is kept");
                Check.Equal(id + "@0", heard.Completions(), "completion reports the bad id");
            }
            sprite.Play("nothing");
            Check.Equal("-1@0", heard.Completions(), "an unknown name is -1");
            Check.Equal("", Host.TakeLog(), "bad ids log nothing");

            // A completion handler that chains another clip keeps it.
            sprite.completeHandler = (s, id) => s.Play(0);
            sprite.Play(9);
            Check.That(sprite.IsPlaying && sprite.clipId == 0, "the handler's clip plays");
            heard = new Listener(sprite);

            string[] refused = {"sway", "tail"};
            string[] reasons = {KitNames.ClipBackAndForthTooShort, KitNames.ClipLoopStartOutside};
            for (int i = 0; i < refused.Length; ++i)
            {
                sprite.Play(0);
                sprite.Play(refused[i]);
                string log = Host.TakeLog();
                Check.That(!sprite.IsPlaying, refused[i] + " is refused");
                Check.Equal((i + 1) + "@0", heard.Completions(), refused[i] + " reports completion");
                Check.That(log.Contains(string.Format(KitNames.RefusedClip, "Animated", i + 1, refused[i], reasons[i])),
                           refused[i] + " logged: " + log);
            }
            // Emptied while it plays: the sprite stands on its frame.
            sprite.Play(0);
            heard.Step(1);
            int standing = sprite.spriteId;
            Stepper.TakeLog();
            sprite.library.clips[0].frames = new SpriteAnimationFrame2D[0];
            heard.Step(16);
            Check.Equal(standing, sprite.spriteId, "an emptied clip shows nothing new");
            Check.Equal(0, Stepper.TakeLog().Length, "and raises nothing");
            heard = new Listener(sprite);
            sprite.library.clips[0].frames = null;
            sprite.Play(0);
            Check.That(!sprite.IsPlaying && Host.TakeLog().Contains(KitNames.ClipWithoutFrames), "no frame list: refused");
            heard.Completions();

            sprite.PlayStartingAtFrame(5, 2);
            string missing = Host.TakeLog();
            Check.That(missing.Contains(string.Format(KitNames.MissingClip, "Animated", 5, 2)), "a start frame of no clip: " + missing);
            Check.Equal("5@0", heard.Completions(), "completion with the id");
            Check.That(!sprite.IsPlaying, "stopped");
            sprite.library = null;
            sprite.Play(0);
            Check.Equal("0@0", heard.Completions(), "no library");
            Check.Equal(-1, sprite.FindClipIndex("walk"), "no library: no clip");
            Host.StopCapture();
            heard.Step(4);
            Check.Equal("", heard.Frames(), "nothing plays");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void ASpriteThatPlaysAutomaticallyStartsItsClipAndCanKeepABox()
        {
            SpriteSheet2D sheet = Sheet();
            var library = new GameObject("Clips").AddComponent<SpriteClipLibrary2D>();
            AnimatedSprites2DSheets.made.Add(library.gameObject);
            library.clips = new[] {Clip("a", ClipWrapMode2D.Repeat, sheet, 2, 8F), Clip("b", ClipWrapMode2D.Repeat, sheet, 2, 8F, 0, 4)};
            // Sprites whose definitions ask for no collider: the box is the sprite's own wish.
            foreach (SpriteDefinition2D definition in sheet.definitions)
                definition.colliderKind = ColliderKind2D.Disabled;
            AnimatedSprite2D sprite = AnimatedSprites2DSheets.Sprite<AnimatedSprite2D>("Auto", sheet);
            sprite.library = library;
            sprite.clipId = 1;
            sprite.playAutomatically = true;
            sprite.forceBoxCollider = true;
            sprite.gameObject.SetActive(true);
            Stepper.Step(1);
            Check.That(sprite.IsPlaying && sprite.CurrentClip == library.clips[1], "clip 1 plays from the start");
            Check.Equal(4, sprite.spriteId, "its first frame");
            Check.That(sprite.NeedsBoxCollider(), "the forced box");
            Check.NotNull(sprite.GetComponent<BoxCollider>(), "a box collider was added");
            AnimatedSprites2DSheets.Clear();
        }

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
            {
                Check.Equal(row.reason, row.clip.Unplayable(), row.clip.wrapMode + " of " + row.clip.FrameCount);
                // A clip edited into one of these while it plays shows nothing rather than throwing.
                if (row.reason != KitNames.ClipWithMissingFrame)
                    Check.Equal(SpriteAnimationClip2D.NoFrame, row.clip.FrameAt(5), row.clip.wrapMode + ": no frame to show");
            }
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
