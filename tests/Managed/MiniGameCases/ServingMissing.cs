using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // A dish or character the resources lack: the scene names the path, skips it, stays free of errors and
    // goes back to the floor 4 s later, as after a meal.
    public static class ServingMissing
    {
        [Case]
        static void AMissingDishOrCharacterIsSkippedAndTheSceneLeavesFourSecondsLater()
        {
            var rows = new[]
            {
                new { type = 4, result = 3, animal = MiniGameAnimalType.Bear, path = GameNames.Resources.CookedDishPrefix, food = false },
                new { type = 0, result = 0, animal = MiniGameAnimalType.Pig,
                      path = EatingGameController.CharacterPath(MiniGameAnimalType.Pig), food = true },
            };
            foreach (var row in rows)
            {
                string label = row.path + ": ";
                MiniGameKit.Clear();
                int rounds = EatingGameController.roundsPlayed;
                ServingKit kit = ServingKit.Start(row.type, row.animal, row.result);
                string log = MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.CountWhole(log, GameNamesServing.Logs.MissingResource + row.path + "\""),
                            label + "the missing path named once");
                Check.Equal(EatingStep.Done, kit.controller.step, label + "no meal to wait for");
                Check.Equal(row.food, kit.Food != null, label + "the dish");
                if (row.food)
                {
                    // Grabbing and dropping the food of a scene without its animal does nothing more.
                    Vector2 at = SceneFinger.PixelOf(kit.Food.transform.position);
                    SceneFinger.Down(at);
                    SceneFinger.Up(at);
                }
                Stepper.Step(Mathf.RoundToInt(3.9F / Stepper.step));
                log = MiniGameKit.TakeLog();
                Check.Equal(0, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "not before 4 s");
                Stepper.Step(Mathf.RoundToInt(0.2F / Stepper.step));
                log += MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "the loader once, after 4 s");
                Check.Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, label + "to the floor");
                Check.Equal(rounds + 1, EatingGameController.roundsPlayed, label + "counted as a round");
                Check.That(Physics.gravity == MiniGameKit.StandardGravity, label + "the standard gravity again");
                Check.Equal(0, MiniGameKit.Count(log, "Exception"), label + "no exception");
                kit.Clear();
            }
        }
    }
}
