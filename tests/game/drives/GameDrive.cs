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
    }
}
