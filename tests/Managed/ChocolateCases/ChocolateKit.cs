using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // The chocolate game's parts made in code, shaped as the scene holds them: skewers with their children,
    // pieces with their looks, taking hands, characters, pots, the spoon over its mixture, chunks, splashes,
    // the directors and the depth points. Everything goes through FloorKit's list, so Clear removes it.
    public static class ChocolateKit
    {
        // The coating's height along the skewer: the coatable part above the bottom marker.
        public const float CoatHeight = 2.0F;
        public const float SurfaceY = -3.0F;

        public static void Clear()
        {
            FloorKit.Clear();
            ControlKit.Clear();
            PropertyTween.StopAll();
            Physics.gravity = new Vector3(0F, -9.81F, 0F);
            Random.seed = 64;
        }

        // The camera, the sound player and the scene's depth points and surface.
        public static void Stage()
        {
            FloorKit.MakeCamera();
            FloorKit.MakeSoundPlayer(null);
            Point(GameNamesChocolate.Points.DipDepth, new Vector3(0F, 0F, 0.5F));
            Point(GameNamesChocolate.Points.LiftDepth, new Vector3(0F, 0F, -0.5F));
            Point(GameNamesChocolate.Points.StackDepth, new Vector3(0F, 0F, -0.2F));
            Point(GameNamesChocolate.Points.DragDepth, new Vector3(0F, 0F, -1F));
        }

        public static GameObject Point(string name, Vector3 at)
        {
            GameObject point = FloorKit.Make(name);
            point.transform.position = at;
            return point;
        }

        public static GameObject Child(GameObject parent, string name, Vector3 local)
        {
            var child = new GameObject(name);
            child.transform.parent = parent.transform;
            child.transform.localPosition = local;
            return child;
        }

        static BoxCollider Box(GameObject holder, Vector3 size, bool trigger)
        {
            var box = holder.AddComponent<BoxCollider>();
            box.size = size;
            box.isTrigger = trigger;
            return box;
        }

        static Rigidbody Body(GameObject holder)
        {
            var body = holder.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.isKinematic = true;
            return body;
        }

        public static HalvoEngine.Animation Clips(GameObject holder, params string[] clips)
        {
            return SceneClips.Animated(holder, clips);
        }

        // A character that reacts, with the three clips of the effect helper.
        public static CharacterAnimator Character(string name, Vector3 at)
        {
            GameObject holder = FloorKit.Make(name);
            holder.transform.position = at;
            Clips(holder, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                  GameNamesFoundations.Clips.CharacterSecondReaction);
            return holder.AddComponent<CharacterAnimator>();
        }

        public static TwoClipAnimator SideCharacter(string name)
        {
            GameObject holder = FloorKit.Make(name);
            Clips(holder, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            return holder.AddComponent<TwoClipAnimator>();
        }

        // A quad whose top edge (vertices 0 and 3) stays when stretched along y: the plain cover of the
        // skewer, its lower edge rising to the surface as the skewer is dipped.
        public static Mesh CoverQuad(float width, float height)
        {
            var mesh = new Mesh();
            float hx = width * 0.5F;
            mesh.vertices = new[] { new Vector3(-hx, 0F, 0F), new Vector3(-hx, -height, 0F), new Vector3(hx, -height, 0F), new Vector3(hx, 0F, 0F) };
            mesh.uv = new[] { new Vector2(0F, 1F), new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            return mesh;
        }

        // A skewer held by the character (or standing free): 4 high, its bottom marker 1.5 below its centre,
        // the coating from there up, the snap point on top, the stopper at the bottom.
        public static ChocolateSkewer Skewer(string name, Transform holder, Vector3 at)
        {
            GameObject skewer = FloorKit.Make(name);
            skewer.transform.position = at;
            if (holder != null)
                skewer.transform.parent = holder;
            // Its box stops above the stopper's, which has a body of its own: the two never overlap.
            Box(skewer, new Vector3(0.4F, 3.6F, 0.4F), false).center = new Vector3(0F, 0.2F, 0F);
            Body(skewer);
            skewer.AddComponent<InputDispatcher>();
            Child(skewer, GameNamesChocolate.Children.BottomMarker, new Vector3(0F, -1.5F, 0F));
            GameObject snap = Child(skewer, GameNamesChocolate.Children.SnapPoint, new Vector3(0F, 1.8F, 0F));
            Box(snap, new Vector3(0.4F, 0.4F, 0.4F), true);
            GameObject coating = Child(skewer, GameNamesChocolate.Children.Coating, new Vector3(0F, -1.5F + CoatHeight * 0.5F, -0.05F));
            coating.SetActive(false);
            coating.AddComponent<MeshFilter>().mesh = CoverQuad(0.3F, CoatHeight);
            coating.AddComponent<MeshRenderer>();
            var sprite = coating.AddComponent<FixtureControl>();
            sprite.width = 0.3F;
            sprite.height = CoatHeight;
            coating.AddComponent<MeshStretcher>().stretchVertically = true;
            coating.SetActive(true);
            GameObject coated = Child(skewer, GameNamesChocolate.Children.CoatedSkewer, new Vector3(0F, 0F, -0.04F));
            coated.AddComponent<MeshFilter>();
            coated.AddComponent<MeshRenderer>().enabled = false;
            GameObject zone = Child(skewer, GameNamesChocolate.Children.CatchZone, new Vector3(0F, 0.5F, 0F));
            Box(zone, new Vector3(2F, 3F, 0.4F), true).enabled = false;
            zone.AddComponent<SkewerCatchZone>();
            GameObject stopper = Child(skewer, GameNamesChocolate.Children.Stopper, new Vector3(0F, -1.7F, 0F));
            Box(stopper, new Vector3(0.8F, 0.2F, 1F), false);
            Body(stopper);
            stopper.AddComponent<SkewerStopper>();
            return skewer.AddComponent<ChocolateSkewer>();
        }

        // A piece at its home, 0.5 high, with its three looks.
        public static ChocolateDropItem Piece(string name, Vector3 at)
        {
            GameObject piece = FloorKit.Make(name);
            piece.transform.position = at;
            Box(piece, new Vector3(0.8F, 0.5F, 0.8F), false);
            Body(piece);
            piece.AddComponent<AudioSource>().playOnAwake = false;
            piece.AddComponent<MeshFilter>();
            piece.AddComponent<MeshRenderer>();
            var emitter = piece.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            piece.AddComponent<InputDispatcher>();
            foreach (string look in new[] { GameNamesChocolate.Children.PlainLook, GameNamesChocolate.Children.CoatedLookA,
                                            GameNamesChocolate.Children.CoatedLookB })
            {
                GameObject shown = Child(piece, look, Vector3.zero);
                shown.AddComponent<MeshFilter>();
                shown.AddComponent<MeshRenderer>().enabled = look == GameNamesChocolate.Children.PlainLook;
            }
            return piece.AddComponent<ChocolateDropItem>();
        }

        public static PimboTakingHand Hand(string name, int kind, Vector3 at)
        {
            GameObject hand = FloorKit.Make(name);
            hand.transform.position = at;
            Clips(hand, GameNamesChocolate.Clips.HandReady, GameNamesChocolate.Clips.HandAccept, GameNamesChocolate.Clips.HandIdle);
            GameObject trigger = Child(hand, GameNamesChocolate.Children.HandTrigger, Vector3.zero);
            Box(trigger, new Vector3(1.5F, 1.5F, 4F), true).enabled = false;
            trigger.AddComponent<TakingHandTrigger>();
            var taking = hand.AddComponent<PimboTakingHand>();
            taking.kind = kind;
            return taking;
        }

        // The directors, each on its object; the stage object the mover tweens; the stations.
        public sealed class Directors
        {
            public SkewerStageDirector skewers;
            public StationMover mover;
            public MeltingStageDirector melting;
            public DippingStageDirector dipping;
            public GameObject stage;
            public Transform meltingStation;
            public Transform servingStation;
        }

        static ParticleSoundEmitter Celebration(GameObject holder)
        {
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            return holder.AddComponent<ParticleSoundEmitter>();
        }

        public static Directors MakeDirectors(List<GameObject> characters, List<GameObject> holders)
        {
            var made = new Directors();
            made.stage = FloorKit.Make("Stage");
            made.meltingStation = Point("MeltingStation", new Vector3(0F, -10F, 0F)).transform;
            made.servingStation = Point("ServingStation", new Vector3(0F, -20F, 0F)).transform;
            GameObject holder = FloorKit.Make("SkewerStage");
            made.skewers = holder.AddComponent<SkewerStageDirector>();
            made.skewers.characters = characters;
            made.skewers.meltingStation = made.meltingStation;
            holder = FloorKit.Make("Mover");
            made.mover = holder.AddComponent<StationMover>();
            made.mover.stage = made.stage.transform;
            holder = FloorKit.Make("MeltingStage");
            Celebration(holder);
            made.melting = holder.AddComponent<MeltingStageDirector>();
            made.melting.servingStation = made.servingStation;
            holder = FloorKit.Make("DippingStage");
            Celebration(holder);
            made.dipping = holder.AddComponent<DippingStageDirector>();
            made.dipping.holders = holders;
            return made;
        }

        // A holder of the dipping stage with its holding point.
        public static CharacterAnimator Holder(string name, Vector3 at)
        {
            CharacterAnimator holder = Character(name, at);
            Child(holder.gameObject, GameNamesChocolate.Children.HoldingPoint, new Vector3(0.5F, 0.5F, 0F));
            return holder;
        }

        // A pot of the kind with its children: the ripple sprite, the dipping and receiving points and the
        // three sound children; its box 4 wide and 2 high.
        public static ChocolatePotBehavior Pot(string name, int kind, Vector3 at)
        {
            GameObject pot = FloorKit.Make(name);
            pot.SetActive(false);
            pot.transform.position = at;
            Box(pot, new Vector3(4F, 2F, 1F), false);
            // The pot's own clip stirs its ripple, leaving the pot where it stands.
            var dip = new AnimationClip();
            dip.name = "PotDip";
            dip.SetCurve(GameNamesChocolate.Children.Ripple, typeof(Transform), "localScale.x", AnimationCurve.Linear(0F, 1F, 1F, 1F));
            var potClips = pot.AddComponent("Animation") as HalvoEngine.Animation;
            potClips.playAutomatically = false;
            potClips.AddClip(dip, "PotDip");
            potClips.clip = dip;
            GameObject ripple = Child(pot, GameNamesChocolate.Children.Ripple, new Vector3(0F, 1F, -0.1F));
            ripple.AddComponent<MeshFilter>();
            ripple.AddComponent<MeshRenderer>();
            var rippleSprite = ripple.AddComponent<FixtureControl>();
            rippleSprite.width = 1F;
            rippleSprite.height = 0.5F;
            rippleSprite.AnimationDefinitions = new[] { ControlKit.Definition("Ripple", 15F, AnimationEndAction.KeepLastFrame, 0, 1, 2) };
            Child(pot, GameNamesChocolate.Children.DipPoint, new Vector3(0F, 0.5F, 0F));
            Child(pot, GameNamesChocolate.Children.ReceivePoint, new Vector3(0F, 3F, 0F));
            foreach (string sound in new[] { GameNamesChocolate.Children.FillSound, GameNamesChocolate.Children.StirLoop,
                                             GameNamesChocolate.Children.StirSound })
            {
                GameObject child = Child(pot, sound, Vector3.zero);
                var source = child.AddComponent<AudioSource>();
                source.playOnAwake = false;
                source.clip = SceneClips.Clip(sound, 5F);
            }
            var behaviour = pot.AddComponent<ChocolatePotBehavior>();
            behaviour.kind = kind;
            pot.SetActive(true);
            return behaviour;
        }

        // The chocolate surface of the dipping pot: a trigger whose y is the level.
        public static GameObject Surface(float x)
        {
            GameObject surface = Point(GameNamesChocolate.Points.Surface, new Vector3(x, SurfaceY, 0F));
            Box(surface, new Vector3(4F, 4F, 6F), true);
            // Its top is the level: the trigger reaches below it.
            surface.GetComponent<BoxCollider>().center = new Vector3(0F, -2F, 0F);
            return surface;
        }

        public static FixtureControl Sprite(GameObject holder, params AnimationDefinition[] animations)
        {
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            var sprite = holder.AddComponent<FixtureControl>();
            sprite.width = 1F;
            sprite.height = 1F;
            sprite.AnimationDefinitions = animations;
            return sprite;
        }

        // The spoon beside its mixture (at the pot's centre) with two swirls, under one parent.
        public static ChocolateSpoon Spoon(Vector3 mixtureAt)
        {
            GameObject parent = FloorKit.Make("MeltingArea");
            parent.SetActive(false);
            GameObject mixture = Child(parent, GameNamesChocolate.Children.Mixture, mixtureAt);
            Sprite(mixture);
            GameObject swirls = Child(mixture, GameNamesChocolate.Children.Swirls, Vector3.zero);
            for (int i = 1; i <= 2; ++i)
                Sprite(Child(swirls, "Swirl" + i, new Vector3(0.3F * i, 0F, -0.01F)));
            GameObject spoon = Child(parent, "Spoon", mixtureAt + new Vector3(3F, 0F, -1.5F));
            Box(spoon, new Vector3(0.6F, 0.6F, 0.4F), false);
            spoon.AddComponent<InputDispatcher>();
            var behaviour = spoon.AddComponent<ChocolateSpoon>();
            parent.SetActive(true);
            return behaviour;
        }

        public static MeltingChunk Melting(string name, Vector3 at)
        {
            GameObject chunk = FloorKit.Make(name);
            chunk.transform.position = at;
            Sprite(chunk);
            return chunk.AddComponent<MeltingChunk>();
        }

        // A draggable chunk with its sprite child.
        public static ChocolateChunk Chunk(string name, Vector3 at)
        {
            GameObject chunk = FloorKit.Make(name);
            chunk.transform.position = at;
            Box(chunk, new Vector3(0.8F, 0.8F, 0.4F), false);
            chunk.AddComponent<InputDispatcher>();
            GameObject look = Child(chunk, "Look", Vector3.zero);
            look.AddComponent<MeshFilter>();
            look.AddComponent<MeshRenderer>();
            return chunk.AddComponent<ChocolateChunk>();
        }

        // A splash with a 3-frame animation that does not loop, its target 1.5 above it.
        public static ChocolateSplash Splash(string name, Vector3 at)
        {
            GameObject splash = FloorKit.Make(name);
            splash.SetActive(false);
            splash.transform.position = at;
            Sprite(splash, ControlKit.Definition("Splash", 16F, AnimationEndAction.KeepLastFrame, 0, 1, 2));
            Child(splash, GameNamesChocolate.Children.SplashTarget, new Vector3(0F, 1.5F, 0F));
            var behaviour = splash.AddComponent<ChocolateSplash>();
            splash.SetActive(true);
            return behaviour;
        }

        public static Vector2 PixelOf(Vector3 at)
        {
            return SceneFinger.PixelOf(at);
        }

        // Sound requests counted through the sound player's log line for an identifier without a clip.
        public static int Requests(string log, string member)
        {
            return FloorKit.Count(log, GameNamesFoundations.Logs.NoClip + member + "\n");
        }
    }
}
