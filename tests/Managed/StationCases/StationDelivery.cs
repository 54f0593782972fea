using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Stations
{
    // The final station's items and container: which filling an item shows, the count, the way home.
    public static class StationDelivery
    {
        static readonly Vector3 FirstAt = new Vector3(-2F, 2F, -1F);
        static readonly Vector3 SecondAt = new Vector3(2F, 2F, -1F);

        // The item of the configured name shows the second filling, any other the first; the count counts
        // every delivery whatever it showed.
        [Case]
        static void EachDeliveredItemShowsItsFillingAndCounts()
        {
            var rows = new[]
            {
                new { first = GameNamesStations.Objects.FirstItem, second = GameNamesStations.Objects.SecondItem, firstShown = true, secondShown = true },
                new { first = "Jam", second = "Honey", firstShown = true, secondShown = false },
            };
            foreach (var row in rows)
            {
                StationKit.Clear();
                DeliveryContainer container = StationKit.Container();
                DeliveryItem first = StationKit.Item(row.first, FirstAt);
                DeliveryItem second = StationKit.Item(row.second, SecondAt);
                Stepper.Step(1);
                FloorKit.TakeLog();
                string label = row.first + "/" + row.second + ": ";
                Check.Equal(0, container.Delivered, label + "nothing delivered at the start");

                StationKit.Drag(FirstAt, new[] { new Vector3(-1F, 0F, 0F), StationKit.ContainerAt + new Vector3(0.3F, 0.2F, 0F) });
                Check.Equal(1, container.Delivered, label + "one delivered");
                Stepper.Step(1);
                Check.That(first == null, label + "the delivered item is gone");
                StationKit.Drag(SecondAt, new[] { StationKit.ContainerAt });
                Check.Equal(2, container.Delivered, label + "both delivered");
                Stepper.Step(1);
                Check.That(second == null, label + "the second item is gone");
                Check.Equal(2, StationKit.Sounds(FloorKit.TakeLog(), 4), label + "a pick-up sound per press");
                Check.Equal(row.firstShown, !StationKit.SpriteOf(GameNamesStations.Objects.FirstFilling).IsHidden(), label + "the first filling");
                Check.Equal(row.secondShown, !StationKit.SpriteOf(GameNamesStations.Objects.SecondFilling).IsHidden(), label + "the second filling");
                Stepper.Step(3);
                Check.Equal(2, container.Delivered, label + "the count stays");
                FloorKit.Clear();
            }
        }

        // Released beside the container the item goes home, its press offset undone, and can be taken again.
        [Case]
        static void AReleaseOutsideTheContainerReturnsTheItem()
        {
            StationKit.Clear();
            DeliveryContainer container = StationKit.Container();
            DeliveryItem item = StationKit.Item(GameNamesStations.Objects.FirstItem, FirstAt);
            Stepper.Step(1);
            SceneFinger.Down(SceneFinger.PixelOf(FirstAt));
            Check.That(item.dragging, "pressed, it follows the finger");
            Check.Near(FirstAt.z - DeliveryItem.LiftedBy, item.transform.position.z, 1e-5, "lifted towards the camera");
            // Just beside the container's right edge, in x and y only.
            Vector3 beside = StationKit.ContainerAt + new Vector3(StationKit.ContainerSize.x * 0.5F + 0.2F, 0F, 0F);
            SceneFinger.Move(SceneFinger.PixelOf(beside));
            Check.Near(beside.x, item.transform.position.x, 0.02, "following, x");
            SceneFinger.Up(SceneFinger.PixelOf(beside));
            Check.Equal(FirstAt, item.transform.position, "home again, z as well");
            Check.That(!item.dragging && !item.done, "idle, not delivered");
            Check.Equal(0, container.Delivered, "nothing counted");
            Check.That(StationKit.SpriteOf(GameNamesStations.Objects.FirstFilling).IsHidden(), "no filling shown");

            StationKit.Drag(FirstAt, new[] { StationKit.ContainerAt });
            Check.Equal(1, container.Delivered, "taken again and delivered");
            FloorKit.Clear();
        }
    }
}
