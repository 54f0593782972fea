using HalvoEngine;

namespace HalvoCases.Floor
{
    // The effect helpers. Sounds are counted through the sound player's log line for an identifier it
    // has no clip for: each request of that identifier writes one.
    public static class FloorEffects
    {
        static int Requests(string log, string member)
        {
            return FloorKit.Count(log, GameNamesFoundations.Logs.NoClip + member + "\n");
        }

        [Case]
        static void TheEmitterSoundsOnStartAndBurstOnly()
        {
            FloorKit.Clear();
            FloorKit.MakeSoundPlayer(null);
            GameObject holder = FloorKit.Make("Celebration");
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = true;
            var effect = holder.AddComponent<ParticleSoundEmitter>();
            Stepper.Step(1);
            FloorKit.TakeLog();
            Check.That(!ParticleHost.Emits(emitter), "emission off after start");
            effect.StopEmitting();
            Check.Equal(0, Requests(FloorKit.TakeLog(), "Sound15"), "stopping is silent");
            effect.StartEmitting();
            effect.StartEmitting();
            Check.Equal(2, Requests(FloorKit.TakeLog(), "Sound15"), "two starts, two sounds");
            Check.That(ParticleHost.Emits(emitter), "emitting");
            effect.StopEmitting();
            Check.That(!ParticleHost.Emits(emitter), "stopped");
            emitter.ClearParticles();
            effect.EmitBurst();
            Check.Equal(1, Requests(FloorKit.TakeLog(), "Sound15"), "a burst sounds");
            Check.That(ParticleHost.Count(emitter) > 0 && !ParticleHost.Emits(emitter), "one burst, emission still off");
            FloorKit.Clear();
        }

        static HalvoEngine.Animation CharacterClips(GameObject holder)
        {
            return SceneClips.Animated(holder, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                                       GameNamesFoundations.Clips.CharacterSecondReaction);
        }

        // A character with its three clips over a fresh floor with a sound player.
        static CharacterAnimator MakeCharacter(out GameObject holder, out HalvoEngine.Animation clips)
        {
            FloorKit.Clear();
            FloorKit.MakeSoundPlayer(null);
            holder = FloorKit.Make("Character");
            clips = CharacterClips(holder);
            return holder.AddComponent<CharacterAnimator>();
        }

        // Idle 3 s at 1/64 s a frame: the first idle comes on the first frame past start + 3 (strictly),
        // then whenever more than 3 s have passed since the last; none while held.
        [Case]
        static void TheIdleClipComesStrictlyAfterItsInterval()
        {
            GameObject holder;
            HalvoEngine.Animation clips;
            CharacterAnimator character = MakeCharacter(out holder, out clips);
            Check.Equal(3F, character.idleInterval, "the interval");
            Stepper.Step(1);
            float start = character.lastIdleTime;
            Check.Equal(Time.time, start, "start noted");
            var idles = new System.Collections.Generic.List<int>();
            float last = start;
            for (int frame = 1; frame <= 400; ++frame)
            {
                Stepper.Step(1);
                if (character.lastIdleTime != last)
                {
                    idles.Add(frame);
                    last = character.lastIdleTime;
                    Check.That(clips.IsPlaying(GameNamesFoundations.Clips.CharacterIdle), "the idle clip plays at frame " + frame);
                }
            }
            // 192 frames are exactly 3 s: not yet; 193 is the first past it, and 386 the next.
            Check.Equal("193,386", string.Join(",", idles.ConvertAll(f => f.ToString()).ToArray()), "idle frames");

            FloorKit.TakeLog();
            character.ReactAndHoldIdle();
            Check.That(character.idleHeld && clips.IsPlaying(GameNamesFoundations.Clips.CharacterSecondReaction), "held, second reaction");
            float held = character.lastIdleTime;
            Stepper.Step(400);
            Check.Equal(held, character.lastIdleTime, "no idle while held");
            character.ReactAndResumeIdle();
            character.ReactAndResumeIdle();
            string log = FloorKit.TakeLog();
            Check.Equal(1, Requests(log, "Sound1"), "the second reaction's sound");
            Check.Equal(2, Requests(log, "Sound0"), "the first reaction's sound, twice");
            Check.That(!character.idleHeld && clips.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction), "idling again");
            // The interval has long passed: the idle comes at the next frame.
            Stepper.Step(1);
            Check.Equal(Time.time, character.lastIdleTime, "idle at once after resuming");
            character.DestroySelf();
            Stepper.Step(1);
            Check.That(holder == null, "destroyed by its own call");
            FloorKit.Clear();
        }

        // The character plays on the animation its object has now: one destroyed and replaced plays no more,
        // its successor takes the reactions and the idle.
        [Case]
        static void AReplacedAnimationIsTheOnePlayed()
        {
            GameObject holder;
            HalvoEngine.Animation first;
            CharacterAnimator character = MakeCharacter(out holder, out first);
            Stepper.Step(1);
            character.ReactAndHoldIdle();
            Check.That(first.IsPlaying(GameNamesFoundations.Clips.CharacterSecondReaction), "the first animation reacts");
            HalvoEngine.Object.DestroyImmediate(first);
            HalvoEngine.Animation second = CharacterClips(holder);
            character.ReactAndResumeIdle();
            Check.That(second.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction), "its successor reacts");
            Stepper.Step(200);
            Check.That(second.IsPlaying(GameNamesFoundations.Clips.CharacterIdle), "and idles");
            FloorKit.TakeLog();
            FloorKit.Clear();
        }

        [Case]
        static void TwoClipsEachWithTheSound()
        {
            FloorKit.Clear();
            FloorKit.MakeSoundPlayer(null);
            GameObject holder = FloorKit.Make("Two clips");
            HalvoEngine.Animation clips = SceneClips.Animated(holder, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            var animator = holder.AddComponent<TwoClipAnimator>();
            Stepper.Step(1);
            FloorKit.TakeLog();
            animator.PlayFirstClip();
            Check.That(clips.IsPlaying(GameNamesFoundations.Clips.FirstClip), "the first clip");
            animator.PlaySecondClip();
            Check.That(clips.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the second clip");
            Check.Equal(2, Requests(FloorKit.TakeLog(), "Sound3"), "a sound with each");
            FloorKit.Clear();
        }

        static DragContainer MakeContainer(Vector3 at)
        {
            GameObject holder = FloorKit.Make("Container");
            holder.transform.position = at;
            holder.AddComponent<BoxCollider>();
            holder.AddComponent<InputDispatcher>();
            var area = new GameObject(GameNamesFoundations.Children.DropArea);
            area.transform.parent = holder.transform;
            // Behind the container's own box, which the presses hit.
            area.transform.localPosition = new Vector3(0F, 0F, 0.6F);
            var box = area.AddComponent<BoxCollider>();
            box.size = new Vector3(2F, 1F, 0.1F);
            var container = holder.AddComponent<DragContainer>();
            Stepper.Step(1);
            return container;
        }

        [Case]
        static void APressDragsInXAndYAndAnyReleaseEndsIt()
        {
            FloorKit.Clear();
            FloorKit.MakeCamera();
            DragContainer container = MakeContainer(new Vector3(1F, 1F, 2F));
            Check.NotNull(container.depthReference, "the drop area found");
            // A press beside it starts nothing.
            SceneFinger.Down(SceneFinger.PixelOf(new Vector3(-2F, -2F, 0F)));
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(-1F, -3F, 0F)));
            Check.That(!container.dragging, "a press elsewhere");
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(-1F, -3F, 0F)));

            SceneFinger.Down(SceneFinger.PixelOf(new Vector3(1F, 1F, 0F)));
            Check.That(container.dragging, "pressed on it");
            foreach (Vector3 to in new[] { new Vector3(0F, 0F, 0F), new Vector3(-2.5F, 3F, 0F), new Vector3(3F, -4F, 0F) })
            {
                SceneFinger.Move(SceneFinger.PixelOf(to));
                Vector3 at = container.transform.position;
                Check.Near(to.x, at.x, 0.02, "x follows");
                Check.Near(to.y, at.y, 0.02, "y follows");
                Check.Equal(2F, at.z, "z never changes");
            }
            // Released far from it.
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(-3F, 4F, 0F)));
            Check.That(!container.dragging, "the release ends it");
            Vector3 resting = container.transform.position;
            SceneFinger.Down(SceneFinger.PixelOf(new Vector3(0F, 4F, 0F)));
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(1F, 4F, 0F)));
            Check.Equal(resting, container.transform.position, "a later press elsewhere moves nothing");
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(1F, 4F, 0F)));
            FloorKit.Clear();
        }

        [Case]
        static void TwoDropsLandAtIndependentPointsInside()
        {
            FloorKit.Clear();
            DragContainer container = MakeContainer(new Vector3(1F, 1F, 2F));
            float radius = new Vector3(1F, 0.5F, 0.05F).magnitude;
            GameObject first = FloorKit.Make("First");
            GameObject second = FloorKit.Make("Second");
            container.DropInside(first);
            container.DropInside(second);
            foreach (GameObject item in new[] { first, second })
            {
                Check.That(item.transform.parent == container.transform, item.name + " is a child");
                Vector3 at = item.transform.position;
                Check.Near(2.6, at.z, 1e-5, item.name + ": the drop area's z");
                float off = new Vector2(at.x - 1F, at.y - 1F).magnitude;
                Check.That(off <= radius + 1e-4F, item.name + " within the area's reach: " + off);
            }
            Check.That(first.transform.position != second.transform.position, "independent points");
            FloorKit.Clear();
        }
    }
}
