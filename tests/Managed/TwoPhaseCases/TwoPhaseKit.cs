using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.TwoPhase
{
    // What the two-phase game's cases share: the floor kit's clean slate with the game's statics, a sound
    // player without clips (every request of an identifier writes one log line, so requests are counted
    // from the log), frame-sequence sprites of a few frames, characters, and touches at world points.
    public static class TwoPhaseKit
    {
        public const float FrameRate = 8F;

        public static Camera Clear()
        {
            FloorKit.Clear();
            IngredientDropItem.droppedCount = 0;
            InputDispatcher.RayCamera = null;
            SceneLoader.NextScene = null;
            Camera main = FloorKit.MakeCamera();
            FloorKit.MakeSoundPlayer(null);
            Random.seed = 67;
            FloorKit.TakeLog();
            return main;
        }

        public static int Sounds(string log, int identifier)
        {
            return FloorKit.Count(log, GameNamesFoundations.Logs.NoClip + GameNames.Sounds.Name(identifier) + "\n");
        }

        // The scene's sound player with clips, sound 34 short so it ends and restarts while counted.
        public static void RealClips()
        {
            var player = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
            Object.DestroyImmediate(player.gameObject);
            GameObject holder = FloorKit.Make("Sounds");
            holder.SetActive(false);
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            player = holder.AddComponent<SoundBehavior>();
            var clips = new AudioClip[GameNames.Sounds.Effects.Length];
            for (int i = 0; i < clips.Length; ++i)
                clips[i] = SceneClips.Clip(GameNames.Sounds.Name(GameNames.Sounds.Effects[i]), 0.2F);
            player.clips = clips;
            holder.SetActive(true);
        }

        public static GameObject Make(string name, Vector3 at, GameObject parent = null)
        {
            GameObject made = parent == null ? FloorKit.Make(name) : new GameObject(name);
            if (parent != null)
                made.transform.parent = parent.transform;
            made.transform.position = at;
            return made;
        }

        public static GameObject Pressable(string name, Vector3 at, Vector2 size, GameObject parent = null)
        {
            GameObject made = Make(name, at, parent);
            made.AddComponent<BoxCollider>().size = new Vector3(size.x, size.y, 0.2F);
            made.AddComponent<InputDispatcher>();
            return made;
        }

        // A frame-sequence sprite with that many animations of that many frames each at 8 a second, each
        // keeping its last frame; added while the object sleeps so it wakes with them.
        public static FrameSequenceSprite Sprite(GameObject target, int animations, int frames)
        {
            bool wasActive = target.activeSelf;
            target.SetActive(false);
            var sprite = target.AddComponent<FrameSequenceSprite>();
            sprite.width = 1F;
            sprite.height = 1F;
            var list = new FrameAnimationSequence[animations];
            for (int a = 0; a < animations; ++a)
            {
                var clip = new GridFrameAnimation();
                var shown = new SPRITE_FRAME[frames];
                for (int f = 0; f < frames; ++f)
                {
                    shown[f] = new SPRITE_FRAME(0F);
                    shown[f].uvRectangle = new Rect(f / 10F, a / 10F, 0.1F, 0.1F);
                }
                clip.SetFrames(shown);
                list[a] = new FrameAnimationSequence { name = "Look" + a, frameRate = FrameRate, clips = new[] { clip } };
            }
            sprite.animations = list;
            target.SetActive(wasActive);
            return sprite;
        }

        // A character with the animator's three clips.
        public static CharacterAnimator Character(string name, Vector3 at)
        {
            GameObject holder = Make(name, at);
            SceneClips.Animated(holder, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                              GameNamesFoundations.Clips.CharacterSecondReaction);
            return holder.AddComponent<CharacterAnimator>();
        }

        public static HalvoEngine.Animation TwoClips(string name, Vector3 at)
        {
            GameObject holder = Make(name, at);
            HalvoEngine.Animation clips = SceneClips.Animated(holder, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            holder.AddComponent<TwoClipAnimator>();
            return clips;
        }

        public static Vector2 Pixel(Vector3 world)
        {
            return SceneFinger.PixelOf(world);
        }

        // A press on the object at its place, moved to the world point in a few frames and released there.
        public static void Drag(GameObject item, Vector3 to)
        {
            Vector3 from = item.transform.position;
            SceneFinger.Down(Pixel(from));
            for (int i = 1; i <= 4; ++i)
                SceneFinger.Move(Pixel(Vector3.Lerp(from, to, i / 4F)));
            SceneFinger.Up(Pixel(to));
        }

        // A press and release on empty space: a release of the mouse button that touches nothing.
        public static void TapNothing()
        {
            Vector2 corner = new Vector2(4F, 4F);
            SceneFinger.Down(corner);
            SceneFinger.Up(corner);
        }

        public static void Steps(int frames)
        {
            Stepper.Step(frames);
        }

        // The first frame on which the condition holds, counted from 1, or -1 within the limit.
        public static int FramesUntil(System.Func<bool> condition, int limit)
        {
            for (int i = 1; i <= limit; ++i)
            {
                Stepper.Step(1);
                if (condition())
                    return i;
            }
            return -1;
        }

        public static float Planar(Vector3 a, Vector3 b)
        {
            return Vector2.Distance(new Vector2(a.x, a.y), new Vector2(b.x, b.y));
        }

        public static List<GameObject> Named(string name)
        {
            var found = new List<GameObject>();
            foreach (GameObject each in (GameObject[])Object.FindObjectsOfType(typeof(GameObject)))
                if (each.name == name)
                    found.Add(each);
            return found;
        }
    }
}
