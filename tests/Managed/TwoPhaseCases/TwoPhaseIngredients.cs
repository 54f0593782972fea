using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.TwoPhase
{
    // Phase one's dragged items: the ingredients and their pieces, the jug with its stream and level.
    public static class TwoPhaseIngredients
    {
        static bool Waiting(ReleasedPiece piece)
        {
            return !piece.collider.enabled;
        }

        [Case]
        static void AnyReleaseDropsEveryIngredientStrictlyWithinReach()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            IngredientDropItem first = fixture.ingredients[0];
            IngredientDropItem second = fixture.ingredients[1];
            // Neither is dragged; the depth does not count.
            first.transform.position = TwoPhaseFixture.ContainerAt + new Vector3(4.0F, 0F, -1F);
            second.transform.position = TwoPhaseFixture.ContainerAt + new Vector3(0F, 3.99F, -3F);
            TwoPhaseKit.TapNothing();
            Check.That(first != null && second == null, "4.0 away stays, 3.99 away drops in");
            Check.Equal(1, IngredientDropItem.droppedCount, "one in");
            Check.Equal(0, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 3), "no sound for the first");
            foreach (ReleasedPiece piece in fixture.pieces)
            {
                if (piece.id == 1)
                {
                    Check.That(Waiting(piece) && piece.transform.parent == first.transform, "the other's pieces wait in it");
                    continue;
                }
                Vector3 at = piece.transform.position;
                Check.That(at.x >= TwoPhaseFixture.DropLeft.x && at.x <= TwoPhaseFixture.DropRight.x, "x between the markers: " + at.x);
                Check.Equal(TwoPhaseFixture.DropLeft.y, at.y, "at the markers' height");
                Check.Equal(TwoPhaseFixture.DropLeft.z, at.z, "at the left marker's depth");
                Check.That(piece.collider.enabled, "its collider on");
                Check.That(piece.transform.parent == fixture.root.transform, "moved up out of its ingredient");
            }

            // Thrown down and spinning, gravity on; the waiting pieces stay put.
            var before = new System.Collections.Generic.Dictionary<ReleasedPiece, Vector3>();
            foreach (ReleasedPiece piece in fixture.pieces)
                before[piece] = piece.transform.position;
            TwoPhaseKit.Steps(8);
            foreach (ReleasedPiece piece in fixture.pieces)
            {
                Vector3 moved = piece.transform.position - before[piece];
                if (piece.id == 1)
                {
                    Check.That(moved == Vector3.zero, "a waiting piece does not fall");
                    continue;
                }
                // 1/8 s at 4 a second down, plus what gravity adds.
                Check.That(moved.y < -0.5F - 0.05F && Mathf.Abs(moved.x) < 1e-4F, "falls faster than thrown: " + moved.y);
                // The physics caps the spin at 7 radians a second.
                float turned = piece.transform.eulerAngles.z;
                Check.That(turned > 40F && turned < 75F, "spins about z: " + turned);
            }
            FloorKit.TakeLog();

            first.transform.position = TwoPhaseFixture.ContainerAt + new Vector3(-3.99F, 0F, -6F);
            TwoPhaseKit.TapNothing();
            Check.That(first == null, "3.99 away drops in");
            string log = FloorKit.TakeLog();
            Check.Equal(2, TwoPhaseKit.Sounds(log, 3), "both in: sound 3, and the helper's clip its own");
            Check.That(fixture.helper.IsPlaying(GameNamesFoundations.Clips.SecondClip), "every second clip");
            Vector3 middle = (TwoPhaseFixture.DropLeft + TwoPhaseFixture.DropRight) / 2F;
            foreach (ReleasedPiece piece in fixture.pieces)
                if (piece.id == 1)
                    Check.That(piece.transform.position == new Vector3(middle.x, middle.y, middle.z + 2F), "piece 1 at the midpoint, 2.0 deeper");

            // Every piece falls through the container's floor once, each sounding once.
            TwoPhaseKit.Steps(90);
            Check.Equal(4, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 30), "each piece sounds on the floor");
            TwoPhaseFixture.CleanUp();
        }

        // The pieces move up two levels and a delivered item three: near the top of the hierarchy they stop
        // at the root instead of failing on a missing ancestor.
        [Case]
        static void ItemsNearTheTopOfTheHierarchyStopAtTheRoot()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            IngredientDropItem first = fixture.ingredients[0];
            first.transform.parent = null;
            FloorKit.made.Add(first.gameObject);
            first.transform.position = TwoPhaseFixture.ContainerAt;
            TwoPhaseKit.TapNothing();
            Check.That(first == null, "dropped in");
            foreach (ReleasedPiece piece in fixture.pieces)
                if (piece.id == 1)
                {
                    Check.That(piece.transform.parent == null && piece.collider.enabled, "its piece falls from the root");
                    FloorKit.made.Add(piece.gameObject);
                }
            string log = FloorKit.TakeLog();
            Check.That(!log.Contains("Exception"), "no failure logged: " + log);

            fixture.ShowPhaseTwo();
            CarriedItem item = fixture.items[0];
            item.transform.parent = fixture.holder.transform.parent;
            TwoPhaseKit.Drag(item.gameObject, TwoPhaseFixture.TargetAt);
            Check.Equal(1, fixture.controller.delivered, "delivered");
            Check.That(item.transform.parent == null, "three levels up from two below the root is the root");
            log = FloorKit.TakeLog();
            Check.That(!log.Contains("Exception"), "no failure logged: " + log);
            FloorKit.made.Add(item.gameObject);
            TwoPhaseFixture.CleanUp();
        }

        [Case]
        static void OnlyADraggedIngredientFollowsThePointer()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            IngredientDropItem first = fixture.ingredients[0];
            Vector3 stillAt = fixture.ingredients[1].transform.position;
            Vector3 away = new Vector3(-3F, 3.5F, 0F);
            TwoPhaseKit.Drag(first.gameObject, away);
            Check.That(first != null && !first.dragging, "released away, it stays");
            Check.That(TwoPhaseKit.Planar(first.transform.position, away) < 0.02F, "where it was let go");
            Check.Equal(-1F, first.transform.position.z, "its own depth");
            Check.That(fixture.ingredients[1].transform.position == stillAt, "the other never moved");
            TwoPhaseKit.Drag(first.gameObject, TwoPhaseFixture.ContainerAt);
            Check.That(first == null && IngredientDropItem.droppedCount == 1, "dropped on the container");
            TwoPhaseFixture.CleanUp();
        }

        [Case]
        static void TheJugPoursOnceOnTheContainer()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            PourDragItem jug = fixture.jug;
            Vector3 away = new Vector3(-2F, 4F, 0F);
            TwoPhaseKit.Drag(jug.gameObject, away);
            Check.That(jug.active && TwoPhaseKit.Planar(jug.transform.position, away) < 0.02F, "released away, it stays there");
            Check.That(jug.transform.parent == fixture.root.transform, "taken from the cook's hand to the cook's parent");
            Check.That(jug.detached && fixture.jugCook.idleHeld, "the cook holds its idle");
            Check.Equal(1, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 1), "the cook's reaction");

            TwoPhaseKit.Drag(jug.gameObject, TwoPhaseFixture.ContainerAt + new Vector3(1F, 1F, 0F));
            string log = FloorKit.TakeLog();
            Check.Equal(0, TwoPhaseKit.Sounds(log, 1), "a second press does not detach again");
            Check.Equal(1, TwoPhaseKit.Sounds(log, 29), "the pour's sound");
            Check.That(!jug.active, "poured");
            Check.That(jug.transform.position == TwoPhaseFixture.PourAt, "at the pour position");
            Check.Near(95.0, jug.transform.eulerAngles.z, 0.01, "tipped over");
            Check.That(fixture.stream.renderer.enabled && fixture.stream.sprite.Animating, "the stream shows");
            Check.That(fixture.level.renderer.enabled && fixture.level.rising, "the level rises");
            Check.That(fixture.processing.sprite.Animating && fixture.processing.sprite.CurrentAnimIndex == 0, "processing animation 0");

            // The stream's end: sound 3 and every first clip.
            int streamFrames = TwoPhaseFixture.StreamFrames * 8;
            TwoPhaseKit.Steps(streamFrames + 2);
            log = FloorKit.TakeLog();
            Check.Equal(2, TwoPhaseKit.Sounds(log, 3), "the stream's end sounds, and the helper's clip its own");
            Check.That(fixture.helper.IsPlaying(GameNamesFoundations.Clips.FirstClip), "every first clip");

            // Pressed and dragged again, it neither follows nor pours.
            Vector3 poured = jug.transform.position;
            TwoPhaseKit.Drag(jug.gameObject, TwoPhaseFixture.ContainerAt);
            Check.That(jug.transform.position == poured, "a poured jug stays");
            Check.Equal(0, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 29), "and pours no more");
            // 3 s after the pour it moves to its end point over 3 s.
            TwoPhaseKit.Steps(6 * 64);
            Check.That(Vector3.Distance(jug.transform.position, TwoPhaseFixture.JugEnd) < 0.001F, "moved away to its end point");
            TwoPhaseFixture.CleanUp();
        }

        [Case]
        static void TheLevelStopsWithinOneStepOfItsMarker()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            RisingLevel level = fixture.level;
            Check.Near(0.018, level.speed, 1e-7, "a step of 0.018");
            TwoPhaseKit.Steps(5);
            Check.Equal(TwoPhaseFixture.LevelStart.y, level.transform.position.y, "still before the pour");
            level.StartRising();
            float top = TwoPhaseFixture.LevelTopAt.y;
            float previous = level.transform.position.y;
            int moving = 0;
            for (int i = 0; i < 120; ++i)
            {
                TwoPhaseKit.Steps(1);
                float y = level.transform.position.y;
                if (y != previous)
                {
                    ++moving;
                    Check.Near(0.018, y - previous, 1e-5, "one step a frame");
                    Check.That(previous < top, "moves only from below the marker");
                }
                previous = y;
            }
            Check.That(previous >= top && previous - top < 0.018F, "stops at the marker, less than a step over: " + (previous - top));
            Check.Equal(56, moving, "1.0 below the marker takes 56 steps");
            Check.That(level.rising, "it keeps rising in name");
            TwoPhaseFixture.CleanUp();
        }
    }
}
