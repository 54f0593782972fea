using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // A slicing stage as the scene holds one: the stage with its celebration, the blade and the button at
    // home, and three item prefabs (the third with its cover and preparation steps of the given orders).
    public class SlicingFixture
    {
        public SlicingStage stage;
        public SlicerBlade blade;
        public SlicerButton button;
        public ParticleEmitter celebration;

        public static readonly Vector3 BladeHome = new Vector3(-3F, 3F, -0.5F);
        public static readonly Vector3 ButtonHome = new Vector3(3F, -3F, -1F);
        public static readonly Vector3 BladeTarget = new Vector3(1.2F, 0.8F, -0.5F);
        public static readonly Vector3 ButtonTarget = new Vector3(1.2F, -0.8F, -1F);
        public static readonly Vector3 CoverAt = new Vector3(0F, 0F, -2F);
        public const float ItemWidth = 2F;

        public static GameObject SlicePrefab()
        {
            GameObject slice = KitchenKit.Prefab("Slice");
            KitchenKit.Quad(slice, new Vector2(0.4F, 0.4F));
            return slice;
        }

        static void Targets(GameObject root)
        {
            KitchenKit.Make(GameNamesKitchen.Children.BladeTarget, Vector3.zero, root).transform.localPosition = BladeTarget;
            KitchenKit.Make(GameNamesKitchen.Children.ButtonTarget, Vector3.zero, root).transform.localPosition = ButtonTarget;
        }

        static SliceableItem Sliceable(GameObject holder, bool reverseAtHalf, bool keepPile, bool sprite)
        {
            if (sprite)
            {
                KitchenKit.Sprite(holder, 1).width = ItemWidth;
            }
            else
            {
                KitchenKit.Quad(holder, new Vector2(ItemWidth, 1F));
            }
            holder.AddComponent<MeshStretcher>();
            GameObject pileHolder = KitchenKit.Make(GameNamesKitchen.Objects.Pile, Vector3.zero, holder);
            pileHolder.transform.localPosition = new Vector3(-1.5F, -1.5F, 0F);
            var pile = pileHolder.AddComponent<SlicePile>();
            pile.slicePrefab = SlicePrefab();
            var item = holder.AddComponent<SliceableItem>();
            item.reverseAtHalf = reverseAtHalf;
            item.keepPile = keepPile;
            item.cutClip = SceneClips.Clip("OwnCut", 0.2F);
            return item;
        }

        // A plain item: the sliceable part is the prefab's root.
        public static GameObject ItemPrefab(string name, bool reverseAtHalf = false, bool keepPile = false)
        {
            GameObject root = KitchenKit.Prefab(name);
            Sliceable(root, reverseAtHalf, keepPile, false);
            Targets(root);
            return KitchenKit.Asleep(root);
        }

        // The prepared item: cover, steps of the orders given, the sliceable part asleep until the end.
        public static GameObject PreparedPrefab(string name, bool tapOnRelease, params int[] orders)
        {
            GameObject root = KitchenKit.Prefab(name);
            root.AddComponent<ItemPreparation>();
            Targets(root);
            GameObject part = KitchenKit.Make(GameNamesKitchen.Children.Sliceable, Vector3.zero, root);
            SliceableItem item = Sliceable(part, false, false, true);
            item.enabled = false;
            part.GetComponentInChildren<SlicePile>().enabled = false;

            GameObject cover = KitchenKit.Pressable(GameNamesKitchen.Children.Cover, Vector3.zero, new Vector2(2.4F, 1.4F), root);
            cover.transform.localPosition = CoverAt;
            KitchenKit.Sprite(cover, 1);
            cover.AddComponent<CoverRemover>().tapOnRelease = tapOnRelease;
            GameObject lid = KitchenKit.Make(GameNamesKitchen.Children.CoverLid, Vector3.zero, cover);
            lid.transform.localPosition = Vector3.zero;
            Effect(cover);
            for (int i = 0; i < orders.Length; ++i)
            {
                GameObject step = KitchenKit.Pressable(GameNamesKitchen.Objects.StepPrefix + orders[i], Vector3.zero, new Vector2(0.6F, 0.6F), root);
                step.transform.localPosition = StepAt(i);
                KitchenKit.Sprite(step, 1);
                GameObject mark = KitchenKit.Make(GameNamesKitchen.Children.DoneMark, Vector3.zero, step);
                mark.transform.localPosition = new Vector3(0F, 0F, -0.1F);
                KitchenKit.Quad(mark, new Vector2(0.3F, 0.3F));
                Effect(step);
                var tap = step.AddComponent<PrepTapStep>();
                tap.order = orders[i];
                tap.tapOnRelease = tapOnRelease;
            }
            return KitchenKit.Asleep(root, true);
        }

        // Steps sit in a row in front of the item, away from the cover's box.
        public static Vector3 StepAt(int i)
        {
            return new Vector3(-1.5F + 1.5F * i, 2F, -1F);
        }

        static void Effect(GameObject parent)
        {
            GameObject effect = KitchenKit.Make(GameNamesKitchen.Objects.TapEffect, Vector3.zero, parent);
            effect.transform.localPosition = new Vector3(0F, 0F, -0.2F);
            KitchenKit.Sprite(effect, 1);
            effect.AddComponent<TapEffect>();
        }

        public SlicingFixture(GameObject first, GameObject second, GameObject third)
        {
            GameObject holder = KitchenKit.Make(GameNamesKitchen.Objects.SlicingStage, Vector3.zero);
            celebration = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            holder.AddComponent<ParticleSoundEmitter>();
            GameObject bladeObject = KitchenKit.Make(GameNamesKitchen.Objects.Blade, BladeHome);
            blade = bladeObject.AddComponent<SlicerBlade>();
            GameObject buttonObject = KitchenKit.Pressable(GameNamesKitchen.Objects.Button, ButtonHome, new Vector2(0.8F, 0.8F));
            KitchenKit.Animated(buttonObject, GameNamesKitchen.Clips.ButtonPress);
            button = buttonObject.AddComponent<SlicerButton>();
            stage = holder.AddComponent<SlicingStage>();
            stage.firstItem = first;
            stage.secondItem = second;
            stage.thirdItem = third;
        }

        // A fixture whose stage waits in state 7, for cases of single items.
        public static SlicingFixture Idle()
        {
            var fixture = new SlicingFixture(null, null, null);
            fixture.stage.state = 7;
            return fixture;
        }

        // A copy of the prefab under the stage, as the stage makes one, started by one frame.
        public SliceableItem Place(GameObject prefab)
        {
            var copy = (GameObject)Object.Instantiate(prefab);
            copy.transform.parent = stage.transform;
            Stepper.Step(1);
            return copy.GetComponent<SliceableItem>();
        }

        public Vector3 ButtonPoint
        {
            get { return button.transform.position; }
        }
    }
}
