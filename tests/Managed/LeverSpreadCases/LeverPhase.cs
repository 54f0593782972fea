using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.LeverSpread
{
    // The item's drop onto the target, the lever's pull and snap, its pumping and the way to the spread phase.
    public static class LeverPhase
    {
        // Over the target: x strictly inside the target collider's x range and y strictly above 4.0, whatever
        // the z and the bounds' own y range. Placed exactly and released through the release message.
        [Case]
        static void TheItemDropsOnlyStrictlyInsideTheTargetsXRangeAndAboveFour()
        {
            var releases = new[] {
                new { dx = 0F, x = -1, y = 4.5F, z = -1F, drops = false, what = "at the left edge" },
                new { dx = 0.01F, x = -1, y = 4.5F, z = -1F, drops = true, what = "just inside the left edge" },
                new { dx = 0F, x = 1, y = 4.5F, z = -1F, drops = false, what = "at the right edge" },
                new { dx = -0.01F, x = 1, y = 4.5F, z = -1F, drops = true, what = "just inside the right edge" },
                new { dx = 0F, x = 0, y = 4.0F, z = -1F, drops = false, what = "at 4.0" },
                new { dx = 0F, x = 0, y = 4.001F, z = -1F, drops = true, what = "just above 4.0" },
                new { dx = 0F, x = 0, y = 3F, z = -1F, drops = false, what = "low" },
                new { dx = 0F, x = 0, y = 4.5F, z = -7F, drops = true, what = "far from the target's z" },
            };
            foreach (var release in releases)
            {
                var f = new LeverSpreadFixture();
                Bounds b = f.target.collider.bounds;
                float x = release.x < 0 ? b.min.x : release.x > 0 ? b.max.x : b.center.x;
                var at = new Vector3(x + release.dx, release.y, release.z);
                f.item.transform.position = at;
                f.item.OnPressEnded();
                string log = FloorKit.TakeLog();
                Check.Equal(release.drops, f.item.Dropped, release.what);
                Check.Equal(release.drops ? 1 : 0, KitchenKit.Sounds(log, 46), release.what + ": the falling sound");
                Vector3 now = f.item.transform.position;
                if (release.drops)
                {
                    Check.Near(f.target.transform.position.x - 0.05F, now.x, 1e-5, release.what + ": over the target's middle");
                    Check.Near(release.y, now.y, 1e-5, release.what + ": at its height");
                    Check.Near(f.target.transform.position.z, now.z, 1e-5, release.what + ": at the target's z");
                }
                else
                    Check.That(now == at, release.what + ": stays where it was let go");
                // Under the scene's gravity once dropped; hanging still otherwise.
                Stepper.Step(3);
                float fell = now.y - f.item.transform.position.y;
                Check.That(release.drops ? fell > 0.05F : Mathf.Abs(fell) < 1e-5F, release.what + ": fell " + fell);
            }
            KitchenKit.Clear();
        }

        // Through the pointer: the first press takes the item from its character; let go low it stays and
        // can be dragged again; let go high over the target it falls upright under the scene's gravity and
        // lands on the target.
        [Case]
        static void TheDraggedItemFallsOntoTheTargetUpright()
        {
            var f = new LeverSpreadFixture();
            Check.Equal(LeverAndSpreadDirector.SceneGravity, Physics.gravity, "the scene's gravity from the start");
            Vector3 low = new Vector3(LeverSpreadFixture.TargetAt.x, 2F, LeverSpreadFixture.ItemAt.z);
            LeverSpreadFixture.Drag(f.item.gameObject, new[] { low }, true);
            string log = FloorKit.TakeLog();
            Check.That(f.item.detached && f.item.transform.parent == null, "out of the character's hand");
            Check.That(f.itemHolder.idleHeld, "the character holds its idle");
            Check.Equal(1, KitchenKit.Sounds(log, 1), "the character's reaction");
            Check.That(!f.item.Dropped && !f.item.dragging, "let go low: not dropped");
            Check.Near(2F, f.item.transform.position.y, 0.02, "where it was let go");
            Stepper.Step(10);
            Check.Near(2F, f.item.transform.position.y, 0.02, "it hangs there");

            f.DropItem();
            Check.That(f.item.Dropped, "let go high over the target: dropped");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 46), "the falling sound");
            Quaternion turned = f.item.transform.rotation;
            Check.Near(1F, Mathf.Abs(turned.w), 1e-4, "upright");
            float top = f.target.collider.bounds.max.y;
            Stepper.Step(40);
            Vector3 landed = f.item.transform.position;
            Check.Near(top + 0.4F, landed.y, 0.06, "on the target");
            Check.Near(LeverSpreadFixture.TargetAt.x - 0.05F, landed.x, 0.02, "over its middle");
            Check.That(f.lever.state == SoundEffectItem.Pulling, "the lever can be pulled");
            KitchenKit.Clear();
        }

        // The lever moves only to pointer heights strictly between its rest height and -6.8; the snap comes from
        // the lever's own height, at -4.8 or below; a press before the drop moves nothing.
        [Case]
        static void TheLeverFollowsThePointerInsideItsBandAndSnapsByItsOwnHeight()
        {
            var f = new LeverSpreadFixture();
            float topY = f.lever.topY;
            Check.Near(LeverSpreadFixture.LeverAt.y, topY, 0.01, "the rest height");
            Check.Equal(-6.8F, f.lever.bottomY, "the lowest height");
            Check.Equal(1, f.lever.pumpStage, "the first pumping stage");

            // Before the drop: the press takes, nothing moves.
            float x = LeverSpreadFixture.LeverAt.x;
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.lever.transform.position));
            SceneFinger.Move(LeverSpreadFixture.Pixel(new Vector3(x, -3F, 0F)));
            Check.That(f.lever.dragging, "the press is taken");
            Check.Equal(SoundEffectItem.Waiting, f.lever.state, "waiting for the item");
            Check.Equal(topY, f.lever.transform.position.y, "the lever has not moved");
            SceneFinger.Up(LeverSpreadFixture.Pixel(new Vector3(x, -3F, 0F)));
            // Only a pulling frame sees the button go up: the press stays armed until then.
            Check.That(f.lever.dragging, "still armed");

            f.DropItem();
            Stepper.Step(2);
            Check.Equal(SoundEffectItem.Pulling, f.lever.state, "pulling once the item has dropped");
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.lever.transform.position));
            FloorKit.TakeLog();

            // The pointer's world height as the lever reads it, from the pixel that carries it.
            Camera view = Camera.main;
            Vector3 restPixel = view.WorldToScreenPoint(new Vector3(x, topY, 0F));
            restPixel.y = LeverSpreadFixture.RestRow;
            var moves = new[] {
                new { pixelY = restPixel.y + 30F, worldY = float.NaN, lever = topY, what = "above the rest height" },
                new { pixelY = float.NaN, worldY = -2F, lever = -2F, what = "inside the band" },
                new { pixelY = LeverSpreadFixture.RestRow, worldY = float.NaN, lever = -2F, what = "at the rest height" },
                new { pixelY = float.NaN, worldY = -7.5F, lever = -2F, what = "below -6.8, off the screen" },
                new { pixelY = float.NaN, worldY = -4.7F, lever = -4.7F, what = "just above the snap" },
            };
            foreach (var move in moves)
            {
                Vector3 pixel = float.IsNaN(move.pixelY) ? view.WorldToScreenPoint(new Vector3(x, move.worldY, 0F))
                                                        : new Vector3(restPixel.x, move.pixelY, 0F);
                SceneFinger.Move(new Vector2(pixel.x, pixel.y));
                Check.Near(move.lever, f.lever.transform.position.y, 0.011, move.what);
                Check.Equal(SoundEffectItem.Pulling, f.lever.state, move.what + ": no snap");
            }
            Check.That(KitchenKit.Sounds(FloorKit.TakeLog(), 47) >= 5, "the dragging sound while the player is silent");

            // Exactly at -4.8 by its own height, the pointer out of the band: the snap.
            f.lever.transform.position = new Vector3(x, f.lever.bottomY + SoundEffectItem.SnapAbove, LeverSpreadFixture.LeverAt.z);
            SceneFinger.Move(new Vector2(restPixel.x, restPixel.y + 30F));
            Check.Equal(SoundEffectItem.Pumping, f.lever.state, "snapped at -4.8");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 50), "the snap's sound");
            Check.Equal(1, f.PressFrame(), "the press sprite from frame 1");
            Stepper.Step(14);
            Check.Near(-6.8F, f.lever.transform.position.y, 1e-4, "down at -6.8 after 0.2 s");
            SceneFinger.Up(new Vector2(restPixel.x, restPixel.y + 30F));
            KitchenKit.Clear();
        }

        // The lowest height is outside the band too: a pointer exactly there leaves the lever, one pixel above
        // takes it (the lowest height moved on screen to a pixel row's exact world height, as -6.8 is below it).
        [Case]
        static void APointerAtTheLowestHeightLeavesTheLever()
        {
            var f = new LeverSpreadFixture();
            f.DropItem();
            Stepper.Step(2);
            Camera view = Camera.main;
            float x = view.WorldToScreenPoint(f.lever.transform.position).x;
            f.lever.bottomY = view.ScreenToWorldPoint(new Vector3(x, 60F, 10F)).y;
            float rest = f.lever.topY;
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.lever.transform.position));
            SceneFinger.Move(new Vector2(x, 60F));
            Check.Equal(rest, f.lever.transform.position.y, "at the lowest height: left where it is");
            Check.Equal(SoundEffectItem.Pulling, f.lever.state, "no snap");
            SceneFinger.Move(new Vector2(x, 61F));
            Check.Equal(view.ScreenToWorldPoint(new Vector3(x, 61F, 10F)).y, f.lever.transform.position.y, "a pixel above: taken there");
            Check.Equal(SoundEffectItem.Pumping, f.lever.state, "and within 2.0 of the bottom: the snap");
            SceneFinger.Up(new Vector2(x, 61F));
            KitchenKit.Clear();
        }

        // A release while pulling springs the lever back over 0.2 s; it can be pulled again, down to the snap.
        [Case]
        static void AReleaseWhilePullingSpringsTheLeverBack()
        {
            var f = new LeverSpreadFixture();
            f.DropItem();
            Stepper.Step(2);
            float x = LeverSpreadFixture.LeverAt.x;
            Vector2 down = LeverSpreadFixture.Pixel(new Vector3(x, -3.5F, 0F));
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.lever.transform.position));
            SceneFinger.Move(down);
            Check.Near(-3.5F, f.lever.transform.position.y, 0.011, "pulled to -3.5");
            FloorKit.TakeLog();
            SceneFinger.Up(down);
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 48), "the spring's sound");
            Check.That(!f.lever.dragging, "no longer dragged");
            Stepper.Step(5);
            float midway = f.lever.transform.position.y;
            Check.That(midway > -3.5F && midway < f.lever.topY, "on its way up: " + midway);
            Stepper.Step(9);
            Check.Near(f.lever.topY, f.lever.transform.position.y, 1e-4, "back at rest after 0.2 s");
            Check.Equal(SoundEffectItem.Pulling, f.lever.state, "still to be pulled");

            SceneFinger.Down(LeverSpreadFixture.Pixel(f.lever.transform.position));
            SceneFinger.Move(LeverSpreadFixture.Pixel(new Vector3(x, -3F, 0F)));
            SceneFinger.Move(LeverSpreadFixture.Pixel(new Vector3(x, -4.9F, 0F)));
            Check.Equal(SoundEffectItem.Pumping, f.lever.state, "pulled again to the snap");
            FloorKit.TakeLog();
            SceneFinger.Up(LeverSpreadFixture.Pixel(new Vector3(x, -4.9F, 0F)));
            Check.Equal(0, KitchenKit.Sounds(FloorKit.TakeLog(), 48), "no spring once pumping");
            KitchenKit.Clear();
        }

        // Pumping: the press sprite from frame 1 at the snap, from frame 1 again 62 frames later with the
        // particles on, from frame 2 61 frames after that; the finish 184 frames after the snap freezes the
        // item, stops the pump clip and springs the lever back; 3 s after it is done the spread phase comes.
        // The scene's gravity holds throughout.
        [Case]
        static void PumpingRunsItsStagesAndLeadsToTheSpreadPhase()
        {
            var f = new LeverSpreadFixture();
            f.DropItem();
            f.PullToSnap();
            Check.Equal(SoundEffectItem.Pumping, f.lever.state, "snapped");
            Check.Equal(1, f.PressFrame(), "frame 1 at the snap");
            f.MarkPress();
            SceneFinger.Up(LeverSpreadFixture.Pixel(f.lever.transform.position));
            // The release's frame counts as the first after the snap.
            var calls = new List<string>();
            int particlesOn = -1;
            int finished = -1;
            int silent = 0;
            int stopped = -1;
            FloorKit.TakeLog();
            int frameAfterSnap = 1;
            for (; frameAfterSnap <= 200; ++frameAfterSnap)
            {
                if (frameAfterSnap > 1)
                    Stepper.Step(1);
                int shown = f.PressFrame();
                if (shown < 0 && stopped < 0)
                    stopped = frameAfterSnap;
                else if (shown >= 0 && shown != LeverSpreadFixture.Untouched)
                    calls.Add(frameAfterSnap + ":" + shown);
                f.MarkPress();
                if (particlesOn < 0 && ParticleHost.Emits(f.pumpParticles))
                    particlesOn = frameAfterSnap;
                if (finished < 0 && f.lever.state == SoundEffectItem.Finished)
                    finished = frameAfterSnap;
                if (finished < 0)
                    silent += f.lever.audio.isPlaying && f.lever.audio.clip == f.pumpClip ? 0 : 1;
            }
            Check.Equal("62:1,123:2,184:1", string.Join(",", calls.ToArray()), "the press sprite's restarts");
            Check.Equal(62, particlesOn, "the particles with the first restart");
            Check.Equal(184, finished, "finished 184 frames after the snap");
            // A quarter-second clip: at most the frame it ended in each time.
            Check.That(silent <= 184 / 16, "the pump clip restarts whenever it ends: silent in " + silent + " frames");
            Check.That(stopped == 197 || stopped == 198, "the press sprite stopped once raised 0.2 s on: " + stopped);
            Check.That(!f.lever.audio.isPlaying, "and stops at the finish");
            string log = FloorKit.TakeLog();
            Check.Equal(1, KitchenKit.Sounds(log, 52), "the finish's sound");
            Check.Equal(1, KitchenKit.Sounds(log, 15), "the lever's celebration");
            Check.That(ParticleHost.Emits(f.leverCelebration) && !ParticleHost.Emits(f.celebration),
                       "the lever's celebration emits, the game's waits");
            Check.That(!f.item.collider.enabled, "the item's collider off");
            Check.That(f.item.animation.isPlaying, "the item's own animation");
            Check.Equal(0, f.item.GetComponent<SpriteControl>().CurrentAnimation.CurrentFrame, "the item's sprite at frame 0");
            Check.That(f.lever.Done, "done once raised");
            Check.Near(f.lever.topY, f.lever.transform.position.y, 1e-4, "back at rest");
            Check.That(!f.press.Animating, "the press sprite stopped");
            Check.Equal(LeverAndSpreadDirector.SceneGravity, Physics.gravity, "the scene's gravity holds");

            Vector3 frozenAt = f.item.transform.position;
            // The director saw it done within a frame of the raise; 3 s on the spread phase comes.
            Check.Equal(LeverAndSpreadDirector.WaitingForSpread, f.director.state, "waiting for the spread");
            List<int> states = KitchenKit.Record(() => f.director.state, 200);
            int spread = states.IndexOf(LeverAndSpreadDirector.Spreading);
            Check.That(spread > 170 && spread < 192, "the spread phase 3 s after done: " + spread);
            Check.That(!f.leverCamera.enabled && f.spreadCamera.enabled, "the spread camera on, the lever's off");
            Check.That(InputDispatcher.RayCamera == f.spreadCamera, "presses through the spread camera");
            Check.That(!f.item.enabled && !f.lever.enabled, "the item and the lever put to rest");
            Check.That(!ParticleHost.Emits(f.pumpParticles), "the pump particles off");
            Check.Equal(frozenAt, f.item.transform.position, "the frozen item stays put, no gravity, no speed");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 53), "the spread phase's sound");
            Check.Equal(LeverAndSpreadDirector.SceneGravity, Physics.gravity, "the scene's gravity still holds");
            KitchenKit.Clear();
            Physics.gravity = LeverAndSpreadDirector.StandardGravity;
        }
    }
}
