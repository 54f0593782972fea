using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The decorate-and-bake game: the rubbing rules, the machine's cooking, the receiver, every item treated.
    public static class DecorateGame
    {
        static int Cooked(BoundsPlacementGame item)
        {
            int cooked = 0;
            foreach (GameObject dab in item.dabs)
            {
                FrameAnimation look = dab.GetComponent<SpriteControl>().CurrentAnimation;
                if (look != null && look.index == 1)
                    ++cooked;
            }
            return cooked;
        }

        static void Decorate(DecorateFixture f, BoundsPlacementGame item)
        {
            CookingKit.Down(CookingKit.PixelOf(item.transform.position));
            foreach (Vector3 point in DecorateFixture.Grid(item.transform.position))
                if (item.state == BoundsPlacementGame.Decorating || item.state == BoundsPlacementGame.Landed)
                    CookingKit.Move(CookingKit.PixelOf(point));
        }

        // A decoration needs a pointer move above 0.1 since the last rub step, a point inside the item's
        // collider and 0.9 from every other; the 21st ends decorating and starts the machine.
        [Case]
        static void RubbingPlacesSpacedDecorationsUpToTheTwentyFirst()
        {
            CookingKit.Clear(191);
            var f = new DecorateFixture(2);
            BoundsPlacementGame item = f.Current;
            Check.Equal(0, f.director.currentIndex, "the first item is treated");
            Check.That(f.CarrierOf(item).enabled, "its carrier awake");
            Check.That(item.landed && item.state == BoundsPlacementGame.Landed, "landed on the target");
            Check.That(item.transform.parent == f.root.transform && f.CarrierOf(item).idleHeld, "the item off its carrier");
            Check.Equal(PlacementStep.WaitDecorated, f.director.step, "waiting for the decorations");
            Check.Equal(0, item.dabs.Count, "nothing before a press");

            Vector3 centre = item.transform.position;
            CookingKit.TakeLog();
            CookingKit.Down(CookingKit.PixelOf(centre + new Vector3(0.5F, 0.5F, 0F)));
            Check.That(item.active, "the press activates");
            var rubs = new[] {
                // where (from the centre), decorations after
                new { at = new Vector3(0.5F, 0.5F, 0F), dabs = 1, why = "the first rub step" },
                new { at = new Vector3(0.5F, 0.58F, 0F), dabs = 1, why = "a move of 0.08" },
                new { at = new Vector3(0.5F, 1.3F, 0F), dabs = 1, why = "0.8 from the first" },
                new { at = new Vector3(0.5F, 1.45F, 0F), dabs = 2, why = "0.95 from the first" },
                new { at = new Vector3(3.0F, 0.0F, 0F), dabs = 2, why = "outside the item" },
                new { at = new Vector3(1.5F, 0.5F, 0F), dabs = 3, why = "back inside, 1.0 away" },
            };
            foreach (var rub in rubs)
            {
                CookingKit.Move(CookingKit.PixelOf(centre + rub.at));
                Check.Equal(rub.dabs, item.dabs.Count, rub.why);
            }
            GameObject first = item.dabs[0];
            Check.That(first.transform.parent == item.transform, "a decoration lies on the item");
            Check.Near(f.dabPrefab.transform.position.z, first.transform.position.z, 1e-5, "at the decoration's own z");
            Check.Equal(0, first.GetComponent<SpriteControl>().CurrentAnimation.index, "raw");

            foreach (Vector3 point in DecorateFixture.Grid(centre))
            {
                if (item.dabs.Count > 20)
                    break;
                Check.Equal(BoundsPlacementGame.Decorating, item.state, "decorating up to 20");
                CookingKit.Move(CookingKit.PixelOf(point));
            }
            Check.Equal(21, item.dabs.Count, "21 decorations");
            Check.Equal(BoundsPlacementGame.Cooking, item.state, "the 21st ends decorating");
            Stepper.Step(1);
            Check.Equal(PlacementStep.Baking, f.director.step, "baking");
            Check.That(f.machine.running, "the machine started");
            string log = CookingKit.TakeLog();
            Check.That(CookingKit.Requests(log, "Sound38") >= 21, "the rub sound with each decoration");
            CookingKit.Up(CookingKit.PixelOf(centre));
            CookingKit.Clear(191);
        }

        // In the machine's range a decoration cooks every fifth frame, in placement order; held out of range
        // the progress stops while the counter runs. The cooked frame stops the machine and updates it once
        // more with the in-machine flag; the receiver takes the item once its x is below the receiver's x plus
        // two thirds of its width, eats it a second later, and the next item is treated, the last one too.
        [Case]
        static void TheMachineCooksAndTheReceiverTakesEachItem()
        {
            CookingKit.Clear(192);
            var f = new DecorateFixture(2);
            BoundsPlacementGame item = f.Current;
            Decorate(f, item);
            Check.Equal(BoundsPlacementGame.Cooking, item.state, "decorated");
            int counter = item.cookFrameCounter;
            int cooked = Cooked(item);
            Check.That(cooked >= 1 && item.inMachine, "cooking where it lies");
            Vector3 centre = item.transform.position;

            // Out of range to the right: the counter runs, nothing cooks.
            Vector3 outside = new Vector3(DecorateFixture.SlotAt.x + 4.3F, centre.y, 0F);
            CookingKit.Move(CookingKit.PixelOf(outside));
            int heldOut = 0;
            for (; heldOut < 12; ++heldOut)
                CookingKit.Hold(CookingKit.PixelOf(outside));
            Check.That(!item.inMachine, "out of range");
            cooked = Cooked(item);
            int before = item.nextDabToCook;
            CookingKit.Hold(CookingKit.PixelOf(outside));
            Check.Equal(before, item.nextDabToCook, "no progress out of range");
            Check.That(item.cookFrameCounter > counter + 12, "the counter runs");

            // Back in range: one every fifth frame of the counter.
            CookingKit.Move(CookingKit.PixelOf(centre));
            var steps = new List<int>();
            int guard = 0;
            while (f.director.step == PlacementStep.Baking && guard++ < 200)
            {
                int at = item.cookFrameCounter;
                int had = item.nextDabToCook;
                CookingKit.Hold(CookingKit.PixelOf(centre));
                if (item.nextDabToCook > had)
                    steps.Add(at);
            }
            foreach (int at in steps)
                Check.Equal(0, at % 5, "cooked on a fifth frame of the counter: " + at);
            Check.Equal(21, Cooked(item), "every decoration cooked");
            Check.That(item.cooked && item.state == BoundsPlacementGame.Cooked, "cooked");
            Check.Equal(PlacementStep.Delivering, f.director.step, "delivering");
            Check.That(!f.machine.running, "the machine stopped");
            Check.Equal(1, f.machine.statusSpriteObject.GetComponent<SpriteControl>().CurrentAnimation.index,
                        "updated once more with the item inside after the stop");
            string log = CookingKit.TakeLog();
            Check.Equal(1, CookingKit.Requests(log, "Sound41"), "the stop sound");

            // Toward the receiver: taken on the first frame below its x plus two thirds of its width.
            float threshold = DecorateFixture.ReceiverAt.x + DecorateFixture.ReceiverWidth / 1.5F;
            CookingKit.Move(CookingKit.PixelOf(new Vector3(threshold + 0.3F, centre.y, 0F)));
            Check.Equal(PlacementStep.Delivering, f.director.step, "not yet taken");
            CookingKit.Up(CookingKit.PixelOf(new Vector3(threshold + 0.3F, centre.y, 0F)));
            item.transform.position = new Vector3(threshold - 0.05F, centre.y, item.transform.position.z);
            Stepper.Step(1);
            Check.Equal(BoundsPlacementGame.Delivered, item.state, "taken when let go there too");
            Check.That(item.transform.parent == f.receiver.transform && f.receiver.IsBusy(), "the receiver holds it");
            Check.Equal(1, f.director.currentIndex, "the next item");
            BoundsPlacementGame last = f.Current;
            Check.That(last != item && f.CarrierOf(last).enabled, "the last item is treated too");
            Check.Equal(PlacementStep.WaitLanding, f.director.step, "waiting for it to land");
            CookingKit.RunFor(ReceivingCharacter.EatDelay + 0.05F);
            Check.That(item == null, "eaten a second later");

            // The last one brought in, decorated, cooked and delivered: the celebration.
            f.BringIn();
            Check.Equal(PlacementStep.WaitDecorated, f.director.step, "the last item landed");
            Decorate(f, last);
            for (int i = 0; i < 200 && f.director.step == PlacementStep.Baking; ++i)
                CookingKit.Hold(CookingKit.PixelOf(last.transform.position));
            CookingKit.Up(CookingKit.PixelOf(last.transform.position));
            CookingKit.TakeLog();
            last.transform.position = new Vector3(threshold - 0.5F, last.transform.position.y, last.transform.position.z);
            Stepper.Step(3);
            Check.Equal(PlacementStep.Finished, f.director.step, "every item done");
            Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound15"), "the celebration");
            CookingKit.Clear(192);
        }

        // The count is tested only while decorating: decorations taken away once the machine runs change
        // nothing but what there is to cook. A held item dragged past the receiver's line is taken at once.
        [Case]
        static void TheCountMattersOnlyWhileDecoratingAndADraggedItemIsTaken()
        {
            CookingKit.Clear(194);
            var f = new DecorateFixture(2);
            BoundsPlacementGame item = f.Current;
            Decorate(f, item);
            Stepper.Step(1);
            Check.Equal(PlacementStep.Baking, f.director.step, "baking");
            int kept = item.nextDabToCook + 2;
            for (int i = item.dabs.Count - 1; i >= kept; --i)
            {
                Object.Destroy(item.dabs[i]);
                item.dabs.RemoveAt(i);
            }
            Vector3 centre = item.transform.position;
            CookingKit.Hold(CookingKit.PixelOf(centre));
            Check.Equal(PlacementStep.Baking, f.director.step, "still baking with fewer than 21");
            for (int i = 0; i < 40 && f.director.step == PlacementStep.Baking; ++i)
                CookingKit.Hold(CookingKit.PixelOf(centre));
            Check.Equal(PlacementStep.Delivering, f.director.step, "cooked with the ones left");
            Check.Equal(kept, Cooked(item), "every one left cooked");

            float threshold = DecorateFixture.ReceiverAt.x + DecorateFixture.ReceiverWidth / 1.5F;
            CookingKit.Move(CookingKit.PixelOf(new Vector3(threshold + 0.1F, centre.y, 0F)));
            Check.Equal(BoundsPlacementGame.Cooked, item.state, "followed, not yet past the line");
            CookingKit.Move(CookingKit.PixelOf(new Vector3(threshold - 0.1F, centre.y, 0F)));
            Stepper.Touch(0, TouchPhase.Stationary, CookingKit.PixelOf(new Vector3(threshold - 0.1F, centre.y, 0F)));
            Stepper.Step(1);
            Check.That(Input.GetMouseButton(0), "still held");
            Check.Equal(BoundsPlacementGame.Delivered, item.state, "taken while dragged");
            CookingKit.Clear(194);
        }

        // A scene of one item plays that item.
        [Case]
        static void OneItemIsTreated()
        {
            CookingKit.Clear(193);
            var f = new DecorateFixture(1);
            Check.Equal(1, f.director.itemCount, "one item");
            Check.Equal(0, f.director.currentIndex, "it is current");
            Check.That(f.CarrierOf(f.Current).enabled, "its carrier woken");
            Check.Equal(PlacementStep.WaitDecorated, f.director.step, "it landed and waits for decorations");
            Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound37"), "the decorating sound once");
            CookingKit.Clear(193);
        }
    }
}
