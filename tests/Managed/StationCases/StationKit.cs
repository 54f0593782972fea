using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Stations
{
    // What the stations' cases share: the kitchen kit's clean slate (orthographic main camera, a sound player
    // without clips whose requests are counted from the log), the stations' objects as the scene holds
    // them, and drags through the dispatcher, one frame per point.
    public static class StationKit
    {
        public static readonly Vector3 ContainerAt = new Vector3(0F, -2.5F, 0F);
        public static readonly Vector2 ContainerSize = new Vector2(2F, 1.5F);
        public static readonly Vector3 BowlAt = new Vector3(0F, -2.5F, 0F);
        public static readonly Vector2 BowlSize = new Vector2(3F, 2F);
        public const float BowlAreaZ = -0.4F;
        public static readonly Vector3 PotAt = new Vector3(0F, 0F, -0.7F);

        public static Camera Clear()
        {
            Camera main = KitchenKit.Clear();
            Physics.gravity = new Vector3(0F, -9.81F, 0F);
            Random.seed = 65;
            return main;
        }

        public static int Sounds(string log, int identifier)
        {
            return KitchenKit.Sounds(log, identifier);
        }

        // Down at the first point, a move to each further one, up at the last (or at release when given).
        public static void Drag(Vector3 from, Vector3[] through, Vector3? release = null)
        {
            SceneFinger.Down(KitchenKit.Pixel(from));
            foreach (Vector3 to in through)
                SceneFinger.Move(KitchenKit.Pixel(to));
            Vector3 last = through.Length > 0 ? through[through.Length - 1] : from;
            SceneFinger.Up(KitchenKit.Pixel(release ?? last));
        }

        public static GameObject Filling(string name, Vector3 at)
        {
            GameObject filling = KitchenKit.Make(name, at);
            KitchenKit.Sprite(filling, 1).Hide(true);
            return filling;
        }

        // The final station's container with its box and the two hidden fillings.
        public static DeliveryContainer Container()
        {
            Filling(GameNamesStations.Objects.FirstFilling, ContainerAt + new Vector3(-0.4F, 0F, -0.1F));
            Filling(GameNamesStations.Objects.SecondFilling, ContainerAt + new Vector3(0.4F, 0F, -0.1F));
            GameObject holder = KitchenKit.Make(GameNamesStations.Objects.DeliveryContainer, ContainerAt);
            KitchenKit.Box(holder, ContainerSize);
            return holder.AddComponent<DeliveryContainer>();
        }

        public static DeliveryItem Item(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Pressable(name, at, new Vector2(0.8F, 0.8F));
            KitchenKit.Sprite(holder, 1);
            return holder.AddComponent<DeliveryItem>();
        }

        public static SpriteControl SpriteOf(string name)
        {
            return GameObject.Find(name).GetComponent<SpriteControl>();
        }

        static GameObject Emitter(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Make(name, at);
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            return holder;
        }

        // The pouring activity's objects: the bowl with its area, the stream and the sparkle.
        public static DropBowl Bowl()
        {
            GameObject holder = KitchenKit.Make(GameNamesStations.Objects.Bowl, BowlAt);
            KitchenKit.Box(holder, BowlSize);
            KitchenKit.Make(GameNamesStations.Children.BowlArea, BowlAt + new Vector3(0F, 0F, BowlAreaZ), holder);
            Emitter(GameNamesStations.Objects.Stream, BowlAt + new Vector3(0F, 1F, -0.7F)).AddComponent<ParticleSwitch>();
            Emitter(GameNamesStations.Objects.Sparkle, BowlAt + new Vector3(0F, 0.8F, -0.7F)).AddComponent<SparkleBurst>();
            return holder.AddComponent<DropBowl>();
        }

        // The container holding pieces, each with that many decals of two looks.
        public static PouringContainer PouringContainer(Vector3 at, int pieces, int decals)
        {
            GameObject holder = KitchenKit.Pressable(GameNamesStations.Objects.Container, at, new Vector2(1.2F, 1.2F));
            KitchenKit.Sprite(holder, 1);
            for (int i = 0; i < pieces; ++i)
            {
                GameObject piece = KitchenKit.Make(GameNamesStations.Objects.PiecePrefix + i, at + new Vector3(0.2F * i - 0.3F, 0F, -0.1F), holder);
                KitchenKit.Sprite(piece, 1, 3);
                KitchenKit.Box(piece, new Vector2(0.3F, 0.3F)).enabled = false;
                piece.AddComponent<ContainerPiece>();
                for (int d = 0; d < decals; ++d)
                {
                    GameObject decal = KitchenKit.Make(GameNamesStations.Objects.DecalPrefix + d, at, piece);
                    KitchenKit.Sprite(decal, 2);
                    decal.AddComponent<SpotDecal>();
                }
            }
            return holder.AddComponent<PouringContainer>();
        }

        // The pot and a cook holding the spoon.
        public static StirringTool Spoon(out CharacterAnimator cook)
        {
            KitchenKit.Make(GameNamesStations.Objects.Pot, PotAt);
            GameObject parent = KitchenKit.Make("Kitchen", Vector3.zero);
            cook = KitchenKit.Character(GameNamesStations.Objects.Character, new Vector3(2F, 2F, -1F));
            cook.transform.parent = parent.transform;
            GameObject spoon = KitchenKit.Pressable(GameNamesStations.Objects.StirringTool, new Vector3(1.5F, 1.5F, -1.5F),
                                                    new Vector2(0.6F, 1.2F), cook.gameObject);
            return spoon.AddComponent<StirringTool>();
        }

        public static List<Vector3> Points(Vector3 from, Vector3 step, int count)
        {
            var points = new List<Vector3>();
            for (int i = 1; i <= count; ++i)
                points.Add(from + step * i);
            return points;
        }

        // A shader with the crank's progress value, for the pivot's material.
        public const string ProgressShader = "Shader \"Cases/Progress\" {\n" +
            "Properties { _MainTex (\"Base\", 2D) = \"white\" {} " + "_Progress (\"Progress\", Float) = 0 }\n" +
            "SubShader { Pass { SetTexture [_MainTex] { combine texture } } }\n}\n";

        // The effect the stations share: a particle-sound emitter over its own legacy emitter.
        public static ParticleSoundEmitter Effect()
        {
            GameObject holder = Emitter(GameNamesStations.Objects.Effect, new Vector3(0F, 0F, 3F));
            return holder.AddComponent<ParticleSoundEmitter>();
        }

        // An object with the two-clip animator's clips.
        public static TwoClipAnimator Figure(string name, Vector3 at, GameObject parent = null)
        {
            GameObject holder = KitchenKit.Make(name, at, parent);
            SceneClips.Animated(holder, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            return holder.AddComponent<TwoClipAnimator>();
        }

        // The crank's pivot and followers (scene objects, so the sleeping template's copies find the same),
        // the layers' receiver and the two pieces; the assembly template: the bag on the root with its quad
        // and stretcher, the handle carrying the crank 4 above the pivot, the two marks, the stacker.
        public static GameObject CrankAssembly(Vector3 pivotAt, out FirstMover first, out SecondMover second)
        {
            GameObject pivot = KitchenKit.Make(GameNamesSteps.Shared.CrankPivot, pivotAt);
            KitchenKit.Quad(pivot, new Vector2(0.5F, 0.5F));
            pivot.renderer.material = new Material(ProgressShader);
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerA, pivotAt + new Vector3(1F, 0F, 0F));
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerB, pivotAt + new Vector3(-1F, 0F, 0F));
            KitchenKit.Make(GameNamesSteps.Shared.LayerReceiver, new Vector3(0F, -4F, 0F));
            first = KitchenKit.Make("FirstPiece", new Vector3(-3F, -4F, -1F)).AddComponent<FirstMover>();
            GameObject secondHolder = KitchenKit.Pressable("SecondPiece", new Vector3(3F, -4F, -1F), new Vector2(0.8F, 0.8F));
            secondHolder.AddComponent<AudioSource>();
            KitchenKit.Animated(secondHolder, "Squeeze");
            second = secondHolder.AddComponent<SecondMover>();
            second.pressClip = SceneClips.Clip("Press", 0.1F);

            GameObject root = KitchenKit.Prefab("Assembly");
            KitchenKit.Quad(root, new Vector2(1F, 3F));
            root.AddComponent<MeshStretcher>().stretchVertically = true;
            root.AddComponent<SqueezeBag>();
            GameObject handle = KitchenKit.Pressable("Handle", pivotAt + new Vector3(0F, 4F, -0.5F), new Vector2(1F, 1F), root);
            handle.AddComponent<DragRotator>();
            KitchenKit.Make(GameNamesSteps.Shared.FirstMark, new Vector3(-1F, 1F, -1F), root);
            KitchenKit.Make(GameNamesSteps.Shared.SecondMark, new Vector3(1F, 1F, -1F), root);
            GameObject layer = KitchenKit.Prefab("Layer");
            KitchenKit.Quad(layer, new Vector2(0.5F, 0.2F));
            layer.transform.position = new Vector3(30F, 30F, 0F);
            KitchenKit.Make("Stacker", new Vector3(0F, -2F, 0F), root).AddComponent<LayerStacker>().layerPrefab = layer;
            return KitchenKit.Asleep(root);
        }

        // Holds the finger down at the point for that many frames.
        public static void Hold(Vector3 at, int frames)
        {
            for (int i = 0; i < frames; ++i)
                SceneFinger.Hold(KitchenKit.Pixel(at));
        }

        // A shader with the painter's three textures and its finish value.
        public const string PainterShader = "Shader \"Cases/TiltPainted\" {\n" +
            "Properties { _PaintTex (\"Paint\", 2D) = \"white\" {} _BrushTex (\"Brush\", 2D) = \"white\" {} " +
            "_MaskTex (\"Mask\", 2D) = \"white\" {} _Finish (\"Finish\", Float) = 0 }\n" +
            "SubShader { Pass { SetTexture [_PaintTex] { combine texture } } }\n}\n";

        public static Texture2D Solid(int size, Color colour)
        {
            var texture = new Texture2D(size, size, TextureFormat.ARGB32, false);
            var pixels = new Color[size * size];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = colour;
            texture.SetPixels(pixels);
            texture.Apply();
            return texture;
        }

        // The painting station, asleep: its figure, its painter child (a sprite whose material holds the
        // three textures, the painter itself off) and the brush body, canvas and gauge the painter finds.
        public static TiltPaintStation PaintStation(Vector3 at)
        {
            GameObject holder = KitchenKit.Make(GameNamesStations.Objects.PaintStation, at);
            Figure(GameNamesStations.Children.Figure, at + new Vector3(2F, 3F, 0F), holder);
            GameObject painted = KitchenKit.Make(GameNamesStations.Children.Painter, at + new Vector3(0F, 1F, 0F), holder);
            KitchenKit.Sprite(painted, 1);
            var material = new Material(PainterShader);
            material.SetTexture(GameNamesSteps.Properties.PaintTexture, Solid(16, Color.white));
            material.SetTexture(GameNamesSteps.Properties.MaskTexture, Solid(16, Color.white));
            material.SetTexture(GameNamesSteps.Properties.BrushTexture, Solid(8, new Color(0F, 0F, 1F, 1F)));
            painted.renderer.material = material;
            painted.AddComponent<TiltPainter>().enabled = false;
            GameObject brush = KitchenKit.Make(GameNamesSteps.Shared.Brush, at + new Vector3(0F, 1F, -0.5F));
            brush.AddComponent<Rigidbody>().useGravity = false;
            KitchenKit.Make(GameNamesSteps.Shared.Canvas, at + new Vector3(0F, 1F, 0F));
            KitchenKit.Make(GameNamesSteps.Shared.Gauge, at + new Vector3(-3F, 4F, 0F));
            var station = holder.AddComponent<TiltPaintStation>();
            station.introClip = SceneClips.Clip("Intro", 0.25F);
            station.loopClip = SceneClips.Clip("Loop", 2F);
            station.enabled = false;
            return station;
        }
    }
}
