using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Falling
{
    // Throwing an item: where it is let go decides whether it goes into its basket, jumps back to its rest
    // position or flies on with the throw.
    public static class FallingThrows
    {
        enum Outcome { Delivered, Returned, Kept }

        // The release's pixel is the screen centre, world (0, 0). The own-basket rows let go where the last
        // dragged frame was, so its distance is the release's too (and the throw is still); the others were
        // one pixel to the left the frame before, so they are thrown to the right at 10/1024 units a frame,
        // 0.625 a second (below the cap).
        // Distances are from the item's point of the frame before the release (its own basket) or of the
        // release (the other baskets, the ground line).
        [Case]
        static void WhereTheReleaseIsDecidesTheItemsWay()
        {
            FallingKit.Clear();
            FallingScene probe = FallingKit.Make(new Vector3(-2F, 2F, 0F));
            Vector3 release = FallingKit.WorldOf(FallingKit.Centre);
            Vector3 before = FallingKit.WorldOf(FallingKit.Centre - new Vector2(1F, 0F));
            Check.That(release.x == 0F && release.y == 0F, "the centre pixel is world (0, 0): " + release);
            Check.That(probe.items.Count == 1, "one item");
            var rows = new[] {
                new { name = "own basket 4.6 away", own = 4.6F, other = 50F, line = -3.6F, twice = true, expect = Outcome.Delivered },
                new { name = "own basket 4.61 away", own = 4.61F, other = 50F, line = -3.6F, twice = true, expect = Outcome.Kept },
                new { name = "another basket 4.0 away", own = 50F, other = 4.0F, line = -3.6F, twice = false, expect = Outcome.Returned },
                new { name = "another basket 4.01 away", own = 50F, other = 4.01F, line = -3.6F, twice = false, expect = Outcome.Kept },
                new { name = "at the ground line", own = 50F, other = 50F, line = 0F, twice = false, expect = Outcome.Returned },
                new { name = "below the ground line", own = 50F, other = 50F, line = 0.5F, twice = false, expect = Outcome.Returned },
                new { name = "just above the ground line", own = 50F, other = 50F, line = -0.01F, twice = false, expect = Outcome.Kept },
            };
            foreach (var row in rows)
            {
                FallingKit.Clear();
                FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F));
                FallingItem item = scene.items[0];
                Vector3 rest = new Vector3(-2F, 2F, 0F);
                FallingKit.Hold(item, rest);
                FallingKit.BasketsAway(scene);
                // The own basket (id 1) to the left of the item's last dragged point, another (id 3) to the
                // right of the release point, all in the plane of the pointer's points.
                Vector3 near = row.twice ? release : before;
                scene.baskets[0].spawnPoint = new Vector3(near.x - row.own, near.y, 5F);
                scene.baskets[2].spawnPoint = new Vector3(release.x + row.other, release.y, -5F);
                scene.groundLine.transform.position = new Vector3(0F, row.line, 0F);
                FloorKit.TakeLog();
                // The own-basket rows let go where they last were, so the distance of the last dragged frame is
                // the release's too.
                if (row.twice)
                    FallingKit.Throw(item, FallingKit.Centre - new Vector2(40F, 0F), FallingKit.Centre, FallingKit.Centre);
                else
                    FallingKit.Throw(item, FallingKit.Centre - new Vector2(40F, 0F), FallingKit.Centre - new Vector2(1F, 0F),
                                     FallingKit.Centre);
                Check.That(!item.dragging, row.name + ": let go");
                Check.Equal("start,release", FloorExtrasHost.OneShotClips(scene.group.audio), row.name + ": the release sound on the group");
                Vector3 throwVelocity = item.throwVelocity;
                if (row.expect == Outcome.Delivered)
                {
                    Stepper.Step(1);
                    Check.That(item == null, row.name + ": the item is gone");
                    Check.Equal(1, scene.baskets[0].received, row.name + ": the basket has it");
                    GameObject copy = GameObject.Find("Copy(Clone)");
                    Check.That(copy != null && copy.transform.position == scene.baskets[0].spawnPoint, row.name + ": a copy at the spawn point");
                    Check.That(FloorExtrasHost.OneShotClips(scene.controller.audio).StartsWith("drop"), row.name + ": the drop sound");
                    continue;
                }
                Check.Equal(0, scene.baskets[0].received, row.name + ": not in the basket");
                Check.Null(GameObject.Find("Copy(Clone)"), row.name + ": no copy");
                if (row.expect == Outcome.Returned)
                {
                    Check.Equal(rest, item.transform.position, row.name + ": back at its rest position");
                    Check.Equal(rest, item.restPosition, row.name + ": the rest position kept");
                }
                else
                {
                    Vector3 thrown = FloorExtrasHost.Velocity(item.rigidbody);
                    Vector3 at = new Vector3(release.x, release.y, 0F);
                    Check.Equal(at, item.transform.position, row.name + ": where it was let go, in its own plane");
                    Check.Equal(at, item.restPosition, row.name + ": which is its new rest position");
                    float speed = row.twice ? 0F : 64F * (release.x - before.x) * 15F;
                    Check.Near(speed, thrown.x, 1e-3, row.name + ": thrown at 15 times the pointer's speed");
                    Check.Equal(throwVelocity * 15F, thrown, row.name + ": the throw velocity");
                    Stepper.Step(1);
                    Check.That(row.twice || item.transform.position.x > release.x + 0.1F, row.name + ": flying on");
                }
                Stepper.Step(1);
                Check.That(item != null, row.name + ": the item stays");
            }
            FallingKit.Clear();
        }

        // Quick strokes throw no faster than 1.2 units a second times 15; a release in the air next to another
        // basket puts the item back even though it has left the ground.
        [Case]
        static void AFastStrokeIsCappedAndTheAirIsNoEscape()
        {
            FallingKit.Clear();
            FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F));
            FallingItem item = scene.items[0];
            FallingKit.Hold(item, new Vector3(-2F, 2F, 0F));
            FallingKit.BasketsAway(scene);
            FallingKit.Throw(item, FallingKit.Centre - new Vector2(200F, 0F), FallingKit.Centre);
            Vector3 thrown = FloorExtrasHost.Velocity(item.rigidbody);
            Check.Near(18.0, thrown.magnitude, 1e-3, "capped at 18 units a second");
            Check.That(thrown.x > 17.9F, "along the stroke");

            // In the air above another basket: back to where it rests now, the release point above.
            Vector3 rest = item.restPosition;
            scene.baskets[1].spawnPoint = new Vector3(1F, 0F, 0F);
            item.rigidbody.velocity = Vector3.zero;
            item.rigidbody.useGravity = true;
            FallingKit.Throw(item, SceneFinger.PixelOf(new Vector3(1F, 3F, 0F)), SceneFinger.PixelOf(new Vector3(1F, 3.5F, 0F)));
            Check.Equal(rest, item.transform.position, "back from the air");
            FallingKit.Clear();
        }

        // A press shows the active look of the item's basket (only its) and sounds on the item; the release
        // shows the idle look again.
        [Case]
        static void APressShowsTheBasketsActiveLookUntilTheRelease()
        {
            FallingKit.Clear();
            FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F), new Vector3(2F, 2F, 0F));
            FallingItem item = scene.items[1];
            FallingKit.Hold(item, new Vector3(2F, 2F, 0F));
            FallingKit.Hold(scene.items[0], new Vector3(-2F, 2F, 0F));
            FallingKit.BasketsAway(scene);
            SceneFinger.Down(SceneFinger.PixelOf(item.transform.position));
            Check.That(item.dragging && !scene.items[0].dragging, "the pressed item is held");
            Check.Equal(1, FloorExtrasHost.OneShots(item.audio), "its press sound");
            for (int id = 1; id <= 4; ++id)
            {
                Transform basket = scene.baskets[id - 1].transform;
                bool active = id == item.id;
                Check.Equal(active, basket.Find(GameNames.Children.ActiveLook).renderer.enabled, "basket " + id + ": active look");
                Check.Equal(!active, basket.Find(GameNames.Children.IdleLook).renderer.enabled, "basket " + id + ": idle look");
            }
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(1F, 1F, 0F)));
            Check.Near(1.0, item.transform.position.x, 1e-3, "follows the pointer in x");
            Check.Near(1.0, item.transform.position.y, 1e-3, "and in y");
            Check.Equal(0F, item.transform.position.z, "in its own plane");
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(1F, 1F, 0F)));
            Transform own = scene.baskets[item.id - 1].transform;
            Check.That(!own.Find(GameNames.Children.ActiveLook).renderer.enabled && own.Find(GameNames.Children.IdleLook).renderer.enabled,
                       "idle again after the release");
            FallingKit.Clear();
        }
    }
}
