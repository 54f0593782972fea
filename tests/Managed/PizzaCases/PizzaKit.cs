using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // The pizza and cookie-box cases' own scenes, made in code, and the shared clean slate: objects gone,
    // the ray camera and the saved-state record fresh, the log taken, the seed set.
    public static class PizzaKit
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        public static GameObject Make(string name)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public static GameObject Make(string name, Vector3 at)
        {
            GameObject holder = Make(name);
            holder.transform.position = at;
            return holder;
        }

        public static GameObject Child(GameObject parent, string name, Vector3 localPosition)
        {
            var child = new GameObject(name);
            child.transform.parent = parent.transform;
            child.transform.localPosition = localPosition;
            return child;
        }

        public static BoxCollider Box(GameObject target, float width, float height)
        {
            var box = target.AddComponent<BoxCollider>();
            box.size = new Vector3(width, height, 0.2F);
            return box;
        }

        public static void Pressable(GameObject target, float width, float height)
        {
            Box(target, width, height);
            target.AddComponent<InputDispatcher>();
        }

        // An orthographic camera tagged main, 10 units tall over a 768 x 1024 screen, at (0, 0).
        public static Camera Camera(GameObject holder)
        {
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            holder.transform.position = new Vector3(0F, 0F, -10F);
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = true;
            camera.orthographicSize = 5F;
            holder.tag = "MainCamera";
            return camera;
        }

        // A sprite control whose animation has that many still frames, woken with it.
        public static CompositeSpriteControl Sprite(GameObject target, string animation, int frames)
        {
            var definition = new AnimationDefinition(animation);
            definition.frameRate = 0F;
            definition.texturePaths = new string[frames];
            definition.frameRecords = new SpriteFrameRecord[frames];
            for (int i = 0; i < frames; ++i)
            {
                definition.texturePaths[i] = animation + "/" + i;
                definition.frameRecords[i] = new SpriteFrameRecord();
                definition.frameRecords[i].uvRectangle = new Rect(i * 0.125F, 0F, 0.125F, 1F);
            }
            bool wasActive = target.activeSelf;
            target.SetActive(false);
            var sprite = target.AddComponent<CompositeSpriteControl>();
            sprite.definitions = new[] { definition };
            sprite.width = 1F;
            sprite.height = 1F;
            target.SetActive(wasActive);
            return sprite;
        }

        public static ParticleEmitter Emitter(GameObject target)
        {
            return target.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        }

        // A sound player without clips: each request of an identifier writes its "no clip" line, which the
        // cases count. Clips by name when asked.
        public static SoundBehavior SoundPlayer(GameObject holder, params AudioClip[] clips)
        {
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            var player = holder.AddComponent<SoundBehavior>();
            player.clips = clips;
            return player;
        }

        public static int Requests(string log, string member)
        {
            return Count(log, GameNamesFoundations.Logs.NoClip + member + "\n");
        }

        // The sound requests of the log in order, as their member names.
        public static string RequestOrder(string log)
        {
            var order = new List<string>();
            string marker = GameNamesFoundations.Logs.NoClip;
            for (int at = log.IndexOf(marker); at >= 0; at = log.IndexOf(marker, at + marker.Length))
            {
                int start = at + marker.Length;
                int end = log.IndexOf('\n', start);
                order.Add(log.Substring(start, (end < 0 ? log.Length : end) - start));
            }
            return string.Join(",", order.ToArray());
        }

        public static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }

        public static void Clear(int seed)
        {
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            made.Clear();
            InputDispatcher.RayCamera = null;
            SavedGameState.Instance.BoxContents = null;
            SceneLoader.NextScene = null;
            Stepper.Step(1);
            Host.StartCapture();
            Host.TakeLog();
            Random.seed = seed;
        }

        public static string TakeLog()
        {
            return Host.TakeLog();
        }
    }
}
