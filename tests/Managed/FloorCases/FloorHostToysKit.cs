using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // What the floor extras' cases need of their host beyond FloorCaseHost.
    public static class FloorExtrasHost
    {
        // The one-shots the source has playing (-1 for no source).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int OneShots(AudioSource source);

        // The clip names of its playing one-shots in the order they started, comma-separated.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string OneShotClips(AudioSource source);

        // The device the case stands on, by its hardware model ("iPad2,1"); the empty text: the default.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseDevice(string model);

        public static Vector3 Velocity(Rigidbody body)
        {
            Vector3 velocity;
            INTERNAL_Velocity(body, out velocity);
            return velocity;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_Velocity(Rigidbody body, out Vector3 velocity);
    }
}

namespace HalvoCases.Floor
{
    // Pressable objects, sprite controls and taps for the floor extras' cases, over FloorKit's camera.
    public static class ExtrasKit
    {
        // A box of the size at the point under the parent (a root of the case without one), with a
        // dispatcher, so a tap on its pixel reaches the scripts subscribed to it.
        public static GameObject Target(string name, GameObject parent, Vector3 at, float size = 1F)
        {
            GameObject made = parent == null ? FloorKit.Make(name) : new GameObject(name);
            if (parent != null)
                made.transform.parent = parent.transform;
            made.transform.position = at;
            made.AddComponent<BoxCollider>().size = new Vector3(size, size, 0.2F);
            made.AddComponent<InputDispatcher>();
            return made;
        }

        public static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            var made = new GameObject(name);
            made.transform.parent = parent.transform;
            made.transform.position = at;
            return made;
        }

        // A finger down and up on the object's pixel, a frame each.
        public static void Tap(GameObject target)
        {
            Vector2 at = SceneFinger.PixelOf(target.transform.position);
            SceneFinger.Down(at);
            SceneFinger.Up(at);
        }

        // An animation of that many frames at the rate, over the fixture strip's cells.
        public static AnimationDefinition Frames(string name, int count, float rate = 15F)
        {
            var cells = new int[count];
            for (int i = 0; i < count; ++i)
                cells[i] = i % 4;
            return ControlKit.Definition(name, rate, AnimationEndAction.KeepLastFrame, cells);
        }

        // A sprite control on the object, woken with the animations.
        public static FixtureControl Sprite(GameObject holder, params AnimationDefinition[] animations)
        {
            bool active = holder.activeSelf;
            holder.SetActive(false);
            var control = holder.AddComponent<FixtureControl>();
            control.AnimationDefinitions = animations;
            control.width = 1F;
            control.height = 1F;
            holder.SetActive(active);
            return control;
        }

        // Stepped frames until the game time has moved on by more than the seconds; answers the frames.
        public static int StepFor(float seconds)
        {
            float end = Time.time + seconds;
            int frames = 0;
            while (Time.time <= end && frames < 100000)
            {
                Stepper.Step(1);
                ++frames;
            }
            return frames;
        }

        // A floor of two pages with a seated customer on each (page 1: chair 1, page 2: chair 2) and an
        // empty chair on page 1; each customer's seated sound is a long clip, so its reactions count as
        // one-shots of its source.
        public static GastrovellClientBehaviour[] SeatedFloor()
        {
            GameObject root = FloorKit.Make("Floor");
            root.SetActive(false);
            root.AddComponent<AudioSource>();
            var chairs = new[] { new { id = 1, page = 1 }, new { id = 2, page = 2 }, new { id = 3, page = 1 } };
            foreach (var each in chairs)
            {
                ChairBehaviour chair = Child(root, "Chair" + each.id, new Vector3(each.id, -4F, 0F)).AddComponent<ChairBehaviour>();
                chair.id = each.id;
                chair.page = each.page;
            }
            var floor = root.AddComponent<FloorController>();
            root.SetActive(true);
            // Started first: the floor's start rebuilds its list from the (absent) save.
            Stepper.Step(1);
            var seated = new GastrovellClientBehaviour[2];
            for (int i = 0; i < 2; ++i)
            {
                GameObject holder = FloorKit.Make("Seated" + (i + 1));
                holder.AddComponent<AudioSource>();
                seated[i] = holder.AddComponent<GastrovellClientBehaviour>();
                seated[i].ChairId = i + 1;
                seated[i].SpotId = i;
                seated[i].seatedSound = SceneClips.Clip("seated", 5F);
                floor.customers.Add(holder);
            }
            Stepper.Step(1);
            return seated;
        }

        // The reactions of the page-1 and the page-2 customer so far.
        public static string Reactions(GastrovellClientBehaviour[] seated)
        {
            return OneShots(seated[0].gameObject) + "," + OneShots(seated[1].gameObject);
        }

        public static int OneShots(GameObject holder)
        {
            return FloorExtrasHost.OneShots(holder.GetComponent<AudioSource>());
        }
    }
}
