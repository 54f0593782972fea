using System.Collections.Generic;
using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Placement
{
    // The placement game as its scene holds it, made by the cases: the controller, the helper and the
    // celebration, the cloth held by its character, the crumbs in their area under a holder that tells the
    // cloth's character when they are gone, the plate and the cake, the slots and the items held by two
    // cooks, over FloorKit's camera (1024 pixels span 10 units, the screen centre at world (0, 0)).
    public sealed class PlacementScene
    {
        public PlacementStepController controller;
        public ParticleEmitter celebrationEmitter;
        public TwoClipAnimator helper;
        public CharacterAnimator toolCharacter;
        public ClearingTool tool;
        public GameObject crumbs;
        public PieceTarget target;
        public TargetPiece piece;
        public SlotGroup slotGroup;
        public List<ItemSlot> slots = new List<ItemSlot>();
        public List<SlotItem> items = new List<SlotItem>();
        public CharacterAnimator[] cooks = new CharacterAnimator[2];
        public SoundBehavior sound;
        public GameObject copyPrefab;
    }

    public static class PlacementKit
    {
        // The items' names; the last two are the ones page 2 leaves out, their slots marked.
        public static readonly string[] ItemNames = { GameNamesPlacement.FirstSpecialItem, GameNamesPlacement.SecondSpecialItem,
                                                      "Berry", "Leaf", "Extra1", "Extra2" };
        public const string CopyName = "SlotCopy";

        public static void Clear()
        {
            FloorKit.Clear();
            for (GameObject copy = GameObject.Find(CopyName + "(Clone)"); copy != null; copy = GameObject.Find(CopyName + "(Clone)"))
                Object.DestroyImmediate(copy);
            SceneLoader.NextScene = null;
        }

        static GameObject Part(GameObject parent, string name, Vector3 at)
        {
            return ExtrasKit.Child(parent, name, at);
        }

        static void Box(GameObject holder, float size)
        {
            holder.AddComponent<BoxCollider>().size = new Vector3(size, size, 1F);
        }

        // The characters stand at the root's origin: their reaction clips keep their local position there.
        static CharacterAnimator Character(GameObject parent, string name)
        {
            GameObject holder = Part(parent, name, Vector3.zero);
            SceneClips.Animated(holder, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                              GameNamesFoundations.Clips.CharacterSecondReaction);
            return holder.AddComponent<CharacterAnimator>();
        }

        // A crumb: a drifting object of 18 frames with a collider and a body that floats in the crumbs' plane.
        public static DriftingObject Crumb(GameObject holder, Vector3 at)
        {
            GameObject crumb = Part(holder, GameNamesPlacement.Objects.Cleared, at);
            ExtrasKit.Sprite(crumb, ExtrasKit.Frames("Crumb", 18, 0F));
            crumb.AddComponent<BoxCollider>().size = new Vector3(0.4F, 0.4F, 1F);
            Rigidbody body = crumb.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.constraints = RigidbodyConstraints.FreezePositionZ;
            return crumb.AddComponent<DriftingObject>();
        }

        // The scene with crumbs at the points and the items named (a cook each for the first three and the
        // rest), woken in one frame. The save file, when a case wants one, is written before.
        public static PlacementScene Make(Vector3[] crumbsAt, params string[] itemNames)
        {
            FloorKit.MakeCamera();
            var scene = new PlacementScene();
            scene.sound = FloorKit.MakeSoundPlayer(null, "Sound0", "Sound1", "Sound3", "Sound15", "Sound53", "Sound59", "Sound60",
                                                   "Sound61", "Sound62");
            GameObject root = FloorKit.Make("Placement");
            root.SetActive(false);
            scene.controller = root.AddComponent<PlacementStepController>();

            GameObject helper = Part(root, GameNamesPlacement.Objects.Helper, new Vector3(3F, 4F, 0F));
            SceneClips.Animated(helper, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            scene.helper = helper.AddComponent<TwoClipAnimator>();
            GameObject celebration = Part(root, GameNamesPlacement.Objects.Celebration, new Vector3(0F, 3F, 0F));
            scene.celebrationEmitter = celebration.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            celebration.AddComponent<ParticleSoundEmitter>();

            // The cloth in front of the crumbs' plane, its body reaching into it.
            scene.toolCharacter = Character(root, GameNamesPlacement.Objects.ToolCharacter);
            GameObject tool = Part(scene.toolCharacter.gameObject, GameNamesPlacement.Objects.Tool, new Vector3(-3F, -3F, -0.5F));
            ExtrasKit.Sprite(tool, ExtrasKit.Frames("Cloth", 2, 0F));
            tool.AddComponent<BoxCollider>().size = new Vector3(1F, 1F, 2F);
            tool.AddComponent<InputDispatcher>();
            tool.AddComponent<Rigidbody>().isKinematic = true;
            scene.tool = tool.AddComponent<ClearingTool>();

            GameObject area = Part(root, GameNamesFalling.SceneScripts.DriftArea, new Vector3(0F, 0F, 2F));
            // A 4 x 4 area: its unit quad scaled.
            area.transform.localScale = new Vector3(4F, 4F, 1F);
            ExtrasKit.Sprite(area, ExtrasKit.Frames("Area", 1));
            scene.crumbs = Part(root, GameNamesPlacement.Objects.ClearedHolder, Vector3.zero);
            scene.crumbs.AddComponent<EmptyParentNotifier>();
            foreach (Vector3 at in crumbsAt)
                Crumb(scene.crumbs, at);

            GameObject plate = Part(root, GameNamesPlacement.Objects.Target, new Vector3(0F, 2F, 1F));
            ExtrasKit.Sprite(plate, ExtrasKit.Frames("Plate", 3, 0F));
            plate.AddComponent<BoxCollider>().size = new Vector3(2F, 1F, 1F);
            scene.target = plate.AddComponent<PieceTarget>();
            GameObject cake = Part(root, GameNamesPlacement.Objects.Piece, new Vector3(2F, -2F, 0F));
            ExtrasKit.Sprite(cake, ExtrasKit.Frames("Cake", 1));
            Box(cake, 0.8F);
            cake.AddComponent<InputDispatcher>();
            scene.piece = cake.AddComponent<TargetPiece>();
            scene.piece.frame = 2;

            GameObject slots = Part(root, GameNamesPlacement.Objects.Slots, Vector3.zero);
            scene.slotGroup = slots.AddComponent<SlotGroup>();
            scene.copyPrefab = FloorKit.Make(CopyName);
            scene.copyPrefab.transform.position = new Vector3(0F, 50F, 0F);
            scene.cooks[0] = Character(root, "Cook1");
            scene.cooks[1] = Character(root, "Cook2");
            for (int i = 0; i < itemNames.Length; ++i)
            {
                // The slots in a row of 1.5 apart at y -1, their quads 1 x 1, in the plate's plane.
                GameObject slot = Part(slots, GameNamesPlacement.SlotPrefix + itemNames[i], new Vector3(-3.75F + 1.5F * i, -1F, 1F));
                ExtrasKit.Sprite(slot, ExtrasKit.Frames("Slot", 2, 0F));
                scene.slots.Add(slot.AddComponent<ItemSlot>());
                CharacterAnimator cook = scene.cooks[i < 3 ? 0 : 1];
                // The first cook's items at the top left, the second's at the bottom right.
                Vector3 held = i < 3 ? new Vector3(-3.9F + 0.9F * i, 4F, -0.5F) : new Vector3(2.1F + 0.9F * (i - 3), -4F, -0.5F);
                GameObject item = Part(cook.gameObject, itemNames[i], held);
                item.transform.localRotation = Quaternion.Euler(0F, 0F, 30F);
                ExtrasKit.Sprite(item, ExtrasKit.Frames("Item", 2, 0F));
                Box(item, 0.8F);
                item.AddComponent<InputDispatcher>();
                SlotItem slotItem = item.AddComponent<SlotItem>();
                slotItem.copyPrefab = scene.copyPrefab;
                scene.items.Add(slotItem);
            }
            root.SetActive(true);
            foreach (ItemSlot slot in scene.slots)
                slot.GetComponent<FixtureControl>().Hide(true);
            Stepper.Step(1);
            return scene;
        }

        public static PlacementScene Make(params string[] itemNames)
        {
            return Make(new Vector3[0], itemNames);
        }

        // The frame the object's sprite shows; -1 before any animation played.
        public static int FrameOf(Component holder)
        {
            FrameAnimation playing = holder.GetComponent<FixtureControl>().CurrentAnimation;
            return playing != null ? playing.CurrentFrame : -1;
        }

        // A press on the object, moves to each world point in turn, a frame each, and the release at the last.
        public static void Drag(GameObject held, params Vector3[] path)
        {
            SceneFinger.Down(SceneFinger.PixelOf(held.transform.position));
            for (int i = 0; i < path.Length; ++i)
                SceneFinger.Move(SceneFinger.PixelOf(path[i]));
            SceneFinger.Up(SceneFinger.PixelOf(path[path.Length - 1]));
        }

        public static int Steps(string log, PlacementGameStep step)
        {
            return FloorKit.Count(log, GameNamesPlacement.Logs.Step + step + "\n");
        }

        // Frames until the condition holds, at most the limit; answers whether it held.
        public static bool StepUntil(System.Func<bool> condition, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                if (condition())
                    return true;
                Stepper.Step(1);
            }
            return condition();
        }
    }
}
