using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // The slicing stage's items: the tools' moves and presses, the cuts, the sounds by item number, the pile.
    public static class KitchenSlicing
    {
        static int Slices(SliceableItem item)
        {
            SlicePile pile = item.GetComponentInChildren<SlicePile>();
            return pile == null ? 0 : pile.transform.childCount;
        }

        // At 1/64 s a frame: the button's move ends after 1.0 s, the blade's after 1.5 s.
        [Case]
        static void TheButtonCutsOnlyOnceItAndTheBladeHaveArrived()
        {
            KitchenKit.Clear();
            var fixture = new SlicingFixture(SlicingFixture.ItemPrefab("First"), SlicingFixture.ItemPrefab("Second"),
                                             SlicingFixture.PreparedPrefab("Third", false, 0, 1, 2));
            Stepper.Step(2);
            SliceableItem item = fixture.stage.firstItem.GetComponent<SliceableItem>();
            Check.NotNull(item, "the first item is made");
            Check.That(fixture.stage.firstItem.activeInHierarchy, "the copy is awake");
            Check.Equal(1, fixture.stage.state, "waiting for the first item");
            Check.That(fixture.button.transform.parent == item.transform && fixture.blade.transform.parent == item.transform,
                       "the item holds the tools");
            FloorKit.TakeLog();
            // Half way through the button's move: not pressable.
            Stepper.Step(30);
            Check.That(!fixture.button.collider.enabled, "no collider while moving");
            KitchenKit.Tap(fixture.ButtonPoint);
            Check.Equal(1F, item.extent, "no cut while the button moves");
            // The button has arrived, the blade not yet.
            Stepper.Step(40);
            Check.That(fixture.button.collider.enabled && !fixture.blade.arrived, "the button waits for the blade");
            Vector3 buttonTarget = item.transform.TransformPoint(SlicingFixture.ButtonTarget);
            Check.Near(buttonTarget.x, fixture.button.transform.position.x, 1e-4, "the button at its target");
            KitchenKit.Tap(fixture.ButtonPoint);
            Check.Equal(1F, item.extent, "no cut before the blade is there");
            Check.Equal(0, KitchenKit.Sounds(FloorKit.TakeLog(), 14), "no cut sound");
            Stepper.Step(40);
            Check.That(fixture.blade.arrived, "the blade has arrived");
            KitchenKit.Tap(fixture.ButtonPoint);
            Check.Equal(0.95F, item.extent, "one press, one cut");
            Check.Equal(1, Slices(item), "one slice");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 14), "the first item's cut sound");
            Check.That(fixture.button.animation.IsPlaying(GameNamesKitchen.Clips.ButtonPress), "the button plays its press");
            FloorKit.Clear();
        }

        [Case]
        static void AnItemIsUsedUpAtTheSeventeenthCutAndPassesHalfAtTheTenth()
        {
            // The float arithmetic first: repeated subtraction of 0.05 from 1.
            float extent = 1F;
            int half = 0;
            int empty = 0;
            for (int cut = 1; cut <= 20 && empty == 0; ++cut)
            {
                extent = extent - 0.05F;
                if (half == 0 && extent <= 0.5F)
                    half = cut;
                if (extent <= 0.15F)
                    empty = cut;
            }
            Check.Equal(10, half, "half way at the 10th");
            Check.Equal(17, empty, "used up at the 17th");

            KitchenKit.Clear();
            SlicingFixture fixture = SlicingFixture.Idle();
            SliceableItem item = fixture.Place(SlicingFixture.ItemPrefab("Reversing", true, true));
            SlicePile pile = item.GetComponentInChildren<SlicePile>();
            var indices = new List<int>();
            for (int cut = 1; cut <= 17; ++cut)
            {
                item.Cut();
                indices.Add(pile.sliceIndex);
                Check.Equal(cut >= 10, pile.reverse, "reversed after cut " + cut);
                if (cut < 17)
                    Check.That(item.renderer.enabled, "still shown after cut " + cut);
            }
            // The 11th slice is the first counted down.
            Check.Equal("1,2,3,4,5,6,7,8,9,10,9,8,7,6,5,4,3", string.Join(",", indices.ConvertAll(i => i.ToString()).ToArray()),
                        "the pile's counter");
            Check.Equal(2, SliceableItem.itemNumber, "the item counter went up");
            Check.That(fixture.button.transform.parent == fixture.stage.transform &&
                       fixture.blade.transform.parent == fixture.stage.transform, "the tools are the stage's again");
            Stepper.Step(1);
            Check.That(item == null, "the item is gone");
            Check.That(pile != null && pile.transform.parent == fixture.stage.transform, "the kept pile stays, the stage's");
            Check.Equal(17, pile.transform.childCount, "seventeen slices");

            SliceableItem plain = fixture.Place(SlicingFixture.ItemPrefab("Plain"));
            SlicePile plainPile = plain.GetComponentInChildren<SlicePile>();
            for (int cut = 1; cut <= 17; ++cut)
                plain.Cut();
            Check.That(!plainPile.reverse, "no reversing unless asked");
            Stepper.Step(1);
            Check.That(plain == null && plainPile == null, "the pile goes with its item");
            FloorKit.Clear();
        }

        // Sound 14 for the first item, the own clip for the third, 16 for every other; the counter is the
        // program's, so a second play of the scene counts on from 4.
        [Case]
        static void TheCutSoundFollowsTheItemNumber()
        {
            KitchenKit.Clear();
            SlicingFixture fixture = SlicingFixture.Idle();
            var rows = new[] { new { number = 1, s14 = 1, s16 = 0 }, new { number = 2, s14 = 0, s16 = 1 },
                               new { number = 3, s14 = 0, s16 = 0 }, new { number = 4, s14 = 0, s16 = 1 },
                               new { number = 5, s14 = 0, s16 = 1 }, new { number = 6, s14 = 0, s16 = 1 } };
            foreach (var row in rows)
            {
                SliceableItem.itemNumber = row.number;
                SliceableItem item = fixture.Place(SlicingFixture.ItemPrefab("Item" + row.number));
                FloorKit.TakeLog();
                item.Cut();
                string log = FloorKit.TakeLog();
                Check.Equal(row.s14, KitchenKit.Sounds(log, 14), "sound 14 for item " + row.number);
                Check.Equal(row.s16, KitchenKit.Sounds(log, 16), "sound 16 for item " + row.number);
                Check.NotNull(item.GetComponent<AudioSource>(), "the item's own source for item " + row.number);
                item.ReleaseHelpers();
                Object.Destroy(item.gameObject);
                Stepper.Step(1);
            }

            // Three items used up one after the other: 1, 2, 3 the first time, then 4, 5, 6.
            SliceableItem.itemNumber = 1;
            var numbers = new List<int>();
            for (int round = 0; round < 6; ++round)
            {
                numbers.Add(SliceableItem.itemNumber);
                SliceableItem item = fixture.Place(SlicingFixture.ItemPrefab("Round" + round));
                for (int cut = 0; cut < 17; ++cut)
                    item.Cut();
                Stepper.Step(1);
            }
            Check.Equal("1,2,3,4,5,6", string.Join(",", numbers.ConvertAll(i => i.ToString()).ToArray()), "the counter runs on");
            FloorKit.Clear();
        }

        [Case]
        static void TheSlicesGrowFromPointFourToTheCapAndStepAlongTheAxis()
        {
            KitchenKit.Clear();
            SlicingFixture fixture = SlicingFixture.Idle();
            SliceableItem item = fixture.Place(SlicingFixture.ItemPrefab("Scaled"));
            SlicePile pile = item.GetComponentInChildren<SlicePile>();
            Check.That(!pile.vertical, "the stretcher's axis is x");
            foreach (var row in new[] { new { index = 1, scale = 0.40 }, new { index = 2, scale = 0.45 }, new { index = 12, scale = 0.95 },
                                        new { index = 13, scale = 1.0 }, new { index = 14, scale = 1.0 }, new { index = 30, scale = 1.0 } })
            {
                pile.sliceIndex = row.index;
                Check.Near(row.scale, pile.ScaleForSlice(), 1e-6, "scale at index " + row.index);
            }
            Check.That(pile.ScaleForSlice() <= 1F, "never above the cap");
            pile.sliceIndex = 0;

            Vector3 buttonBefore = fixture.button.transform.localPosition;
            Vector3 bladeBefore = fixture.blade.transform.localPosition;
            float previousX = float.MaxValue;
            for (int cut = 1; cut <= 5; ++cut)
            {
                item.Cut();
                Transform slice = pile.lastSlice.transform;
                Check.That(slice.parent == pile.transform, "slice " + cut + " is the pile's");
                Check.That(slice.localPosition.x < previousX, "slice " + cut + " steps toward -x");
                Check.That(Mathf.Abs(slice.localPosition.y) <= pile.jitterRange * cut + 1e-4F, "slice " + cut + " jitters in y");
                Check.Near(0.35 + 0.05 * cut, slice.localScale.x, 1e-5, "slice " + cut + " scaled");
                previousX = slice.localPosition.x;
            }
            // Each cut takes 0.05 of the 2 wide quad's right edge: its extents lose 0.05, the tools 0.1 a cut (2 x 0.05).
            Check.Near(1.0 - 0.25, item.GetComponent<MeshFilter>().mesh.bounds.size.x / 2.0, 1e-4, "the quad shortened");
            Check.Near(buttonBefore.x - 0.5, fixture.button.transform.localPosition.x, 1e-4, "the button moved with the edge");
            Check.Near(bladeBefore.x - 0.5, fixture.blade.transform.localPosition.x, 1e-4, "the blade moved with the edge");
            Check.Equal(buttonBefore.y, fixture.button.transform.localPosition.y, "only along the axis");
            FloorKit.Clear();
        }
    }
}
