using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.StirServe
{
    // The pouring item, the scrub target's contacts and cycles, and the rubbing tool's two modes.
    public static class StirServeScrub
    {
        [Case]
        static void APouringItemPoursOnlyOverTheZoneAndGoesWhenThePourEnds()
        {
            StirServeKit.Clear();
            var f = new ServeFixture();
            f.second.enabled = true;
            Stepper.Step(1);
            FloorKit.TakeLog();
            GameObject item = f.pouring.gameObject;
            Vector3 outside = f.PointerForTip(item, ServeFixture.ZoneAt + new Vector3(-1.2F, 0F, 0F));
            StirServeKit.Drag(item.transform.position, outside);
            Check.Near(outside.x, item.transform.position.x, 0.02, "left where let go");
            Check.That(item.collider.enabled && !f.pouring.dragging, "free to be taken again");
            Check.That(!f.target.active, "nothing poured");
            Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 1), "its character reacted");

            StirServeKit.Drag(item.transform.position, f.PointerForTip(item, ServeFixture.ZoneAt + new Vector3(0.5F, 0.5F, 0F)));
            Check.Near(ServeFixture.PouringPointAt.x, item.transform.position.x, 1e-4, "at the pouring point, x");
            Check.Near(ServeFixture.PouringPointAt.y, item.transform.position.y, 1e-4, "y");
            Check.Near(ServeFixture.PouringPointAt.z, item.transform.position.z, 1e-4, "z");
            Check.That(!item.collider.enabled, "no more presses");
            string log = FloorKit.TakeLog();
            Check.Equal(1, StirServeKit.Sounds(log, 43), "the pouring sound");
            Check.Equal(0, StirServeKit.Sounds(log, 1), "no second reaction");
            var target = f.pourTarget.GetComponent<CompositeSpriteControl>();
            var stream = f.stream.GetComponent<CompositeSpriteControl>();
            Check.That(!target.IsHidden() && target.Animating, "the pour target shows and plays");
            Check.That(!stream.IsHidden() && stream.Animating, "the stream too");
            Stepper.Step(1);
            Check.That(f.target.active, "the scrub target grows in while the pour plays");
            Check.That(!f.target.GetComponent<CompositeSpriteControl>().IsHidden(), "shown");
            Check.That(f.target.capsule.enabled, "its capsule on");
            Check.That(ParticleHost.Emits(f.foam), "with foam");
            Stepper.Step(30);
            Check.That(f.target.transform.localScale.x > 0.1F && f.target.transform.localScale.x < 1F, "growing");
            // The pour target's eight frames at 8 a second.
            for (int frame = 0; frame < 80 && item != null; ++frame)
                Stepper.Step(1);
            Check.That(item == null, "gone when the pour target's animation ends");
            Check.Equal(1, f.target.frame, "the target on its first frame");
            var look = f.target.GetComponent<CompositeSpriteControl>();
            Check.That(look.CurrentAnimIndex == 0 && look.animations[0].CurrentFrame == 0, "showing frame 0 of animation 0");
            Stepper.Step(160);
            Check.Near(1.0, f.target.transform.localScale.x, 1e-4, "grown to 1 in 3 s");
            FloorKit.Clear();
        }

        [Case]
        static void ScrubCyclesRevealSpotsShrinkTheCapsuleAndStepToClean()
        {
            var table = new[] {
                new { spots = 12, first = 8, second = 12 },
                new { spots = 20, first = 8, second = 15 },
                new { spots = 5, first = 5, second = 5 },
            };
            foreach (var row in table)
            {
                StirServeKit.Clear();
                var f = new ServeFixture(row.spots);
                Stepper.Step(1);
                FloorKit.TakeLog();
                string name = row.spots + " spots: ";
                f.target.AdvanceFrame();
                var look = f.target.GetComponent<CompositeSpriteControl>();
                for (int i = 0; i < 30; ++i)
                    f.target.Scrub(null);
                Check.Equal(Mathf.Min(6, row.spots), f.Revealed(), name + "six in the first 30 contacts");
                Check.Equal(1, f.target.frame, name + "no step yet");
                f.target.Scrub(null);
                Check.Equal(row.first, f.Revealed(), name + "the first cycle of 31");
                Check.Equal(2, f.target.frame, name + "frame 2");
                Check.Near(0.5, f.target.capsule.radius, 1e-5, name + "radius shrunk");
                Check.Near(2.0, f.target.capsule.height, 1e-5, name + "height shrunk");
                Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 44), name + "the sparkle's sound");
                Check.Equal(SparkleBurst.BurstParticles, ParticleHost.Count(f.sparkle), name + "its burst");
                for (int i = 0; i < 29; ++i)
                    f.target.Scrub(null);
                Check.Equal(2, f.target.frame, name + "29 more are not a cycle");
                f.target.Scrub(null);
                Check.Equal(row.second, f.Revealed(), name + "the second cycle of 30");
                Check.Equal(3, f.target.frame, name + "frame 3");
                var frames = new List<int> { 2, 3 };
                for (int cycle = 3; cycle <= 6; ++cycle)
                {
                    for (int i = 0; i < 30; ++i)
                        f.target.Scrub(null);
                    frames.Add(f.target.clean ? -1 : f.target.frame);
                }
                Check.Equal("2,3,4,5,-1", KitchenKit.Runs(frames), name + "frames 2 to 5, then clean");
                Check.That(look.CurrentAnimIndex == 1, name + "the clean animation");
                // The capsule stops at nothing instead of turning inside out.
                Check.Equal(0F, f.target.capsule.radius, name + "radius at 0");
                Check.Equal(0F, f.target.capsule.height, name + "height at 0");
                FloorKit.Clear();
            }
            // The revealed spots grew from nothing to a fifth to nine tenths of their size, with their decals.
            StirServeKit.Clear();
            var g = new ServeFixture(3);
            Stepper.Step(1);
            for (int i = 0; i < 11; ++i)
                g.target.Scrub(null);
            foreach (ScrubSpot spot in g.spots)
            {
                var sprite = spot.GetComponent<CompositeSpriteControl>();
                Check.That(sprite.width >= 0.2F - 1e-5F && sprite.width <= 0.9F + 1e-5F, spot.name + " sized " + sprite.width);
                Check.Near(sprite.width, sprite.height, 1e-5, spot.name + " evenly");
                Check.That(spot.collider.enabled, spot.name + " can be hit");
                foreach (SpotDecal decal in spot.decals)
                    Check.That(decal.renderer.enabled, decal.name + " revealed");
            }
            FloorKit.Clear();
        }

        static void Ready(ServeFixture f)
        {
            f.third.enabled = true;
            Stepper.Step(1);
            f.target.Activate();
            Stepper.Step(200);
            FloorKit.TakeLog();
        }

        [Case]
        static void TheDraggedToolOverTheCapsuleScrubsOncePerPhysicsStep()
        {
            StirServeKit.Clear();
            var f = new ServeFixture();
            Ready(f);
            GameObject tool = f.rubbing.gameObject;
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            Check.That(f.rubbing.dragging, "the press reaches the tool's trigger");
            SceneFinger.Move(KitchenKit.Pixel(ServeFixture.TargetAt + new Vector3(0.2F, 0.1F, 0F)));
            SceneFinger.Hold(KitchenKit.Pixel(ServeFixture.TargetAt + new Vector3(0.2F, 0.1F, 0F)));
            // The first overlapping step begins the contact; the ones after it rub.
            int before = f.target.contactCount;
            var counts = new List<int>();
            for (int i = 0; i < 12; ++i)
            {
                SceneFinger.Move(KitchenKit.Pixel(ServeFixture.TargetAt + new Vector3(0.4F * (i % 2), 0.1F, 0F)));
                counts.Add(f.target.contactCount);
            }
            for (int i = 0; i < counts.Count; ++i)
                Check.Equal(before + 1 + i, counts[i], "one contact a frame, " + i);
            SceneFinger.Up(KitchenKit.Pixel(ServeFixture.TargetAt));
            int released = f.target.contactCount;
            Stepper.Step(10);
            Check.That(f.target.contactCount <= released + 1, "let go over the target, it no longer rubs");
            // Two physics steps a frame: two contacts a frame.
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            Check.That(f.rubbing.dragging, "pressed again over the target");
            Stepper.fixedTimestep = Stepper.step / 2F;
            int start = f.target.contactCount;
            SceneFinger.Hold(KitchenKit.Pixel(tool.transform.position));
            SceneFinger.Hold(KitchenKit.Pixel(tool.transform.position));
            Check.Equal(start + 4, f.target.contactCount, "a contact per physics step");
            Stepper.fixedTimestep = 0F;
            SceneFinger.Up(KitchenKit.Pixel(tool.transform.position));
            FloorKit.Clear();
        }

        [Case]
        static void ARubbingToolInMode0FinishesOnlyOnAHeldFrameOnceTheTargetIsClean()
        {
            StirServeKit.Clear();
            var f = new ServeFixture(12, 0);
            Ready(f);
            GameObject tool = f.rubbing.gameObject;
            Vector3 aside = new Vector3(-2.5F, 0F, 0F);
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            for (int i = 0; i < 20; ++i)
                SceneFinger.Move(KitchenKit.Pixel(aside + new Vector3(0.3F * (i % 2), 0F, 0F)));
            Check.That(f.rubbing.dragging && StirServeKit.sound.IsPlaying(), "dragged with its sound");
            Check.Near(aside.x + 0.3F, tool.transform.position.x, 0.02, "following the pointer");
            Check.Equal(0F, f.rubbing.rubTime, "mode 0 measures nothing");
            SceneFinger.Up(KitchenKit.Pixel(aside));
            Check.That(!f.rubbing.dragging && !StirServeKit.sound.IsPlaying(), "let go: no drag, no sound");
            f.target.BecomeClean();
            SceneFinger.Down(KitchenKit.Pixel(new Vector3(2.5F, -1F, 0F)));
            for (int i = 0; i < 20; ++i)
                SceneFinger.Hold(KitchenKit.Pixel(new Vector3(2.5F, -1F, 0F)));
            SceneFinger.Up(KitchenKit.Pixel(new Vector3(2.5F, -1F, 0F)));
            Check.That(tool != null, "clean, but not held: it waits");
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            if (tool != null)
                SceneFinger.Hold(KitchenKit.Pixel(aside));
            Check.That(tool == null, "pressed again and held while clean: gone");
            SceneFinger.Up(KitchenKit.Pixel(aside));
            FloorKit.Clear();
        }

        [Case]
        static void ARubbingToolInMode1CountsOnlyFramesMovedFarEnoughUpToASecond()
        {
            StirServeKit.Clear();
            var f = new ServeFixture(12, 1);
            Ready(f);
            GameObject tool = f.rubbing.gameObject;
            Vector3 at = new Vector3(-2F, 0F, 0F);
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            SceneFinger.Move(KitchenKit.Pixel(at));
            float moved = f.rubbing.rubTime;
            for (int i = 0; i < 30; ++i)
                SceneFinger.Hold(KitchenKit.Pixel(at));
            Check.Equal(moved, f.rubbing.rubTime, "a still pointer gathers nothing");
            // Slow: 0.15 a frame counts every second frame.
            for (int i = 1; i <= 20; ++i)
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(0.15F * i, 0F, 0F)));
            Check.Near(moved + 10F / 64F, f.rubbing.rubTime, 1e-5, "ten of twenty slow frames counted");
            float slow = f.rubbing.rubTime;
            int frames = 0;
            Vector3 back = at + new Vector3(3F, 0F, 0F);
            while (tool != null && frames < 100)
            {
                ++frames;
                SceneFinger.Move(KitchenKit.Pixel(back + new Vector3(0.3F * (frames % 2), 0F, 0F)));
            }
            Check.That(tool == null, "done and gone");
            Check.Equal((int)System.Math.Ceiling((1F - slow) * 64F - 1e-4F), frames, "after the frames that make up a second");
            Check.That(FloorKit.Count(FloorKit.TakeLog(), GameNamesStirServe.Logs.MeasuringRub) > 60, "measured every frame");
            FloorKit.Clear();
        }
    }
}
