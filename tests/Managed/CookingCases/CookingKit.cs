using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The cooking cases' objects made in code, the pointer fed one frame at a time, and the clean slate.
    public static class CookingKit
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

        // A drag container with its drop area behind it.
        public static GameObject Bowl(GameObject parent, string name, Vector3 localPosition, int key)
        {
            GameObject bowl = Child(parent, name, localPosition);
            Pressable(bowl, 1.2F, 0.8F);
            Box(Child(bowl, GameNamesFoundations.Children.DropArea, new Vector3(0F, 0F, 0.3F)), 0.6F, 0.3F);
            bowl.AddComponent<DragContainer>().key = key;
            return bowl;
        }

        public static Camera Camera()
        {
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            GameObject holder = Make(GameNames.Children.Camera, new Vector3(0F, 0F, -10F));
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = true;
            camera.orthographicSize = 5F;
            holder.tag = "MainCamera";
            return camera;
        }

        public static Vector2 PixelOf(Vector3 at)
        {
            Vector3 screen = HalvoEngine.Camera.main.WorldToScreenPoint(at);
            return new Vector2(screen.x, screen.y);
        }

        public static void Down(Vector2 at) { Stepper.Touch(0, TouchPhase.Began, at); Stepper.Step(1); }
        public static void Move(Vector2 to) { Stepper.Touch(0, TouchPhase.Moved, to); Stepper.Step(1); }
        public static void Hold(Vector2 at) { Stepper.Touch(0, TouchPhase.Stationary, at); Stepper.Step(1); }
        public static void Up(Vector2 at) { Stepper.Touch(0, TouchPhase.Ended, at); Stepper.Step(1); }

        // Frames of the stepper's fixed step until at least the seconds have passed; answers the frames.
        public static int RunFor(float seconds)
        {
            int frames = (int)System.Math.Ceiling(seconds / Stepper.step);
            Stepper.Step(frames);
            return frames;
        }

        // The finger held still at the point for the seconds, a frame at a time; answers the frames.
        public static int HoldFor(Vector2 at, float seconds)
        {
            int frames = (int)System.Math.Ceiling(seconds / Stepper.step);
            for (int i = 0; i < frames; ++i)
                Hold(at);
            return frames;
        }

        static AnimationClip Still()
        {
            // Holds the scale at 1: a clip of the position would put the object at its parent's origin.
            var clip = new AnimationClip();
            foreach (string axis in new[] { "x", "y", "z" })
                clip.SetCurve("", typeof(Transform), "localScale." + axis, AnimationCurve.Linear(0, 1, 1, 1));
            return clip;
        }

        // One-second clips of those names, the first the default.
        public static HalvoEngine.Animation Animated(GameObject holder, params string[] clips)
        {
            var animation = holder.AddComponent("Animation") as HalvoEngine.Animation;
            animation.playAutomatically = false;
            foreach (string clip in clips)
                animation.AddClip(Still(), clip);
            if (clips.Length > 0)
                animation.clip = animation.GetClip(clips[0]);
            return animation;
        }

        static AnimationDefinition Frames(string name, int frames, int repeatCount)
        {
            var definition = new AnimationDefinition(name);
            definition.frameRate = 8F;
            definition.repeatCount = repeatCount;
            definition.texturePaths = new string[frames];
            definition.frameRecords = new SpriteFrameRecord[frames];
            for (int i = 0; i < frames; ++i)
            {
                definition.texturePaths[i] = name + "/" + i;
                definition.frameRecords[i] = new SpriteFrameRecord();
                definition.frameRecords[i].uvRectangle = new Rect(i * 0.125F, 0F, 0.125F, 1F);
            }
            return definition;
        }

        // Eight frames a second, played once (and then ended) or for ever.
        public static AnimationDefinition Once(string name, int frames) { return Frames(name, frames, 0); }
        public static AnimationDefinition Looping(string name, int frames) { return Frames(name, frames, -1); }

        public static CompositeSpriteControl Sprite(GameObject target, params AnimationDefinition[] animations)
        {
            return Sprite(target, 1F, 1F, animations);
        }

        public static CompositeSpriteControl Sprite(GameObject target, float width, float height, params AnimationDefinition[] animations)
        {
            target.AddComponent<MeshFilter>();
            target.AddComponent<MeshRenderer>();
            var sprite = target.AddComponent<CompositeSpriteControl>();
            sprite.definitions = animations;
            sprite.width = width;
            sprite.height = height;
            return sprite;
        }

        // The scene's sound player with its music child; without clips each request writes its "no clip"
        // line, which the cases count.
        public static SoundBehavior SoundPlayer(GameObject parent, AudioClip[] clips)
        {
            GameObject holder = Child(parent, GameNames.Children.Sounds, Vector3.zero);
            holder.AddComponent<AudioSource>();
            Child(holder, "Music", Vector3.zero).AddComponent<AudioSource>();
            var player = holder.AddComponent<SoundBehavior>();
            player.clips = clips;
            return player;
        }

        public static AudioClip Clip(string name, float seconds)
        {
            return AudioClip.Create(name, (int)(seconds * 8000), 1, 8000, false, false);
        }

        public static int Requests(string log, string member)
        {
            return Count(log, GameNamesFoundations.Logs.NoClip + member + "\n");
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
            // A finger a case left down is lifted where nothing is.
            Stepper.Touch(0, TouchPhase.Ended, new Vector2(1F, 1F));
            Stepper.Step(1);
            foreach (Object spawned in Object.FindObjectsOfType(typeof(SpawnedPiece)))
                Object.DestroyImmediate(((SpawnedPiece)spawned).gameObject);
            PropertyTween.StopAll();
            InputDispatcher.RayCamera = null;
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
