using System.IO;
using HalvoEngine;

namespace HalvoDrives
{
    // The game's start: the splash shows, plays its intro and gives way to the floor, with nothing saved yet.
    public sealed class SplashToFloorDrive : SceneDrive
    {
        const int Seed = 20261;
        // The splash's intro is 1 s: 64 frames at the drives' step, with room for the load.
        const int SplashFrames = 160;

        protected override void Prepare()
        {
            Random.seed = Seed;
            string root = Application.persistentDataPath;
            Count(!Directory.Exists(root) || Directory.GetFileSystemEntries(root).Length == 0,
                  "the user root starts fresh");
            Step("the splash shows", 4, () => Application.loadedLevelName == GameNames.Scenes.Splash, () =>
            {
                Exists(GameNames.Scenes.Splash, "the splash root");
                Count(Application.loadedLevel == 0, "the splash is level 0");
            });
            Step("the splash leaves", SplashFrames, () => Application.loadedLevelName != GameNames.Scenes.Splash, () =>
            {
                Equal(GameNames.Scenes.Floor, Application.loadedLevelName, "the scene after the splash");
                Count(GameObject.Find(GameNames.Scenes.Splash) == null, "the splash root is gone");
            });
            // A frame on the floor: its root and camera are up, nothing took the game elsewhere.
            After("the floor settles", 2, () =>
            {
                Exists(GameNames.Scenes.Floor, "the floor root");
                Count(Camera.main != null, "the floor's main camera");
                Equal(GameNames.Scenes.Floor, Application.loadedLevelName, "the scene a moment later");
                Screenshot("SplashToFloor.png");
            });
        }
    }
}
