using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Stations
{
    // The stirring tool: taken from the cook's hand once, counting only brisk movement, gone when done.
    public static class StationStirring
    {
        // Only frames whose pointer moved more than 0.2 from the last counted point add their delta, the
        // release frame's too; a second press neither re-takes the tool nor repeats the reaction.
        [Case]
        static void OnlyBriskMovesCountTheReleaseFrameToo()
        {
            StationKit.Clear();
            CharacterAnimator cook;
            StirringTool spoon = StationKit.Spoon(out cook);
            Transform kitchen = cook.transform.parent;
            Stepper.Step(1);
            FloorKit.TakeLog();
            Vector3 at = spoon.transform.position;

            SceneFinger.Down(KitchenKit.Pixel(at));
            Check.That(spoon.transform.parent == kitchen, "out of the hand, beside the cook");
            Check.Near(StationKit.PotAt.z, spoon.transform.position.z, 1e-5, "at the pot's depth");
            Check.That(cook.idleHeld, "the cook reacted and holds its idle");
            // A still frame first: the measure's first point is the press point whichever script ran first.
            SceneFinger.Hold(KitchenKit.Pixel(at));
            // Moves along x and whether each counts: 0.16 from the press point is not enough, 0.46 is; 0.05
            // after a counted point is not, 0.35 is.
            var moves = new[]
            {
                new { by = 0.08F, counts = false }, new { by = 0.08F, counts = false }, new { by = 0.3F, counts = true },
                new { by = 0.3F, counts = true }, new { by = 0.05F, counts = false }, new { by = 0.3F, counts = true },
            };
            int counted = 0;
            float travelled = 0F;
            foreach (var move in moves)
            {
                travelled += move.by;
                float before = spoon.stirTime;
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(travelled, 0F, 0F)));
                Check.Equal(move.counts, spoon.stirTime > before, "the move to " + travelled + " counts");
                counted += move.counts ? 1 : 0;
            }
            Check.Near(counted * Stepper.step, spoon.stirTime, 1e-5, "counted frames " + counted);
            // The release frame moves 0.4 again: it counts.
            travelled += 0.4F;
            SceneFinger.Up(KitchenKit.Pixel(at + new Vector3(travelled, 0F, 0F)));
            Check.Near((counted + 1) * Stepper.step, spoon.stirTime, 1e-5, "the release frame counted");
            Check.That(!spoon.dragging, "the drag ended");
            string log = FloorKit.TakeLog();
            Check.Equal(1, StationKit.Sounds(log, 1), "one reaction");
            Check.Equal(counted + 1, FloorKit.Count(log, GameNamesStations.Logs.Stirring), "a log line per counted frame");
            Check.That(StationKit.Sounds(log, 20) >= 1, "the stirring sound");

            SceneFinger.Down(SceneFinger.PixelOf(spoon.transform.position));
            Check.That(spoon.dragging, "pressed again");
            Check.That(spoon.transform.parent == kitchen, "still beside the cook");
            SceneFinger.Up(SceneFinger.PixelOf(spoon.transform.position));
            Check.Equal(0, StationKit.Sounds(FloorKit.TakeLog(), 1), "no second reaction");
            FloorKit.Clear();
        }

        // Five seconds of brisk frames (320 at the step) finish it: the tool's collider goes off and it is
        // destroyed in its late update.
        [Case]
        static void FiveSecondsOfStirringRemoveTheTool()
        {
            StationKit.Clear();
            CharacterAnimator cook;
            StirringTool spoon = StationKit.Spoon(out cook);
            Stepper.Step(1);
            Vector3 at = spoon.transform.position;
            SceneFinger.Down(KitchenKit.Pixel(at));
            int needed = (int)System.Math.Ceiling(spoon.requiredTime / Stepper.step);
            for (int i = 1; i < needed; ++i)
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(i % 2 == 1 ? 0.5F : -0.5F, 0F, 0F)));
            Check.That(spoon != null && !spoon.IsDone(), "one counted frame short");
            SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(needed % 2 == 1 ? 0.5F : -0.5F, 0F, 0F)));
            Check.That(spoon == null, "done and gone");
            SceneFinger.Up(KitchenKit.Pixel(at));
            FloorKit.Clear();
        }
    }
}
