using System.Collections.Generic;
using HalvoEngine;

namespace HalvoDrives
{
    // A drive over the game's own scenes, which change through the scene loader.
    public abstract class GameDrive : SceneDrive
    {
        // The scene is the loaded one and neither the loader nor a level load is under way.
        protected static bool Arrived(string scene)
        {
            return Application.loadedLevelName == scene && SceneLoader.IsIdle && !Application.isLoadingLevel;
        }

        // The saved floor after a served customer's game: it has gone and left a plate, the other one sits on.
        protected void CheckServed(int served, int chair, int other, int otherChair)
        {
            Count(GameSaveFile.Create().Exists(), "the save file is there");
            List<int> seated = MiniGameDriveSave.SeatedIds(), plates = MiniGameDriveSave.PlateChairs();
            Count(!seated.Contains(served), "the served customer has gone from its chair");
            Count(seated.Contains(other), "the other customer still sits");
            Count(plates.Contains(chair), "a dirty plate on its chair");
            Count(!plates.Contains(otherChair), "none on the other's");
        }
    }

    // A mini-game's drive that can play its game inside a longer drive: from the scene change a seated
    // customer's tap starts to the game's end (the loader on its way to the serving scene, or the floor).
    public interface IGameDrive
    {
        void PlayGame();
    }
}
