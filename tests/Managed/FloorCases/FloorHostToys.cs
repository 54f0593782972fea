using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The host figure's idle timer and clip events, the two group toggles and the picture cycler.
    public static class FloorHostToys
    {
        sealed class HostParts
        {
            public FloorHost host;
            public HalvoEngine.Animation clips;
            public Renderer front;
            public Renderer back;
            public FixtureControl pose;
            public FixtureControl[] group;
        }

        static FixtureControl TwoClipSprite(GameObject parent, string name)
        {
            GameObject holder = ExtrasKit.Child(parent, name, Vector3.zero);
            return ExtrasKit.Sprite(holder, ExtrasKit.Frames("First", 3), ExtrasKit.Frames("Second", 3));
        }

        static HostParts MakeHost()
        {
            FloorKit.MakeCamera();
            GameObject holder = FloorKit.Make("Host");
            holder.SetActive(false);
            var parts = new HostParts();
            parts.clips = SceneClips.Animated(holder, GameNamesFloorExtras.Clips.HostIdle, GameNamesFloorExtras.Clips.HostGreeting);
            parts.front = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.HostFront, Vector3.zero).AddComponent<MeshRenderer>();
            parts.back = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.HostBack, Vector3.zero).AddComponent<MeshRenderer>();
            GameObject figure = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.HostFigure, Vector3.zero);
            parts.pose = TwoClipSprite(figure, GameNamesFloorExtras.Children.HostPose);
            GameObject group = ExtrasKit.Child(figure, GameNamesFloorExtras.Children.HostSprites, Vector3.zero);
            parts.group = new[] { TwoClipSprite(group, "Eyes"), TwoClipSprite(group, "Mouth") };
            parts.host = holder.AddComponent<FloorHost>();
            holder.SetActive(true);
            Stepper.Step(1);
            return parts;
        }

        // The seconds after start at which a clip began, over the span.
        static List<int> ClipStarts(HostParts parts, float start, float seconds, float greetAt)
        {
            var starts = new List<int>();
            bool was = parts.clips.isPlaying;
            bool greeted = false;
            while (Time.time - start < seconds)
            {
                if (!greeted && Time.time - start >= greetAt)
                {
                    greeted = true;
                    parts.host.PlayGreeting();
                }
                Stepper.Step(1);
                bool now = parts.clips.isPlaying;
                if (now && !was)
                    starts.Add(Mathf.RoundToInt((Time.time - start) * 10F));
                was = now;
            }
            return starts;
        }

        static string Tenths(List<int> starts)
        {
            return string.Join(",", starts.ConvertAll(t => (t / 10F).ToString("F1")).ToArray());
        }

        [Case]
        static void TheHostIdlesTenSecondsInThenEveryEight()
        {
            var rows = new[]
            {
                new { greetAt = 100F, starts = "10.0,18.0,26.0" },
                // A greeting still playing at the first idle step: skipped, the timer goes on.
                new { greetAt = 9.5F, starts = "9.5,18.0,26.0" },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                HostParts parts = MakeHost();
                Check.That(parts.host.partA == parts.front.transform && parts.host.partB == parts.back.transform, "parts found");
                Check.That(parts.host.poseHolder == parts.pose.transform && parts.host.spriteGroup == parts.group[0].transform.parent,
                           "pose and group found");
                Check.That(parts.front.enabled && !parts.back.enabled, "the back part starts hidden");
                float start = Time.time - Stepper.step;
                string starts = Tenths(ClipStarts(parts, start, 27F, row.greetAt));
                Check.Equal(row.starts, starts, "greeting at " + row.greetAt + ": clip starts");
            }
            FloorKit.Clear();
        }

        [Case]
        static void AnIdleStepPlaysOneOfTwoClips()
        {
            FloorKit.Clear();
            HostParts parts = MakeHost();
            var seen = new HashSet<string>();
            for (int i = 0; i < 20; ++i)
            {
                parts.clips.Stop();
                parts.host.PlayIdle();
                foreach (string clip in new[] { GameNamesFloorExtras.Clips.HostIdle, GameNamesFloorExtras.Clips.HostGreeting })
                    if (parts.clips.IsPlaying(clip))
                        seen.Add(clip);
            }
            Check.Equal(2, seen.Count, "both clips come up");
            parts.clips.Stop();
            parts.host.PlaySecondClip();
            Check.That(parts.clips.IsPlaying(GameNamesFloorExtras.Clips.HostIdle), "the second clip");
            parts.host.PlayGreeting();
            Check.That(parts.clips.IsPlaying(GameNamesFloorExtras.Clips.HostGreeting), "the greeting");
            FloorKit.Clear();
        }

        // The clips' events by name: parts shown and hidden, the group and the pose on animation 0 or 1.
        [Case]
        static void TheClipEventsSwitchPartsAndSprites()
        {
            FloorKit.Clear();
            HostParts parts = MakeHost();
            GameObject host = parts.host.gameObject;
            host.SendMessage(GameNamesFloorExtras.Messages.HideFront);
            host.SendMessage(GameNamesFloorExtras.Messages.ShowBack);
            Check.That(!parts.front.enabled && parts.back.enabled, "front hidden, back shown");
            host.SendMessage(GameNamesFloorExtras.Messages.ShowFront);
            host.SendMessage(GameNamesFloorExtras.Messages.HideBack);
            Check.That(parts.front.enabled && !parts.back.enabled, "front shown, back hidden");
            var rows = new[]
            {
                new { message = GameNamesFloorExtras.Messages.GroupSecond, group = 1, pose = -1 },
                new { message = GameNamesFloorExtras.Messages.GroupFirst, group = 0, pose = -1 },
                new { message = GameNamesFloorExtras.Messages.PoseSecond, group = 0, pose = 1 },
                new { message = GameNamesFloorExtras.Messages.PoseFirst, group = 0, pose = 0 },
            };
            foreach (var row in rows)
            {
                host.SendMessage(row.message);
                foreach (FixtureControl sprite in parts.group)
                    Check.That(sprite.CurrentAnimation == sprite.animations[row.group] && sprite.Animating,
                               row.message + ": " + sprite.name + " plays animation " + row.group);
                if (row.pose >= 0)
                    Check.That(parts.pose.CurrentAnimation == parts.pose.animations[row.pose] && parts.pose.Animating,
                               row.message + ": the pose plays animation " + row.pose);
                else
                    Check.That(parts.pose.CurrentAnimation == null, row.message + ": the pose untouched");
            }
            host.SendMessage(GameNamesFloorExtras.Messages.RefreshPose);
            Check.That(!parts.pose.Animating, "refreshed: the pose stopped");
            FloorKit.Clear();
        }

        // The group's events play the sprites the group holds at that moment, active ones only: one added after
        // the first event plays too, one switched off or destroyed is left; and they allocate nothing.
        [Case]
        static void TheGroupEventsPlayTheGroupAsItIsThen()
        {
            FloorKit.Clear();
            HostParts parts = MakeHost();
            GameObject host = parts.host.gameObject;
            host.SendMessage(GameNamesFloorExtras.Messages.GroupSecond);
            Transform group = parts.group[0].transform.parent;
            FixtureControl added = TwoClipSprite(group.gameObject, "Nose");
            FixtureControl nested = TwoClipSprite(added.gameObject, "Freckles");
            FixtureControl switchedOff = parts.group[1];
            switchedOff.gameObject.SetActive(false);
            Stepper.Step(1);
            host.SendMessage(GameNamesFloorExtras.Messages.GroupFirst);
            Check.That(parts.group[0].CurrentAnimation == parts.group[0].animations[0], "the first sprite plays animation 0");
            Check.That(switchedOff.CurrentAnimation == switchedOff.animations[1], "the switched-off sprite keeps animation 1");
            Check.That(added.CurrentAnimation == added.animations[0] && nested.CurrentAnimation == nested.animations[0],
                       "the added sprite and its child play animation 0");
            Object.DestroyImmediate(added.gameObject);
            host.SendMessage(GameNamesFloorExtras.Messages.GroupSecond);
            Check.That(parts.group[0].CurrentAnimation == parts.group[0].animations[1], "after the destroyed one: animation 1");

            long before = System.GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 100; ++i)
                parts.host.PlayGroupFirst();
            Check.Equal(0L, System.GC.GetAllocatedBytesForCurrentThread() - before, "bytes over 100 group events");
            FloorKit.Clear();
        }

        // Switching on sounds, shows and makes the page's seated customers react; switching off is silent.
        [Case]
        static void TheGroupTogglesShowAndWakeTheirPage()
        {
            var rows = new[] { new { sprites = true, page = 1 }, new { sprites = false, page = 2 } };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                FloorKit.MakeCamera();
                GastrovellClientBehaviour[] seated = ExtrasKit.SeatedFloor();
                string kind = row.sprites ? "sprite group" : "renderer group";
                GameObject toy = ExtrasKit.Target("Toggle", null, new Vector3(0F, 2F, 0F));
                toy.SetActive(false);
                toy.AddComponent<AudioSource>();
                Renderer own = null;
                var shown = new List<Renderer>();
                var sprites = new List<FixtureControl>();
                FixtureControl ownSprite = null;
                if (row.sprites)
                {
                    ownSprite = ExtrasKit.Sprite(toy, ExtrasKit.Frames("Still", 1));
                    for (int i = 0; i < 2; ++i)
                        sprites.Add(ExtrasKit.Sprite(ExtrasKit.Child(toy, "Light" + i, new Vector3(i, 2F, 0F)), ExtrasKit.Frames("Still", 1)));
                    toy.AddComponent<SpriteGroupToggle>().switchSound = SceneClips.Clip("switch", 5F);
                }
                else
                {
                    own = toy.AddComponent<MeshRenderer>();
                    shown.Add(own);
                    shown.Add(ExtrasKit.Child(toy, "Lamp", new Vector3(1F, 2F, 0F)).AddComponent<MeshRenderer>());
                    toy.AddComponent<RendererGroupToggle>().switchSound = SceneClips.Clip("switch", 5F);
                }
                toy.SetActive(true);
                Stepper.Step(1);
                if (row.sprites)
                {
                    own = ownSprite.renderer;
                    foreach (FixtureControl sprite in sprites)
                        shown.Add(sprite.renderer);
                }
                if (!row.sprites)
                    Check.That(shown.TrueForAll(r => !r.enabled), kind + ": everything off at start");
                for (int press = 1; press <= 4; ++press)
                {
                    bool on = press % 2 == 1;
                    ExtrasKit.Tap(toy);
                    string name = kind + " press " + press + ": ";
                    Check.That(shown.TrueForAll(r => r.enabled == on), name + "shown " + on);
                    Check.Equal((press + 1) / 2, ExtrasKit.OneShots(toy), name + "a sound only when switching on");
                    int reactions = (press + 1) / 2;
                    Check.Equal(row.page == 1 ? reactions + ",0" : "0," + reactions, ExtrasKit.Reactions(seated),
                                name + "page " + row.page + " reacts only when switching on");
                }
                if (row.sprites)
                    Check.That(own.enabled, kind + ": its own sprite is not of the group");
            }
            FloorKit.Clear();
        }

        [Case]
        static void ThePictureStepsThroughItsFramesUnlessTheFloorIsDragged()
        {
            FloorKit.Clear();
            ItemDragger scroller = FloorScroller.MakeFloor();
            GameObject holder = ExtrasKit.Target("Picture", null, new Vector3(0F, 2F, -1F));
            holder.SetActive(false);
            holder.AddComponent<AudioSource>().clip = SceneClips.Clip("flip", 5F);
            FixtureControl sprite = ExtrasKit.Sprite(holder, ExtrasKit.Frames("Pictures", 3, 0F));
            PictureCycler picture = holder.AddComponent<PictureCycler>();
            picture.frame = 1;
            holder.SetActive(true);
            Stepper.Step(1);
            Check.Equal(1, sprite.CurrentAnimation.CurrentFrame, "starts on its configured frame");
            var frames = new List<int>();
            for (int i = 0; i < 4; ++i)
            {
                ExtrasKit.Tap(holder);
                frames.Add(sprite.CurrentAnimation.CurrentFrame);
                Check.Equal(sprite.CurrentAnimation.CurrentFrame, picture.frame, "the frame kept");
                Check.That(holder.audio.isPlaying, "the sound plays");
            }
            Check.Equal("2,0,1,2", string.Join(",", frames.ConvertAll(f => f.ToString()).ToArray()), "steps and wraps");
            holder.audio.Stop();
            // A drag that starts elsewhere and passes over the picture: the tap there does nothing.
            scroller.state = ItemDragger.Dragging;
            picture.OnPressBegan();
            Check.Equal(2, sprite.CurrentAnimation.CurrentFrame, "no step while the floor is dragged");
            Check.That(!holder.audio.isPlaying, "no sound");
            scroller.state = ItemDragger.Idle;
            FloorKit.Clear();
        }
    }
}
