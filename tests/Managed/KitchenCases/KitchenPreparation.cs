using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // The third item: the cover, the steps in their order, the turn, then slicing; the release taps; a gap in
    // the orders.
    public static class KitchenPreparation
    {
        static PrepTapStep StepOfOrder(GameObject item, int order)
        {
            foreach (PrepTapStep step in item.GetComponentsInChildren<PrepTapStep>())
                if (step.order == order)
                    return step;
            return null;
        }

        [Case]
        static void TheCoverThenTheStepsInOrderThenTheTurnThenTheCuts()
        {
            KitchenKit.Clear();
            // Listed out of order: the orders, not the places, decide.
            var fixture = new SlicingFixture(null, null, SlicingFixture.PreparedPrefab("Third", false, 2, 0, 1));
            fixture.stage.state = 4;
            Stepper.Step(2);
            GameObject item = fixture.stage.thirdItem;
            var preparation = item.GetComponent<ItemPreparation>();
            Check.Equal(5, fixture.stage.state, "waiting for the preparation");
            Check.Equal(3, preparation.steps.Length, "three steps found");
            foreach (PrepTapStep step in preparation.steps)
            {
                Check.That(!step.collider.enabled && !step.renderer.enabled, "step " + step.order + " hidden at first");
                Check.That(!step.doneMark.renderer.enabled, "its mark hidden");
            }
            FloorKit.TakeLog();
            // No step is offered while the cover is on.
            KitchenKit.Tap(item.transform.TransformPoint(SlicingFixture.StepAt(1)));
            Check.That(!StepOfOrder(item, 0).done, "no step before the cover");
            Transform cover = preparation.cover;
            KitchenKit.Tap(cover.position);
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 13), "the cover's tap sound");
            Check.That(!cover.collider.enabled, "the cover takes no second tap");
            Check.Null(cover.FindChild(GameNamesKitchen.Children.CoverLid), "its lid went at once");
            TapEffect left = null;
            foreach (Transform child in item.transform)
                if (child.GetComponent<TapEffect>() != null)
                    left = child.GetComponent<TapEffect>();
            Check.That(left != null && left.renderer.enabled, "the cover's effect shows beside it");
            Stepper.Step(70);
            Check.That(cover == null, "the cover is gone after its lift");
            Check.That(left == null, "its effect went a second after");
            for (int order = 0; order < 3; ++order)
            {
                Stepper.Step(1);
                PrepTapStep step = StepOfOrder(item, order);
                Check.That(step.collider.enabled && step.renderer.enabled, "step " + order + " offered");
                for (int other = order + 1; other < 3; ++other)
                    Check.That(!StepOfOrder(item, other).collider.enabled, "step " + other + " not yet");
                KitchenKit.Tap(step.transform.position);
                Check.That(step.done && step.doneMark.renderer.enabled && !step.collider.enabled, "step " + order + " done");
                Check.That(step.effect.renderer.enabled, "its effect shows");
                Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 13), "step " + order + "'s sound");
            }
            Check.Equal(3, preparation.state, "prepared");
            Check.That(!preparation.done, "the turn comes first");
            Stepper.Step(100);
            Check.That(preparation.done, "turned");
            Check.Near(90.0, item.transform.eulerAngles.z, 0.01, "a quarter turn about z");
            Check.Equal(0, item.GetComponentsInChildren<PrepTapStep>().Length, "the steps are gone");
            SliceableItem sliceable = preparation.sliceable.GetComponent<SliceableItem>();
            Check.That(sliceable.enabled && preparation.sliceable.GetComponentInChildren<SlicePile>().enabled, "slicing switched on");
            Stepper.Step(1);
            Check.Equal(6, fixture.stage.state, "the tools go to the item");
            Stepper.Step(100);
            Check.That(fixture.blade.arrived, "the blade arrived");
            SliceableItem.itemNumber = 3;
            FloorKit.TakeLog();
            for (int cut = 0; cut < 17; ++cut)
                KitchenKit.Tap(fixture.ButtonPoint);
            string log = FloorKit.TakeLog();
            Check.Equal(0, KitchenKit.Sounds(log, 14) + KitchenKit.Sounds(log, 16), "the third item's own clip");
            Stepper.Step(2);
            Check.That(item == null, "the root went after its sliceable part");
            Check.Equal(7, fixture.stage.state, "the stage is done");
            Check.That(fixture.stage.IsDone(), "done");
            Check.That(ParticleHost.Emits(fixture.celebration), "celebrating");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 15), "with its sound");
            FloorKit.Clear();
        }

        // A step asked to take releases too: the press completes it, the release over it once more.
        [Case]
        static void APressAndReleaseCompleteAReleaseStepTwice()
        {
            KitchenKit.Clear();
            SlicingFixture fixture = SlicingFixture.Idle();
            var copy = (GameObject)Object.Instantiate(SlicingFixture.PreparedPrefab("Third", true, 0));
            copy.transform.position = -SlicingFixture.StepAt(0);
            copy.transform.parent = fixture.stage.transform;
            Stepper.Step(1);
            var preparation = copy.GetComponent<ItemPreparation>();
            Object.Destroy(preparation.cover.gameObject);
            Stepper.Step(2);
            PrepTapStep step = StepOfOrder(copy, 0);
            Check.That(step.collider.enabled, "offered");
            Vector3 at = step.transform.position;
            Check.Near(0.0, at.x, 1e-6, "at the view's centre");
            FloorKit.TakeLog();
            SceneFinger.Down(KitchenKit.Pixel(at));
            Check.That(step.done, "done by the press");
            SceneFinger.Up(KitchenKit.Pixel(at));
            Check.Equal(2, KitchenKit.Sounds(FloorKit.TakeLog(), 13), "sound 13 twice");
            FloorKit.Clear();
        }

        [Case]
        static void AGapInTheOrdersStopsThePreparation()
        {
            KitchenKit.Clear();
            SlicingFixture fixture = SlicingFixture.Idle();
            var copy = (GameObject)Object.Instantiate(SlicingFixture.PreparedPrefab("Gapped", false, 0, 2));
            copy.transform.parent = fixture.stage.transform;
            Stepper.Step(1);
            var preparation = copy.GetComponent<ItemPreparation>();
            Object.Destroy(preparation.cover.gameObject);
            Stepper.Step(2);
            KitchenKit.Tap(StepOfOrder(copy, 0).transform.position);
            Stepper.Step(10);
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesKitchen.Logs.StepMissing + 1 + GameNamesKitchen.Logs.StepMissingOf), "one error at order 1");
            Check.That(!StepOfOrder(copy, 2).collider.enabled, "the later step is never offered");
            Check.That(!preparation.done && preparation.state == 1, "stopped");
            FloorKit.Clear();
        }
    }
}
