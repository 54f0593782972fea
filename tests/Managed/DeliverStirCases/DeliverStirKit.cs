using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.DeliverStir
{
    // The deliver-and-stir objects as its scene holds them, over the kitchen kit's clean slate (a sound player
    // without clips, so every request of an identifier writes one log line): the delivery's mover and reacting
    // character with their stop points, the pot with its growing contents and piece area, characters holding
    // stirring tools, pieces and decorations.
    public static class DeliverStirKit
    {
        public static readonly Vector3 PotAt = new Vector3(0F, -1F, 0F);
        public static readonly Vector2 PotSize = new Vector2(2F, 2F);
        public static readonly Vector2 AreaSize = new Vector2(8F, 8F);
        public const float ToolZ = -1F;

        public static void Clear()
        {
            KitchenKit.Clear();
            Random.seed = 67;
        }

        public static int Sounds(string log, int identifier)
        {
            return KitchenKit.Sounds(log, identifier);
        }

        // The mover and the reactor under one parent, each with its stop point.
        public class Delivery
        {
            public ArrivalMover mover;
            public ArrivalReactor reactor;
            public DeliverySequencer sequencer;
            public GameObject prefab;
            public static readonly Vector3 MoverHome = new Vector3(-4F, 0F, 0F);
            public static readonly Vector3 ReactorHome = new Vector3(4F, 0F, 0F);
            public static readonly Vector3 MoverStop = new Vector3(-1F, 0F, 0F);
            public static readonly Vector3 ReactorStop = new Vector3(1F, 0F, 0F);
            public static readonly Vector3 PrefabAt = new Vector3(0F, -3F, 0F);

            public Delivery()
            {
                GameObject arrival = KitchenKit.Make(GameNamesDeliverStir.Objects.Arrival, Vector3.zero);
                mover = KitchenKit.Make(GameNamesDeliverStir.Objects.Mover, MoverHome, arrival).AddComponent<ArrivalMover>();
                GameObject reacting = KitchenKit.Pressable(GameNamesDeliverStir.Objects.Reactor, ReactorHome, new Vector2(1F, 1F), arrival);
                KitchenKit.Animated(reacting, GameNamesDeliverStir.Clips.Reaction);
                reactor = reacting.AddComponent<ArrivalReactor>();
                KitchenKit.Make(GameNamesDeliverStir.Objects.ReactorStop, ReactorStop);
                KitchenKit.Make(GameNamesDeliverStir.Objects.MoverStop, MoverStop);
                prefab = KitchenKit.Make(GameNamesDeliverStir.Objects.Delivered, PrefabAt);
                GameObject holder = KitchenKit.Make(GameNamesDeliverStir.Objects.Delivery, new Vector3(0F, 3F, 0F));
                KitchenKit.Sprite(holder, 1);
                holder.AddComponent("EllipsoidParticleEmitter");
                holder.AddComponent<ParticleSoundEmitter>();
                sequencer = holder.AddComponent<DeliverySequencer>();
                sequencer.prefab = prefab;
            }
        }

        public static GameObject Camera(string name, Vector3 at, bool on)
        {
            GameObject holder = KitchenKit.Make(name, at);
            var view = holder.AddComponent<Camera>();
            view.orthographic = true;
            view.orthographicSize = 5F;
            view.enabled = on;
            holder.AddComponent<AudioListener>().enabled = on;
            return holder;
        }

        // The pot, its growing contents (a sprite of 1 by 1) and the area whose renderer confines the pieces.
        public class Pot
        {
            public GameObject pot;
            public CompositeSpriteControl contents;
            public GameObject area;

            public Pot()
            {
                pot = KitchenKit.Make(GameNamesDeliverStir.Objects.Pot, PotAt);
                KitchenKit.Box(pot, PotSize);
                GameObject grown = KitchenKit.Make(GameNamesDeliverStir.Objects.GrowObject, PotAt + new Vector3(0F, 0F, 0.5F));
                contents = KitchenKit.Sprite(grown, 1);
                area = KitchenKit.Make(GameNamesDeliverStir.Objects.PieceArea, PotAt + new Vector3(0F, 0F, 1F));
                KitchenKit.Quad(area, AreaSize);
            }
        }

        // A character holding a tool a little below and left of itself; its animator asleep until presented.
        public static SpinningStirTool Tool(string character, string name, Vector3 at, int mode, int threshold)
        {
            CharacterAnimator holder = KitchenKit.Character(character, at, false);
            GameObject tool = KitchenKit.Pressable(name, Vector3.zero, new Vector2(0.6F, 0.6F), holder.gameObject);
            tool.transform.localPosition = new Vector3(-0.5F, -0.5F, ToolZ);
            // Taken from the hand it is a root of its own: the slate's next clearing takes it too.
            FloorKit.made.Add(tool);
            var spinning = tool.AddComponent<SpinningStirTool>();
            spinning.mode = mode;
            spinning.turnThreshold = threshold;
            return spinning;
        }

        public static FloatingPiece Floating(int index, Vector3 local)
        {
            GameObject parent = KitchenKit.Make("FloatHolder" + index, PotAt + new Vector3(0F, 0F, -0.2F));
            GameObject piece = KitchenKit.Make(GameNamesDeliverStir.Objects.FloatingPrefix + index, Vector3.zero, parent);
            piece.transform.localPosition = local;
            KitchenKit.Sprite(piece, 1);
            return piece.AddComponent<FloatingPiece>();
        }

        public static DriftingPiece Drifting(int index, float speedX)
        {
            GameObject parent = KitchenKit.Make(GameNamesDeliverStir.Objects.DriftHolderPrefix + index, PotAt + new Vector3(0F, 0F, -0.3F));
            GameObject piece = KitchenKit.Make(GameNamesDeliverStir.Objects.DriftingPrefix + index, Vector3.zero, parent);
            piece.transform.localPosition = new Vector3(0F, 0F, -0.1F);
            KitchenKit.Sprite(piece, 1, AnimationEndAction.KeepLastFrame);
            var drifting = piece.AddComponent<DriftingPiece>();
            drifting.speedX = speedX;
            return drifting;
        }

        // One press and drag: down at the point, moves through the others, then held there (no release).
        public static void PressAndDrag(Vector3 from, params Vector3[] through)
        {
            SceneFinger.Down(KitchenKit.Pixel(from));
            foreach (Vector3 to in through)
                SceneFinger.Move(KitchenKit.Pixel(to));
        }

        public static void Hold(Vector3 at, int frames)
        {
            for (int i = 0; i < frames; ++i)
                SceneFinger.Hold(KitchenKit.Pixel(at));
        }

        public static List<float> RecordFloat(System.Func<float> read, int frames)
        {
            var seen = new List<float>();
            for (int i = 0; i < frames; ++i)
            {
                Stepper.Step(1);
                seen.Add(read());
            }
            return seen;
        }

        // The first log line naming an exception, or none.
        public static string Thrown(string log)
        {
            string[] lines = log.Split('\n');
            for (int i = 0; i < lines.Length; ++i)
                if (lines[i].Contains("Exception"))
                    return string.Join(" / ", lines, i, System.Math.Min(4, lines.Length - i));
            return "";
        }
    }
}
