using System.Xml;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // Dirty plates dragged onto washing places: the reach, the first place of the list, a full count, the
    // save, the scroller's pause, and holds that end however the finger leaves.
    public static class FloorPlates
    {
        static DirtyPlateBehaviour Plate(FloorControllerFixture f, int chair)
        {
            return f.plates.plates[chair - 1];
        }

        static int Frame(PlateWashPlace place)
        {
            return place.sprite.CurrentAnimation != null ? place.sprite.CurrentAnimation.CurrentFrame : -1;
        }

        // Press on the plate, drag it to the world point, release there.
        static void Drag(DirtyPlateBehaviour plate, Vector3 to)
        {
            Vector2 from = SceneFinger.PixelOf(plate.transform.position);
            Vector2 at = SceneFinger.PixelOf(to);
            SceneFinger.Down(from);
            SceneFinger.Move((from + at) * 0.5F);
            SceneFinger.Move(at);
            SceneFinger.Hold(at);
            SceneFinger.Up(at);
        }

        [Case]
        static void AWashingPlaceReachesLessThanThreeAndAHalf()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            PlateWashPlace place = f.washPlaces[0];
            place.transform.position = Vector3.zero;
            var rows = new[] { new { x = 0F, y = 3.49F, inside = true }, new { x = 0F, y = 3.5F, inside = false },
                               new { x = -2.1F, y = -2.8F, inside = false }, new { x = 2.1F, y = 2.79F, inside = true } };
            foreach (var row in rows)
                Check.Equal(row.inside, place.Contains(row.x, row.y), "(" + row.x + ", " + row.y + ")");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void ADroppedDirtyPlateIsClearedWithinReachOnly()
        {
            foreach (float distance in new[] { 3.49F, 3.52F })
            {
                FloorControllerFixture.Clear();
                FloorControllerFixture f = FloorControllerFixture.Make();
                DirtyPlateBehaviour plate = Plate(f, 2);
                f.plates.ShowPlate(2);
                GameSaveFile.Create().SaveFloorState();
                Check.That(plate.IsDirty(), distance + ": dirty");
                Vector3 home = plate.homePosition;
                PlateWashPlace place = f.washPlaces[0];
                int frame = Frame(place);
                Vector3 wash = place.transform.position;
                Drag(plate, new Vector3(wash.x, wash.y + distance, 0F));
                bool cleared = distance < 3.5F;
                Check.Equal(cleared, !plate.IsDirty(), distance + ": cleared");
                Check.Equal(home, plate.transform.position, distance + ": back at its place");
                Check.Equal(cleared ? System.Math.Max(frame, 0) + 1 : frame, Frame(place), distance + ": the count");
                XmlElement plates = (XmlElement)SaveFixture.SavedRoot().ChildNodes[4];
                Check.Equal(cleared ? 0 : 1, plates.ChildNodes.Count, distance + ": the saved plates");
                Check.That(!DirtyPlateBehaviour.anyHeld && !DirtyPlateBehaviour.dirtyHeld && !plate.held, distance + ": nothing held");
            }
            FloorControllerFixture.Clear();
        }

        [Case]
        static void OverlappingPlacesCountTheFirstAndAFullCountStays()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            PlateWashPlace first = f.washPlaces[0];
            PlateWashPlace second = f.washPlaces[1];
            second.transform.position = first.transform.position + new Vector3(0.5F, 0F, 0F);
            int secondFrame = Frame(second);
            f.plates.ShowPlate(1);
            Drag(Plate(f, 1), first.transform.position);
            Check.That(!Plate(f, 1).IsDirty(), "cleared");
            Check.Equal(1, Frame(first), "the first of the list counts");
            Check.Equal(secondFrame, Frame(second), "the second does not");
            // At its last frame the count takes plates but stays.
            first.sprite.PlayAnimationAt(0, FloorControllerFixture.WashFrames - 1);
            f.plates.ShowPlate(3);
            DirtyPlateBehaviour plate = Plate(f, 3);
            f.scroller.GoToPage(1);
            FloorControllerFixture.Run(1.1F);
            // Plate 3 is on page 1: bring the place to it.
            first.transform.position = plate.transform.position + new Vector3(0F, -2F, 0F);
            Drag(plate, first.transform.position);
            Check.That(!plate.IsDirty(), "a full place still clears");
            Check.Equal(FloorControllerFixture.WashFrames - 1, Frame(first), "the count stays at its last frame");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void AHeldPlateStopsTheScrollerAndLightsThePlaces()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            f.plates.ShowPlate(1);
            DirtyPlateBehaviour plate = Plate(f, 1);
            Vector2 from = SceneFinger.PixelOf(plate.transform.position);
            SceneFinger.Down(from);
            Check.That(plate.held && DirtyPlateBehaviour.anyHeld && DirtyPlateBehaviour.dirtyHeld, "held, dirty");
            for (int i = 1; i <= 10; ++i)
                SceneFinger.Move(from + new Vector2(0F, -20F * i));
            Check.Equal(ItemDragger.Idle, f.scroller.state, "the scroller does not drag");
            Check.Near(0F, Camera.main.transform.position.y, 1e-5, "the camera stays");
            Check.That(f.washPlaces[0].highlight.renderer.enabled, "the places light up");
            Check.Near(plate.homePosition.z - 0.1F, plate.transform.position.z, 1e-5, "in front of the others");
            SceneFinger.Up(from + new Vector2(0F, -200F));
            Check.That(!f.washPlaces[0].highlight.renderer.enabled, "dark again");
            FloorControllerFixture.Clear();
        }

        // A press that ends off the plate, or a touch the window loses, never reaches the plate: the hold
        // ends all the same, so nothing stays frozen.
        [Case]
        static void AnyReleaseEndsTheHold()
        {
            foreach (string how in new[] { "released off the plate", "cancelled" })
            {
                FloorControllerFixture.Clear();
                FloorControllerFixture f = FloorControllerFixture.Make();
                DirtyPlateBehaviour plate = Plate(f, 2);
                Vector2 from = SceneFinger.PixelOf(plate.transform.position);
                SceneFinger.Down(from);
                Vector2 away = new Vector2(20F, 1000F);
                // A jump too quick to follow: the finger is off the plate when it lifts.
                Stepper.Touch(0, TouchPhase.Moved, away);
                if (how == "cancelled")
                    Stepper.Touch(0, TouchPhase.Canceled, away);
                else
                    Stepper.Touch(0, TouchPhase.Ended, away);
                Stepper.Step(1);
                Stepper.Step(1);
                Check.That(!plate.held && !DirtyPlateBehaviour.anyHeld, how + ": the hold ended");
                Check.Equal(plate.homePosition, plate.transform.position, how + ": back at its place");
                // The scroller works again.
                SceneFinger.Down(new Vector2(384F, 300F));
                Check.Equal(ItemDragger.Pressing, f.scroller.state, how + ": the scroller takes presses");
                SceneFinger.Up(new Vector2(384F, 300F));
            }
            FloorControllerFixture.Clear();
        }

        [Case]
        static void TheServedPlateDoesNotComeBackOnceCleared()
        {
            FloorControllerFixture.Clear();
            SavedGameState.Instance.ChairId = 2;
            FloorControllerFixture f = FloorControllerFixture.Make();
            Check.That(Plate(f, 2).IsDirty(), "the served chair's plate is dirty");
            Check.That(!Plate(f, 1).IsDirty(), "the others clean");
            Drag(Plate(f, 2), f.washPlaces[0].transform.position);
            Check.That(!Plate(f, 2).IsDirty(), "cleared");
            FloorKit.Clear();
            f = FloorControllerFixture.Make();
            Check.That(!Plate(f, 2).IsDirty(), "the next floor start leaves it clean");
            FloorControllerFixture.Clear();
        }
    }
}
