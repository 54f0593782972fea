using System.Collections.Generic;
using System.IO;
using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // What the serving and overlay cases share: objects made per case and cleared after, an orthographic
    // main camera over a 768 x 1024 screen, one finger fed to the stepper, clips, sprite controls, a scene
    // sound player, and a clean slate per case (objects, saved game, statics, gravity, log).
    public static class MiniGameKit
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        public static readonly Vector3 StandardGravity = new Vector3(0F, -9.81F, 0F);

        public static GameObject Make(string name)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public static GameObject Child(GameObject parent, string name, Vector3 localPosition)
        {
            var child = new GameObject(name);
            child.transform.parent = parent.transform;
            child.transform.localPosition = localPosition;
            return child;
        }

        public static Camera MakeCamera(string name, Vector3 at)
        {
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            GameObject holder = Make(name);
            holder.transform.position = at;
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = true;
            camera.orthographicSize = 5F;
            return camera;
        }

        // The scene's main camera at (0, 0, -10): 1024 pixels span 10 units, the screen centre is world (0, 0).
        public static Camera MakeMainCamera()
        {
            Camera camera = MakeCamera("Main Camera", new Vector3(0F, 0F, -10F));
            camera.gameObject.tag = "MainCamera";
            return camera;
        }

        // An animation over cells of the unit texture, at 15 frames a second; repeat -1 loops for ever.
        public static AnimationDefinition Animation(string name, int frames, int repeat = 0)
        {
            var definition = new AnimationDefinition(name);
            definition.repeatCount = repeat;
            definition.texturePaths = new string[frames];
            definition.frameRecords = new SpriteFrameRecord[frames];
            for (int i = 0; i < frames; ++i)
            {
                definition.texturePaths[i] = name + "/" + i;
                var record = new SpriteFrameRecord();
                record.uvRectangle = new Rect(i / (float)frames, 0F, 1F / frames, 1F);
                definition.frameRecords[i] = record;
            }
            return definition;
        }

        // A sprite control of the size under the parent (the parent inactive while it is made, so it wakes
        // with its definitions), with a renderer for its bounds and, when asked, a box collider.
        public static CompositeSpriteControl Sprite(GameObject parent, string name, Vector3 localPosition, Vector2 size,
                                                    bool collider, params AnimationDefinition[] animations)
        {
            GameObject holder = parent != null ? Child(parent, name, localPosition) : Make(name);
            if (parent == null)
                holder.transform.position = localPosition;
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            if (collider)
                holder.AddComponent<BoxCollider>().size = new Vector3(size.x, size.y, 0.2F);
            var sprite = holder.AddComponent<CompositeSpriteControl>();
            sprite.definitions = animations;
            sprite.width = size.x;
            sprite.height = size.y;
            return sprite;
        }

        // A scene sound player with its music child and clips of those names (one second each by default).
        public static SoundBehavior MakeSoundPlayer(GameObject holder, float seconds, params string[] clipNames)
        {
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            var player = holder.AddComponent<SoundBehavior>();
            var clips = new AudioClip[clipNames.Length];
            for (int i = 0; i < clipNames.Length; ++i)
                clips[i] = SceneClips.Clip(clipNames[i], seconds);
            player.clips = clips;
            return player;
        }

        public static string SavePath
        {
            get { return Path.Combine(Application.persistentDataPath, GameNames.SaveFile.FileName); }
        }

        public static void Clear()
        {
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            made.Clear();
            foreach (string path in new[] { SavePath, SaveFileWriter.BackupPath(SavePath), SaveFileWriter.TemporaryPath(SavePath),
                                            SaveFileWriter.DamagedPath(SavePath) })
                if (File.Exists(path))
                    File.Delete(path);
            SceneLoader.Instance = null;
            SceneLoader.NextScene = null;
            InputDispatcher.RayCamera = null;
            Physics.gravity = StandardGravity;
            SavedGameState state = SavedGameState.Instance;
            state.GameType = (GastrovellClientBehaviour.GameType)0;
            state.AnimalType = (MiniGameAnimalType)0;
            state.MiniGameResult = 0;
            state.BoxContents = null;
            state.CustomerId = 0;
            state.ChairId = 0;
            Stepper.Step(1);
            Host.StartCapture();
            Host.TakeLog();
            Random.seed = 63;
        }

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

        // Occurrences of the text not followed by a letter, digit or '/' (so a path is not counted inside a
        // longer one).
        public static int CountWhole(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
            {
                int next = at + part.Length;
                if (next >= text.Length || !(char.IsLetterOrDigit(text[next]) || text[next] == '/'))
                    ++count;
            }
            return count;
        }

        // A level request of the case host, which has no levels: the engine logs the name it could not load.
        public static int LevelRequests(string log, string scene)
        {
            return Count(log, "Level '" + scene + "'");
        }
    }
}
