using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // A cooking scene in code, laid out like the game's: the station at (0, 0.5) with its 3 x 2.2 drop area,
    // utensil slot, contents over a floor, lid, stage display, effect group and spawner; the holder with
    // the utensil at the bottom right, the giver with the vessel at the bottom left, two bowls, the start
    // button at the bottom, the director with the pieces and the sound player. One frame starts it all.
    public sealed class CookingFixture
    {
        public static readonly Vector3 StationAt = new Vector3(0F, 0.5F, 0F);
        public static readonly Vector3 SlotLocal = new Vector3(1.1F, 1F, -0.5F);
        public static readonly Vector3 ContentsLocal = new Vector3(0F, -0.2F, -0.2F);
        public static readonly Vector3 ButtonAt = new Vector3(0F, -4.1F, -1.5F);
        public const int VesselKey = 3;

        public GameObject root;
        public TimedItemController station;
        public StationSceneDirector director;
        public StationContents contents;
        public StationLid lid;
        public StationStageDisplay display;
        public StationEffectGroup effects;
        public KindPieceSpawner spawner;
        public StationStartButton button;
        public PourVessel vessel;
        public PlaceableUtensil utensil;
        public CharacterAnimator holder;
        public TwoClipAnimator giver;
        public SoundBehavior sound;
        public GameObject[] templates = new GameObject[3];
        public readonly List<IngredientPiece> pieces = new List<IngredientPiece>();

        // Pieces as (kind, bowl key) pairs; the sound player holds clips of those names.
        public CookingFixture(int contentsKind, int[] pieceKinds, int[] pieceKeys, params AudioClip[] clips)
        {
            CookingKit.Camera();
            root = CookingKit.Make("Cooking");
            root.SetActive(false);

            GameObject stationObject = CookingKit.Child(root, GameNamesCooking.Children.Station, StationAt);
            GameObject area = CookingKit.Child(stationObject, GameNamesCooking.Children.DropArea, new Vector3(0F, 0F, 0.5F));
            CookingKit.Box(area, 3F, 2.2F);
            CookingKit.Child(stationObject, GameNamesCooking.Children.UtensilSlot, SlotLocal);
            station = stationObject.AddComponent<TimedItemController>();
            GameObject contentsObject = CookingKit.Child(stationObject, GameNamesCooking.Children.Contents, ContentsLocal);
            contents = contentsObject.AddComponent<StationContents>();
            contents.kind = contentsKind;
            CookingKit.Box(CookingKit.Child(stationObject, "Floor", new Vector3(0F, -0.9F, -0.2F)), 5F, 0.3F).size = new Vector3(5F, 0.3F, 1F);

            GameObject lidObject = CookingKit.Child(stationObject, GameNamesCooking.Children.Lid, new Vector3(0F, 2F, -0.3F));
            CookingKit.Animated(lidObject, GameNamesCooking.Clips.LidClose);
            lid = lidObject.AddComponent<StationLid>();

            GameObject displayObject = CookingKit.Child(stationObject, GameNamesCooking.Children.StageDisplay, new Vector3(0F, 0.3F, -0.4F));
            var stages = new GameObject[StationStageDisplay.Kinds];
            for (int kind = 0; kind < stages.Length; ++kind)
            {
                stages[kind] = CookingKit.Child(displayObject, GameNamesCooking.Children.StagePrefix + kind, Vector3.zero);
                CookingKit.Sprite(stages[kind], CookingKit.Looping(GameNamesCooking.Animations.StageFirst, 2),
                                  CookingKit.Looping(GameNamesCooking.Animations.StageSecond, 2),
                                  CookingKit.Looping(GameNamesCooking.Animations.StageThird, 2));
                stages[kind].renderer.enabled = false;
            }
            GameObject intro = CookingKit.Child(displayObject, GameNamesCooking.Children.Intro, Vector3.zero);
            CookingKit.Sprite(intro, CookingKit.Once(GameNamesCooking.Animations.IntroPlay, 4),
                              CookingKit.Looping(GameNamesCooking.Animations.IntroLoop, 2));
            display = displayObject.AddComponent<StationStageDisplay>();
            display.stageObjects = stages;
            display.introObject = intro;

            GameObject effectsObject = CookingKit.Child(stationObject, GameNamesCooking.Children.Effects, new Vector3(0F, -1.5F, -0.1F));
            CookingKit.Animated(effectsObject, GameNamesCooking.Clips.EffectsRun);
            for (int i = 0; i < 2; ++i)
                CookingKit.Sprite(CookingKit.Child(effectsObject, "Flame" + i, new Vector3(i - 0.5F, 0F, 0F)),
                                  CookingKit.Looping(GameNamesCooking.Animations.EffectRun, 2));
            effects = effectsObject.AddComponent<StationEffectGroup>();

            GameObject spawnerObject = CookingKit.Child(stationObject, GameNamesCooking.Children.Spawner, new Vector3(0F, 2.6F, -0.6F));
            spawner = spawnerObject.AddComponent<KindPieceSpawner>();
            spawner.spawnPoints = new GameObject[3];
            for (int i = 0; i < 3; ++i)
                spawner.spawnPoints[i] = CookingKit.Child(spawnerObject, GameNamesCooking.Children.SpawnPointPrefix + i,
                                                          new Vector3(i - 1F, 0F, 0F));
            for (int kind = 0; kind < 3; ++kind)
            {
                // Far off screen, so their own start does not matter.
                templates[kind] = CookingKit.Make("Spawned" + kind, new Vector3(100F + kind, 100F, 0F));
                templates[kind].AddComponent<SpawnedPiece>();
            }
            spawner.prefabKind0 = templates[0];
            spawner.prefabKind1 = templates[1];
            spawner.prefabKind2 = templates[2];

            GameObject holderObject = CookingKit.Child(root, GameNamesCooking.Children.Holder, new Vector3(2.5F, -2.6F, -1F));
            CookingKit.Animated(holderObject, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                                GameNamesFoundations.Clips.CharacterSecondReaction);
            holder = holderObject.AddComponent<CharacterAnimator>();
            holder.enabled = false;
            GameObject utensilObject = CookingKit.Child(holderObject, GameNamesCooking.Children.Utensil, new Vector3(-0.6F, 0.6F, -0.5F));
            CookingKit.Pressable(utensilObject, 0.6F, 0.9F);
            utensil = utensilObject.AddComponent<PlaceableUtensil>();

            GameObject giverObject = CookingKit.Child(root, GameNamesCooking.Children.Giver, new Vector3(-2.5F, -2.6F, -1F));
            CookingKit.Animated(giverObject, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            giver = giverObject.AddComponent<TwoClipAnimator>();
            GameObject vesselObject = CookingKit.Bowl(giverObject, GameNamesCooking.Children.Vessel, new Vector3(0.8F, 0.6F, -0.5F), VesselKey);
            vessel = vesselObject.AddComponent<PourVessel>();
            CookingKit.Bowl(root, GameNamesCooking.Children.BowlPrefix + 1, new Vector3(-2.4F, 3.7F, -1F), 1);
            CookingKit.Bowl(root, GameNamesCooking.Children.BowlPrefix + 2, new Vector3(2.4F, 3.7F, -1F), 2);

            GameObject buttonObject = CookingKit.Child(root, GameNamesCooking.Children.StartButton, ButtonAt);
            CookingKit.Sprite(buttonObject, CookingKit.Looping(GameNamesCooking.Animations.ButtonIdle, 1),
                              CookingKit.Looping(GameNamesCooking.Animations.ButtonHeld, 1));
            CookingKit.Pressable(buttonObject, 1.6F, 0.8F);
            buttonObject.collider.enabled = false;
            button = buttonObject.AddComponent<StationStartButton>();

            GameObject directorObject = CookingKit.Child(root, GameNamesCooking.Children.Director, new Vector3(0F, 0F, -2F));
            directorObject.AddComponent("EllipsoidParticleEmitter");
            directorObject.AddComponent<ParticleSoundEmitter>();
            director = directorObject.AddComponent<StationSceneDirector>();
            for (int i = 0; i < pieceKinds.Length; ++i)
            {
                GameObject piece = CookingKit.Child(directorObject, GameNamesCooking.Children.PiecePrefix + i,
                                                    new Vector3(-3F + 0.5F * i, 4.6F, 0F));
                CookingKit.Box(piece, 0.3F, 0.3F);
                Rigidbody body = piece.AddComponent<Rigidbody>();
                body.useGravity = false;
                body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
                CookingKit.Animated(piece, GameNamesCooking.Clips.PieceLoop);
                IngredientPiece ingredient = piece.AddComponent<IngredientPiece>();
                ingredient.kind = pieceKinds[i];
                ingredient.bowlKey = pieceKeys[i];
                pieces.Add(ingredient);
            }

            sound = CookingKit.SoundPlayer(root, clips);
            root.SetActive(true);
            Stepper.Step(1);
        }

        // Three pieces of kind 1 in the vessel, two of kind 0 and two of kind 2 in the bowls.
        public static CookingFixture Standard(params AudioClip[] clips)
        {
            return new CookingFixture(1, new[] { 1, 1, 1, 0, 0, 2, 2 }, new[] { VesselKey, VesselKey, VesselKey, 1, 1, 2, 2 }, clips);
        }

        public Vector3 DropCentre
        {
            get { return station.transform.position; }
        }

        // Press on the object, drag through a few moves to the point, release there; a frame each.
        public void Drag(GameObject item, Vector3 to)
        {
            Vector2 from = CookingKit.PixelOf(item.transform.position);
            Vector2 target = CookingKit.PixelOf(to);
            CookingKit.Down(from);
            for (int i = 1; i <= 3; ++i)
                CookingKit.Move(Vector2.Lerp(from, target, i / 3F));
            CookingKit.Up(target);
        }

        // The utensil placed, the intro ended, the vessel poured, the lid closed: the button is live.
        public void ToTheButton()
        {
            Drag(utensil.gameObject, DropCentre);
            for (int i = 0; i < 120 && !station.introDone; ++i)
                Stepper.Step(1);
            Stepper.Step(1);
            Drag(vessel.gameObject, DropCentre);
            CookingKit.RunFor(StationLid.CloseDelay + 0.1F);
        }

        public void PressButton() { CookingKit.Down(CookingKit.PixelOf(ButtonAt)); }

        // The first press, and the frame of stage 1 when the station's update came before the press's.
        public void StartCooking()
        {
            PressButton();
            if (station.stage == TimedItemController.Starting)
                HoldButton();
        }
        public void HoldButton() { CookingKit.Hold(CookingKit.PixelOf(ButtonAt)); }
        public void ReleaseButton() { CookingKit.Up(CookingKit.PixelOf(ButtonAt)); }
    }
}
