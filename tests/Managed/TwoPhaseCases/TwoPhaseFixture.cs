using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using Names = GameNamesTwoPhase.Objects;

namespace HalvoCases.TwoPhase
{
    // The two-phase scene as its builder lays it out, smaller: phase one around the origin under the main
    // camera (the container target, the processing sprite, the stream, the level and its top marker, the
    // start button under its reveal, the jug in a cook's hand, two ingredients with two pieces each, the drop
    // markers and the floor that sounds the pieces), phase two 20 units to the right under the second camera
    // (the holder with six items, the target, the scatter tool in a cook's hand, the finishing object and its
    // place); the controllers, a helper with two clips and the celebration.
    public class TwoPhaseFixture
    {
        public const float PhaseTwoX = 20F;
        public static readonly Vector3 ContainerAt = new Vector3(0F, -2F, 0F);
        public static readonly Vector3 PourAt = new Vector3(1.5F, -0.5F, -1F);
        public static readonly Vector3 JugEnd = new Vector3(4F, 3F, -1F);
        public static readonly Vector3 DropLeft = new Vector3(-1F, 1F, -0.5F);
        public static readonly Vector3 DropRight = new Vector3(1F, 1F, -0.5F);
        public static readonly Vector3 LevelStart = new Vector3(0F, -2.5F, -0.2F);
        public static readonly Vector3 LevelTopAt = new Vector3(0F, -1.5F, 0F);
        public static readonly Vector3 TargetAt = new Vector3(PhaseTwoX, -1F, 0F);
        public static readonly Vector3 ToolEnd = new Vector3(PhaseTwoX + 3F, 3F, -1F);
        public static readonly Vector3 FinishAt = new Vector3(PhaseTwoX, -1F, -0.6F);
        public static readonly Vector3 HolderAt = new Vector3(PhaseTwoX - 2.5F, -3.5F, 0F);
        // Frames of the fixture's sprites at 8 a second: the processing's three animations, the stream.
        public const int ProcessingFrames = 4;
        public const int StreamFrames = 6;

        public GameObject root;
        public Camera firstCamera;
        public Camera secondCamera;
        public TwoPhaseGameController controller;
        public PhaseOneController phaseOne;
        public ProcessingSprite processing;
        public StartButton button;
        public ButtonRevealAnimator reveal;
        public PourStreamSprite stream;
        public RisingLevel level;
        public PourDragItem jug;
        public CharacterAnimator jugCook;
        public IngredientDropItem[] ingredients = new IngredientDropItem[2];
        public List<ReleasedPiece> pieces = new List<ReleasedPiece>();
        public GameObject sounder;
        public HalvoEngine.Animation helper;
        public ParticleEmitter celebration;
        public CarriedItemHolder holder;
        public CarriedItem[] items = new CarriedItem[6];
        public ScatterTool tool;
        public CharacterAnimator toolCook;
        public GameObject finishing;
        public GameObject effectPrefab;
        public GameObject copyPrefab;

        public TwoPhaseFixture()
        {
            firstCamera = Camera.main;
            firstCamera.gameObject.AddComponent<AudioListener>();
            root = TwoPhaseKit.Make(Names.Controller, Vector3.zero);
            GameObject second = TwoPhaseKit.Make(Names.PhaseTwoCamera, new Vector3(PhaseTwoX, 0F, -10F), root);
            secondCamera = second.AddComponent<Camera>();
            secondCamera.orthographic = true;
            secondCamera.orthographicSize = 5F;
            second.tag = "MainCamera";
            second.AddComponent<AudioListener>();

            BuildPhaseOne();
            BuildPhaseTwo();

            GameObject celebrationHolder = TwoPhaseKit.Make(Names.Celebration, new Vector3(0F, 3F, 0F), root);
            celebration = celebrationHolder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            celebration.emit = false;
            celebrationHolder.AddComponent<ParticleSoundEmitter>();
            helper = TwoPhaseKit.TwoClips(Names.Helper, new Vector3(-4F, 4F, 0F));

            GameObject flow = TwoPhaseKit.Make(Names.Controller + "Flow", Vector3.zero, root);
            controller = flow.AddComponent<TwoPhaseGameController>();
            controller.deliveryEffectPrefab = effectPrefab;
            controller.phaseOneCamera = firstCamera;
            controller.phaseTwoCamera = secondCamera;
            phaseOne = flow.AddComponent<PhaseOneController>();
            phaseOne.firstCamera = firstCamera;
            phaseOne.secondCamera = secondCamera;
        }

        void BuildPhaseOne()
        {
            TwoPhaseKit.Make(Names.ContainerTarget, ContainerAt, root);
            TwoPhaseKit.Make(Names.PourPosition, PourAt, root);
            TwoPhaseKit.Make(Names.JugEndPoint, JugEnd, root);
            TwoPhaseKit.Make(Names.LeftDropMarker, DropLeft, root);
            TwoPhaseKit.Make(Names.RightDropMarker, DropRight, root);
            TwoPhaseKit.Make(Names.LevelTop, LevelTopAt, root);
            sounder = TwoPhaseKit.Make(Names.PieceSounder, ContainerAt + new Vector3(0F, -1F, 0F), root);
            var floor = sounder.AddComponent<BoxCollider>();
            floor.size = new Vector3(6F, 0.5F, 8F);
            floor.isTrigger = true;

            GameObject processingObject = TwoPhaseKit.Make(Names.Processing, ContainerAt + new Vector3(0F, 0F, 0.5F), root);
            TwoPhaseKit.Sprite(processingObject, 3, ProcessingFrames);
            processing = processingObject.AddComponent<ProcessingSprite>();

            GameObject streamObject = TwoPhaseKit.Make(Names.Stream, new Vector3(1F, -1F, -0.5F), root);
            TwoPhaseKit.Sprite(streamObject, 1, StreamFrames).renderer.enabled = false;
            stream = streamObject.AddComponent<PourStreamSprite>();

            GameObject levelObject = TwoPhaseKit.Make(Names.Level, LevelStart, root);
            TwoPhaseKit.Sprite(levelObject, 1, 2).renderer.enabled = false;
            level = levelObject.AddComponent<RisingLevel>();

            // At the origin: the test clip holds its object there.
            GameObject revealObject = TwoPhaseKit.Make("ButtonReveal", Vector3.zero, root);
            HalvoEngine.Animation clips = SceneClips.Animated(revealObject, GameNamesTwoPhase.Clips.ButtonReveal);
            clips.clip = clips.GetClip(GameNamesTwoPhase.Clips.ButtonReveal);
            reveal = revealObject.AddComponent<ButtonRevealAnimator>();
            GameObject buttonObject = TwoPhaseKit.Pressable(Names.StartButton, new Vector3(3F, -4F, -1F), new Vector2(1F, 1F), revealObject);
            TwoPhaseKit.Sprite(buttonObject, 1, 2);
            button = buttonObject.AddComponent<StartButton>();

            jugCook = TwoPhaseKit.Character(Names.FirstCharacter, new Vector3(-3F, 3F, 0F));
            jugCook.transform.parent = root.transform;
            GameObject hand = TwoPhaseKit.Make("Hand", new Vector3(-3F, 2F, 0F), jugCook.gameObject);
            jug = TwoPhaseKit.Pressable(Names.Jug, new Vector3(-3F, 1.5F, -1F), new Vector2(1F, 1F), hand).AddComponent<PourDragItem>();

            GameObject shelf = TwoPhaseKit.Make("Ingredients", Vector3.zero, root);
            Vector3[] places = { new Vector3(-3.5F, 3F, -1F), new Vector3(3.5F, 3F, -1F) };
            for (int i = 0; i < 2; ++i)
            {
                int id = i + 1;
                GameObject ingredient = TwoPhaseKit.Pressable(Names.IngredientPrefix + id, places[i], new Vector2(1F, 1F), shelf);
                ingredients[i] = ingredient.AddComponent<IngredientDropItem>();
                ingredients[i].id = id;
                for (int p = 0; p < 2; ++p)
                {
                    GameObject piece = TwoPhaseKit.Make(Names.PiecePrefix + id + "_" + p, places[i] + new Vector3(0.2F * p, 0F, 0F), ingredient);
                    var ball = piece.AddComponent<BoxCollider>();
                    ball.size = new Vector3(0.2F, 0.2F, 0.2F);
                    ball.enabled = false;
                    piece.AddComponent<Rigidbody>().useGravity = false;
                    ReleasedPiece released = piece.AddComponent<ReleasedPiece>();
                    released.id = id;
                    pieces.Add(released);
                }
            }
        }

        void BuildPhaseTwo()
        {
            GameObject phaseTwo = TwoPhaseKit.Make("PhaseTwo", new Vector3(PhaseTwoX, 0F, 0F), root);
            TwoPhaseKit.Make(Names.PhaseTwoTarget, TargetAt, root);
            TwoPhaseKit.Make(Names.ScatterEndPoint, ToolEnd, root);
            TwoPhaseKit.Make(Names.FinishingDestination, FinishAt, root);
            finishing = TwoPhaseKit.Make(Names.FinishingObject, new Vector3(40F, 40F, 0F), root);

            GameObject holderObject = TwoPhaseKit.Make(Names.Holder, HolderAt, phaseTwo);
            GameObject area = TwoPhaseKit.Make(GameNamesTwoPhase.Children.HolderArea, HolderAt + new Vector3(0F, 0F, -0.3F), holderObject);
            area.AddComponent<BoxCollider>().size = new Vector3(1F, 0.6F, 0.1F);
            holder = holderObject.AddComponent<CarriedItemHolder>();
            for (int i = 0; i < 6; ++i)
            {
                Vector3 at = HolderAt + new Vector3(-1.25F + 0.5F * i, 0F, -0.5F);
                GameObject item = TwoPhaseKit.Pressable(Names.CarriedItemPrefix + (i + 1), at, new Vector2(0.4F, 0.4F), holderObject);
                items[i] = item.AddComponent<CarriedItem>();
                items[i].id = i + 1;
            }

            effectPrefab = TwoPhaseKit.Make(Names.DeliveryEffect, new Vector3(60F, 60F, 0F), root);
            copyPrefab = TwoPhaseKit.Make(Names.Copy, new Vector3(60F, 70F, 0F), root);

            toolCook = TwoPhaseKit.Character(Names.SecondCharacter, new Vector3(PhaseTwoX + 3.2F, 4F, 0F));
            toolCook.transform.parent = root.transform;
            GameObject hand = TwoPhaseKit.Make("Hand", new Vector3(PhaseTwoX + 3.2F, 3.5F, 0F), toolCook.gameObject);
            GameObject toolObject = TwoPhaseKit.Pressable(Names.ScatterTool, new Vector3(PhaseTwoX + 3.2F, 3F, -1F), new Vector2(1F, 1F), hand);
            toolObject.AddComponent<AudioSource>();
            tool = toolObject.AddComponent<ScatterTool>();
            tool.copyPrefab = copyPrefab;
            tool.scatterClip = SceneClips.Clip("Scatter", 10F);
        }

        // Everything started, the log taken.
        public static TwoPhaseFixture Started()
        {
            var fixture = new TwoPhaseFixture();
            TwoPhaseKit.Steps(1);
            FloorKit.TakeLog();
            return fixture;
        }

        // The second camera in use, as after the phase switch.
        public void ShowPhaseTwo()
        {
            controller.SwitchToPhaseTwo();
            TwoPhaseKit.Steps(1);
            FloorKit.TakeLog();
        }

        // The copies the scene made go with the case.
        public static void CleanUp()
        {
            foreach (GameObject each in (GameObject[])Object.FindObjectsOfType(typeof(GameObject)))
                if (each != null && each.name.EndsWith("(Clone)"))
                    Object.DestroyImmediate(each);
            FloorKit.Clear();
        }
    }
}
