using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // Wakes a copy of a prefab: the template's scripts and colliders sleep (the template stays in the world,
    // so it must neither run nor be hit), its copy's wake as it is made, but for the slicing parts a
    // prepared item switches on itself.
    public class PrefabWaker : MonoBehaviour
    {
        public bool slicingAsleep;

        public void Awake()
        {
            if (!name.EndsWith("(Clone)"))
                return;
            foreach (Collider each in GetComponentsInChildren<Collider>())
                each.enabled = true;
            foreach (MonoBehaviour each in GetComponentsInChildren<MonoBehaviour>())
            {
                if (slicingAsleep && (each is SliceableItem || each is SlicePile))
                    continue;
                each.enabled = true;
            }
        }
    }

    // What the kitchen's cases share: the floor kit's clean slate with the kitchen's statics, a sound player
    // without clips (every request of an identifier writes one log line, so requests are counted from the
    // log), sprite controls with animations of a few frames, quads that a stretcher can shorten, and
    // prefabs: templates whose scripts sleep until a copy is made (PrefabWaker, Asleep).
    public static class KitchenKit
    {

        public static Camera Clear()
        {
            FloorKit.Clear();
            SliceableItem.itemNumber = 1;
            InputDispatcher.RayCamera = null;
            SceneLoader.NextScene = null;
            Camera main = FloorKit.MakeCamera();
            FloorKit.MakeSoundPlayer(null);
            Random.seed = 64;
            FloorKit.TakeLog();
            return main;
        }

        // Requests of a sound identifier in the log text.
        public static int Sounds(string log, int identifier)
        {
            return FloorKit.Count(log, GameNamesFoundations.Logs.NoClip + GameNames.Sounds.Name(identifier) + "\n");
        }

        public static GameObject Make(string name, Vector3 at, GameObject parent = null)
        {
            GameObject made = parent == null ? FloorKit.Make(name) : new GameObject(name);
            if (parent != null)
                made.transform.parent = parent.transform;
            made.transform.position = at;
            return made;
        }

        // A prefab's root at the origin, where its copies are made; Asleep puts its scripts and colliders to
        // sleep once it is built.
        public static GameObject Prefab(string name)
        {
            return FloorKit.Make(name);
        }

        public static GameObject Asleep(GameObject template, bool slicingAsleep = false)
        {
            foreach (Collider each in template.GetComponentsInChildren<Collider>())
                each.enabled = false;
            foreach (MonoBehaviour each in template.GetComponentsInChildren<MonoBehaviour>())
                if (!(each is SpriteControl) && !(each is InputDispatcher))
                    each.enabled = false;
            template.AddComponent<PrefabWaker>().slicingAsleep = slicingAsleep;
            return template;
        }

        public static BoxCollider Box(GameObject target, Vector2 size)
        {
            var box = target.AddComponent<BoxCollider>();
            box.size = new Vector3(size.x, size.y, 0.2F);
            return box;
        }

        public static GameObject Pressable(string name, Vector3 at, Vector2 size, GameObject parent = null)
        {
            GameObject made = Make(name, at, parent);
            Box(made, size);
            made.AddComponent<InputDispatcher>();
            return made;
        }

        // A sprite control with animations of two frames each at 8 frames a second (a quarter second each),
        // their end actions as given (the last repeats); added while the object sleeps so it wakes with them.
        public static CompositeSpriteControl Sprite(GameObject target, int animations, params AnimationEndAction[] ends)
        {
            return Sprite(target, animations, 2, ends);
        }

        // The same with that many frames in each animation.
        public static CompositeSpriteControl Sprite(GameObject target, int animations, int frames, params AnimationEndAction[] ends)
        {
            bool wasActive = target.activeSelf;
            target.SetActive(false);
            var sprite = target.AddComponent<CompositeSpriteControl>();
            var definitions = new AnimationDefinition[animations];
            for (int i = 0; i < animations; ++i)
            {
                var definition = new AnimationDefinition("Look" + i);
                definition.frameRate = 8F;
                definition.endAction = ends.Length == 0 ? AnimationEndAction.KeepLastFrame : ends[i < ends.Length ? i : ends.Length - 1];
                definition.texturePaths = new string[frames];
                definition.frameRecords = new SpriteFrameRecord[frames];
                for (int f = 0; f < frames; ++f)
                {
                    definition.texturePaths[f] = "Look" + i + "/" + f;
                    definition.frameRecords[f] = Record((i + f) % 8);
                }
                definitions[i] = definition;
            }
            sprite.definitions = definitions;
            sprite.width = 1F;
            sprite.height = 1F;
            target.SetActive(wasActive);
            return sprite;
        }

        static SpriteFrameRecord Record(int cell)
        {
            var record = new SpriteFrameRecord();
            record.uvRectangle = new Rect(cell * 0.125F, 0F, 0.125F, 1F);
            return record;
        }

        // A quad of the size with its own mesh, centred on the object.
        public static MeshFilter Quad(GameObject target, Vector2 size)
        {
            var filter = target.AddComponent<MeshFilter>();
            target.AddComponent<MeshRenderer>();
            var mesh = new Mesh();
            float hx = size.x * 0.5F;
            float hy = size.y * 0.5F;
            mesh.vertices = new[] { new Vector3(-hx, -hy, 0F), new Vector3(-hx, hy, 0F), new Vector3(hx, hy, 0F), new Vector3(hx, -hy, 0F) };
            mesh.uv = new[] { new Vector2(0F, 0F), new Vector2(0F, 1F), new Vector2(1F, 1F), new Vector2(1F, 0F) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            filter.mesh = mesh;
            return filter;
        }

        public static HalvoEngine.Animation Animated(GameObject holder, params string[] clips)
        {
            HalvoEngine.Animation animation = SceneClips.Animated(holder, clips);
            if (clips.Length > 0)
                animation.clip = animation.GetClip(clips[0]);
            return animation;
        }

        // A character that can hold an item: the three clips of the character animator.
        public static CharacterAnimator Character(string name, Vector3 at, bool enabled = true)
        {
            GameObject holder = Make(name, at);
            SceneClips.Animated(holder, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                              GameNamesFoundations.Clips.CharacterSecondReaction);
            var character = holder.AddComponent<CharacterAnimator>();
            character.enabled = enabled;
            return character;
        }

        // Presses through the dispatcher at a world point, one frame each.
        public static Vector2 Pixel(Vector3 world)
        {
            return SceneFinger.PixelOf(world);
        }

        public static void Tap(Vector3 world)
        {
            SceneFinger.Down(Pixel(world));
            SceneFinger.Up(Pixel(world));
        }

        public static List<int> Record(System.Func<int> read, int frames)
        {
            var seen = new List<int>();
            for (int i = 0; i < frames; ++i)
            {
                Stepper.Step(1);
                seen.Add(read());
            }
            return seen;
        }

        // The values in order with repeats taken out.
        public static string Runs(List<int> values)
        {
            var parts = new List<string>();
            for (int i = 0; i < values.Count; ++i)
                if (i == 0 || values[i] != values[i - 1])
                    parts.Add(values[i].ToString());
            return string.Join(",", parts.ToArray());
        }
    }
}
