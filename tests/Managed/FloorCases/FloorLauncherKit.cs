using HalvoEngine;

namespace HalvoCases.Floor
{
    // What the start-up, menu and collection cases share: a fresh slate beyond the floor kit's (the
    // launcher's preferences and statics, the ray camera, the opened addresses), pressable boxes and
    // presses on them through the dispatcher.
    public static class LauncherKit
    {
        static readonly string[] PreferenceKeys = {
            GameNamesLauncher.Preferences.ServerId, GameNamesLauncher.Preferences.PlaySeconds,
            GameNamesLauncher.Preferences.PlaySecondsReport, GameNamesLauncher.Preferences.Link1,
            GameNamesLauncher.Preferences.Link2, GameNamesLauncher.Preferences.Link3, GameNamesLauncher.Preferences.Link4 };

        public static Camera Clear()
        {
            ControlKit.Clear();
            HalvoCases.Game.AnimatedSprites2DSheets.Clear();
            FloorKit.Clear();
            foreach (string key in PreferenceKeys)
                PlayerPrefs.DeleteKey(key);
            StartupManager.deviceTag = "";
            StartupManager.serverIdentifier = "";
            // Every request goes to the case's own server: unserved paths answer 404.
            LauncherHost.StartServer();
            StartupManager.firstBase = LauncherHost.ServerUrl("/config");
            StartupManager.secondBase = LauncherHost.ServerUrl("/config2");
            MenuPanel.autoOpened = false;
            EatingGameController.roundsPlayed = 0;
            InputDispatcher.RayCamera = null;
            GameHost.ClearOpenedUrls();
            Camera main = FloorKit.MakeCamera();
            FloorKit.TakeLog();
            return main;
        }

        // An object with a box collider of the size and a dispatcher, under the parent when one is given.
        public static GameObject Box(string name, Vector3 at, Vector2 size, GameObject parent = null)
        {
            GameObject box = parent == null ? FloorKit.Make(name) : new GameObject(name);
            if (parent != null)
                box.transform.parent = parent.transform;
            box.transform.position = at;
            var collider = box.AddComponent<BoxCollider>();
            collider.size = new Vector3(size.x, size.y, 0.2F);
            box.AddComponent<InputDispatcher>();
            return box;
        }

        // An object with an Animation holding one-second clips of those names, the first the default; they
        // move a child that is not there, so the object itself stays where it is put.
        public static HalvoEngine.Animation Animated(GameObject holder, params string[] clips)
        {
            var animation = holder.AddComponent("Animation") as HalvoEngine.Animation;
            animation.playAutomatically = false;
            foreach (string name in clips)
            {
                var clip = new AnimationClip();
                clip.SetCurve("Absent", typeof(Transform), "localPosition.z", AnimationCurve.Linear(0, 0, 1, 0));
                animation.AddClip(clip, name);
            }
            if (clips.Length > 0)
                animation.clip = animation.GetClip(clips[0]);
            return animation;
        }

        // A tap (press and release, one frame each) at the world point through the main camera.
        public static void Tap(Vector3 at)
        {
            Vector2 pixel = SceneFinger.PixelOf(at);
            SceneFinger.Down(pixel);
            SceneFinger.Up(pixel);
        }

        // The addresses opened since the last take, one a line.
        public static string TakeOpened()
        {
            string opened = GameHost.OpenedUrls();
            GameHost.ClearOpenedUrls();
            return opened;
        }

        // Frames until the downloads have settled and their coroutines ran.
        public static void Settle(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                GameHost.SettleDownloads();
                Stepper.Step(1);
            }
        }
    }
}
