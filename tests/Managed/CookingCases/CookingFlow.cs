using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The director's steps over the scene: the whole game played through the pointer, steps passing together
    // in one frame, and the kind that is saved.
    public static class CookingFlow
    {
        // Utensil, intro, giver, vessel, lid, button, the held stages, the end: each step in its order, the
        // utensil gone after the intro, the button live only between the lid and the end.
        [Case]
        static void TheHeldButtonCooksToTheEnd()
        {
            CookingKit.Clear(131);
            CookingFixture f = CookingFixture.Standard();
            var steps = new List<int>();
            steps.Add(f.director.step);
            f.Drag(f.utensil.gameObject, f.DropCentre);
            steps.Add(f.director.step);
            Check.That(f.utensil.IsPlaced(), "the utensil placed");
            GameObject utensil = f.utensil.gameObject;
            for (int i = 0; i < 120 && !f.station.introDone; ++i)
                Stepper.Step(1);
            Check.That(f.station.introDone, "the intro's end tells the station");
            CookingKit.TakeLog();
            Stepper.Step(1);
            steps.Add(f.director.step);
            Check.That(utensil == null, "the utensil gone after the intro");
            Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound3"), "the giver's first clip");
            Check.That(!f.button.collider.enabled, "the button still off");
            f.Drag(f.vessel.gameObject, f.DropCentre);
            steps.Add(f.director.step);
            Check.Equal(1, f.director.resultKind, "the kind recorded at the pour");
            CookingKit.RunFor(StationLid.CloseDelay + 0.05F);
            steps.Add(f.director.step);
            Check.That(f.lid.IsClosed() && f.button.collider.enabled, "the lid closed, the button live");
            f.StartCooking();
            steps.Add(f.director.step);
            CookingKit.TakeLog();
            int frames = 0;
            while (!f.station.finished && frames++ < 9F / Stepper.step)
                f.HoldButton();
            Check.That(f.station.finished, "finished while held");
            f.HoldButton();
            steps.Add(f.director.step);
            Check.Equal("1,2,4,5,6,7,8", string.Join(",", steps.ConvertAll(s => s.ToString()).ToArray()), "the director's steps");
            string log = CookingKit.TakeLog();
            Check.Equal(1, CookingKit.Requests(log, "Sound15"), "the celebration");
            Check.That(!f.button.collider.enabled, "the button off at the end");
            Check.Equal(0, f.contents.GetComponentsInChildren<IngredientPiece>().Length, "the pieces went at stage 3");
            f.ReleaseButton();
            Check.Equal(TimedItemController.Done, f.station.stage, "a release after the end changes nothing");
            CookingKit.Clear(131);
        }

        // With the contents in before the intro ends, steps 2, 3 and 4 pass in one frame; the saved kind is
        // the contents' own at the pour, not the first piece's that the station copies later.
        [Case]
        static void StepsPassTogetherAndTheKindIsReadAtThePour()
        {
            CookingKit.Clear(132);
            CookingFixture f = new CookingFixture(2, new[] { 0, 1, 2 }, new[] { CookingFixture.VesselKey, CookingFixture.VesselKey, 1 });
            f.Drag(f.utensil.gameObject, f.DropCentre);
            Check.Equal(2, f.director.step, "waiting for the intro");
            f.Drag(f.vessel.gameObject, f.DropCentre);
            Check.That(f.station.contentsIn, "poured before the intro ended");
            Check.Equal(2, f.director.step, "still waiting for the intro");
            int before = f.director.step;
            for (int i = 0; i < 120 && !f.station.introDone; ++i)
                Stepper.Step(1);
            if (f.director.step == before)
                Stepper.Step(1);
            Check.Equal(5, f.director.step, "steps 2, 3 and 4 in one frame");
            Check.Equal(2, f.director.resultKind, "the contents' kind at the pour");
            CookingKit.RunFor(StationLid.CloseDelay + 0.05F);
            f.StartCooking();
            Check.Equal(0, f.station.kind, "the station copies the first piece's kind");
            Check.Equal(0, f.contents.GetKind(), "the contents follow it");
            Check.Equal(2, f.director.resultKind, "the saved kind stays the one read at the pour");
            CookingKit.Clear(132);
        }
    }
}
