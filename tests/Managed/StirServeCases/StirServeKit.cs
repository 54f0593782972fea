using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.StirServe
{
    // What the stir-and-serve cases share: the kitchen kit's clean slate, but a sound player holding long
    // clips of the sounds that are played as loops (so "is playing" tells), every other request logged by
    // its identifier; the stirring and the serving phases' objects as the scene holds them.
    public static class StirServeKit
    {
        public static readonly int[] LoopSounds = { 42, 45 };
        public static SoundBehavior sound;

        public static Camera Clear()
        {
            FloorKit.Clear();
            InputDispatcher.RayCamera = null;
            SceneLoader.NextScene = null;
            Camera main = FloorKit.MakeCamera();
            sound = SoundPlayer();
            Random.seed = 66;
            FloorKit.TakeLog();
            return main;
        }

        // The floor kit's player, but with clips long enough to outlast any case.
        static SoundBehavior SoundPlayer()
        {
            GameObject holder = FloorKit.Make("Sounds");
            holder.SetActive(false);
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            var player = holder.AddComponent<SoundBehavior>();
            var clips = new AudioClip[LoopSounds.Length];
            for (int i = 0; i < clips.Length; ++i)
                clips[i] = SceneClips.Clip(GameNames.Sounds.Name(LoopSounds[i]), 30F);
            player.clips = clips;
            holder.SetActive(true);
            Stepper.Step(1);
            return player;
        }

        public static int Sounds(string log, int identifier)
        {
            return KitchenKit.Sounds(log, identifier);
        }

        public static void Drag(Vector3 from, params Vector3[] through)
        {
            SceneFinger.Down(KitchenKit.Pixel(from));
            foreach (Vector3 to in through)
                SceneFinger.Move(KitchenKit.Pixel(to));
            SceneFinger.Up(KitchenKit.Pixel(through.Length > 0 ? through[through.Length - 1] : from));
        }

        public static GameObject Emitter(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Make(name, at);
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            return holder;
        }
    }

    // The stirring phase: the pot with its contents (four stages in one animation, a burst), the zone above
    // it, the tool in its character's hand with its tip.
    public class StirFixture
    {
        public static readonly Vector3 PotAt = new Vector3(0F, -2F, 0F);
        public static readonly Vector3 ZoneAt = new Vector3(0F, -1F, 0.5F);
        public static readonly Vector2 ZoneSize = new Vector2(2F, 2F);
        public static readonly Vector3 CharacterAt = new Vector3(2F, 3F, 0F);
        public static readonly Vector3 ToolInHand = new Vector3(0F, 0F, -1F);
        public static readonly Vector3 Tip = new Vector3(0F, 0.5F, 0F);

        public GameObject pot;
        public StirredContents contents;
        public StirZone zone;
        public CharacterAnimator character;
        public GameObject tool;
        public CirclingStirTool stirring;

        public StirFixture()
        {
            pot = StirServeKit.Emitter(GameNamesStirServe.Objects.Pot, PotAt);
            KitchenKit.Sprite(pot, 1, 4);
            pot.AddComponent<ParticleSoundEmitter>();
            contents = pot.AddComponent<StirredContents>();
            GameObject zoneObject = KitchenKit.Make(GameNamesStirServe.Objects.Zone, ZoneAt);
            KitchenKit.Box(zoneObject, ZoneSize);
            zone = zoneObject.AddComponent<StirZone>();
            character = KitchenKit.Character(GameNamesStirServe.Objects.StirCharacter, CharacterAt);
            tool = KitchenKit.Pressable(GameNamesStirServe.Objects.Tool, Vector3.zero, new Vector2(1F, 1F), character.gameObject);
            tool.transform.localPosition = ToolInHand;
            KitchenKit.Make(GameNamesStirServe.Children.Tip, Vector3.zero, tool).transform.localPosition = Tip;
            KitchenKit.Sprite(tool, 1, 6);
            stirring = tool.AddComponent<CirclingStirTool>();
            // Handed over, it leaves the character's hierarchy: the slate of the next case must clear it too.
            FloorKit.made.Add(tool);
        }

        // Where the pointer puts the tool's tip, once the tool has turned in the hand-over.
        public Vector3 PointerForTip(Vector3 tipAt)
        {
            return tipAt - (stirring.tip.position - tool.transform.position);
        }

        // Pressed, handed over and dragged until the tip is in the zone; the button stays held there.
        public Vector3 IntoZone()
        {
            SceneFinger.Down(KitchenKit.Pixel(tool.transform.position));
            Vector3 at = PointerForTip(ZoneAt);
            SceneFinger.Move(KitchenKit.Pixel(at));
            SceneFinger.Hold(KitchenKit.Pixel(at));
            return at;
        }

        // The held pointer at that angle (degrees) on a circle round the pot.
        public static Vector3 Round(float degrees)
        {
            float r = degrees * 0.017453292F;
            return PotAt + new Vector3(1.5F * Mathf.Cos(r), 1.5F * Mathf.Sin(r), 0F);
        }
    }
}
