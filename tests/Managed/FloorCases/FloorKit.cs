using System.Collections.Generic;
using System.IO;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // Objects and data the foundations' cases share: an orthographic main camera, clips, animated
    // objects, a clean slate per case (objects, preferences, saved game, statics) and log taking.
    public static class FloorKit
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        // 1024 pixels span 10 world units: a pixel is 10/1024 units, the screen centre is world (0, 0).
        public const float UnitsPerPixel = 10F / 1024F;

        public static GameObject Make(string name)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public static Camera MakeCamera()
        {
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            GameObject holder = Make("Main Camera");
            holder.transform.position = new Vector3(0F, 0F, -10F);
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = true;
            camera.orthographicSize = 5F;
            holder.tag = "MainCamera";
            return camera;
        }

        // A scene sound player with its music child, clips named as given, started by one frame.
        public static SoundBehavior MakeSoundPlayer(AudioClip defaultMusic, params string[] clipNames)
        {
            GameObject holder = Make("Sounds");
            holder.SetActive(false);
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            var player = holder.AddComponent<SoundBehavior>();
            player.defaultMusic = defaultMusic;
            var clips = new AudioClip[clipNames.Length];
            for (int i = 0; i < clipNames.Length; ++i)
                clips[i] = SceneClips.Clip(clipNames[i]);
            player.clips = clips;
            holder.SetActive(true);
            Stepper.Step(1);
            return player;
        }

        public static string SavePath
        {
            get { return Path.Combine(Application.persistentDataPath, GameNames.SaveFile.FileName); }
        }

        // Every object of the case gone, the preferences, the saved game and the statics fresh.
        public static void Clear()
        {
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            made.Clear();
            PlayerPrefs.DeleteKey(GameNamesFoundations.Settings.Key);
            foreach (string path in new[] { SavePath, SaveFileWriter.BackupPath(SavePath), SaveFileWriter.TemporaryPath(SavePath),
                                            SaveFileWriter.DamagedPath(SavePath) })
                if (File.Exists(path))
                    File.Delete(path);
            StoredSettings.ResetForTests();
            LocalizationManager.ResetForTests();
            ItemDragger.blocked = false;
            DirtyPlateBehaviour.anyHeld = false;
            SceneLoader.Instance = null;
            // The floor extras' statics.
            FloorToy.anyHeld = false;
            FloorIntro.introDone = false;
            RandomDropZone.ResetForTests();
            // The floor core's statics: no serving, fresh pools, no plate held.
            SavedGameState.Instance.ChairId = -1;
            FloorController.ResetForTests();
            DirtyPlateBehaviour.dirtyHeld = false;
            Stepper.Step(1);
            Host.StartCapture();
            Host.TakeLog();
            Random.seed = 61;
        }

        // The log since the case began or last took it.
        public static string TakeLog()
        {
            return Host.TakeLog();
        }

        public static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }
    }
}
