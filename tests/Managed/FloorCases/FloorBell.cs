using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The service bell: three rings, then it rests after 450 untouched updates and wakes 300 later.
    public static class FloorBell
    {
        sealed class Bell
        {
            public ServiceBell bell;
            public FixtureControl counter;
            public FixtureControl light;
            public FixtureControl effect;
            public HalvoEngine.Animation stand;
            public int counterPlays;
        }

        // The counter's three animations are stills (so nothing runs between the replays) unless asked to
        // run for a while.
        static Bell MakeBell(bool runningCounter)
        {
            GameObject stand = FloorKit.Make("BellStand");
            stand.SetActive(false);
            var made = new Bell();
            made.stand = SceneClips.Animated(stand, GameNamesFloorExtras.Clips.BellWake, GameNamesFloorExtras.Clips.BellRest);
            GameObject holder = ExtrasKit.Target("Bell", stand, new Vector3(0F, 0F, -1F));
            holder.AddComponent<AudioSource>();
            int frames = runningCounter ? 4 : 1;
            made.counter = ExtrasKit.Sprite(holder, ExtrasKit.Frames("Count0", frames, 2F), ExtrasKit.Frames("Count1", frames, 2F),
                                            ExtrasKit.Frames("Count2", frames, 2F));
            made.light = ExtrasKit.Sprite(ExtrasKit.Child(stand, GameNamesFloorExtras.Children.BellLight, Vector3.zero),
                                          ExtrasKit.Frames("Light", 1));
            made.effect = ExtrasKit.Sprite(ExtrasKit.Child(stand, GameNamesFloorExtras.Children.BellEffect, Vector3.zero),
                                           ExtrasKit.Frames("Ring", 3));
            made.bell = holder.AddComponent<ServiceBell>();
            made.bell.ringSound = SceneClips.Clip("ring", 10F);
            stand.SetActive(true);
            Stepper.Step(1);
            made.counter.SetCompletionCallback(sprite => ++made.counterPlays);
            return made;
        }

        [Case]
        static void ThreeRingsThenSilence()
        {
            FloorKit.Clear();
            FloorKit.MakeCamera();
            GastrovellClientBehaviour[] seated = ExtrasKit.SeatedFloor();
            Bell made = MakeBell(false);
            Check.That(made.bell.counterSprite == made.counter && made.bell.effectSprite == made.effect, "sprites found");
            Check.That(made.bell.effectObject == made.light.gameObject && made.bell.parentAnimation == made.stand, "parts found");
            made.effect.Hide(true);
            for (int press = 1; press <= 4; ++press)
            {
                made.effect.StopAnimation();
                ExtrasKit.Tap(made.bell.gameObject);
                string name = "press " + press + ": ";
                int rings = Mathf.Min(press, 3);
                Check.Equal(press, made.bell.uses, name + "counted");
                Check.Equal(rings, ExtrasKit.OneShots(made.bell.gameObject), name + "rings");
                Check.Equal("0," + rings, ExtrasKit.Reactions(seated), name + "the second page reacts");
                Check.Equal(press <= 3, made.effect.CurrentAnimation != null && !made.effect.IsHidden() && made.effect.Animating,
                            name + "the ring effect shown and playing");
                if (press < 3)
                    Check.That(!made.counter.IsHidden() && made.counter.CurrentAnimation == made.counter.animations[press],
                               name + "the counter shows animation " + press);
                else
                    Check.That(made.counter.IsHidden() && made.light.IsHidden(), name + "counter and light hidden");
            }
            FloorKit.Clear();
        }

        // After a press, untouched: the counter replays on the 1st, 151st, 301st and 451st update, the rest
        // clip plays on the 452nd, the wake-up clip 302 updates after that, with the count back to 0.
        [Case]
        static void UntouchedItRestsAndWakes()
        {
            FloorKit.Clear();
            FloorKit.MakeCamera();
            Bell made = MakeBell(false);
            made.bell.OnPressBegan();
            made.counterPlays = 0;
            var replays = new List<int>();
            int rest = -1, wake = -1;
            for (int update = 1; update <= 800; ++update)
            {
                int before = made.counterPlays;
                Stepper.Step(1);
                if (made.counterPlays != before && rest < 0)
                    replays.Add(update);
                if (rest < 0 && made.stand.IsPlaying(GameNamesFloorExtras.Clips.BellRest))
                {
                    rest = update;
                    Check.That(made.bell.resting, "resting");
                }
                if (wake < 0 && made.stand.IsPlaying(GameNamesFloorExtras.Clips.BellWake))
                {
                    wake = update;
                    Check.Equal(0, made.bell.uses, "the count reset");
                    Check.That(!made.bell.resting && !made.counter.IsHidden() && !made.light.IsHidden(), "awake, counter and light shown");
                    Check.That(made.counter.CurrentAnimation == made.counter.animations[0] && made.counter.CurrentAnimation.CurrentFrame == 0,
                               "the counter on animation 0, frame 0");
                }
            }
            Check.Equal("1,151,301,451", string.Join(",", replays.ConvertAll(u => u.ToString()).ToArray()), "replays");
            Check.Equal(452, rest, "the rest clip");
            Check.Equal(452 + 302, wake, "the wake-up clip");
            FloorKit.Clear();
        }

        // While resting presses count but ring nothing, and do not end the rest; a running counter
        // animation holds the replay back.
        [Case]
        static void RestingPressesAndARunningCounter()
        {
            FloorKit.Clear();
            FloorKit.MakeCamera();
            Bell made = MakeBell(false);
            made.bell.OnPressBegan();
            while (!made.bell.resting)
                Stepper.Step(1);
            int rings = ExtrasKit.OneShots(made.bell.gameObject);
            made.bell.OnPressBegan();
            Check.Equal(2, made.bell.uses, "a press while resting counts");
            Check.Equal(rings, ExtrasKit.OneShots(made.bell.gameObject), "and rings nothing");
            Check.That(made.bell.resting, "the rest goes on");
            Stepper.Step(302);
            Check.That(!made.bell.resting && made.bell.uses == 0, "awake on time regardless");

            FloorKit.Clear();
            FloorKit.MakeCamera();
            made = MakeBell(true);
            made.bell.OnPressBegan();
            made.counterPlays = 0;
            Stepper.Step(1);
            Check.Equal(0, made.counterPlays, "no replay over a running counter");
            Check.That(made.counter.Animating, "the press's counter animation still runs");
            FloorKit.Clear();
        }
    }
}
