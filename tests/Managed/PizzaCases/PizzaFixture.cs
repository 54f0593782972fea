using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // A pizza scene in code: the pizza (controller, emitter, sprite, collider 4 x 4) at the origin with its
    // camera child and a 3.6 x 3.6 inner area, the character holding the tool at the bottom right, the
    // helper, two bowls at the bottom left, the ingredients asked for, the sound player and an overlay
    // whose countdown waits on an inactive object. One frame starts it all.
    public sealed class PizzaFixture
    {
        public const float AreaSize = 3.6F;
        public static readonly Vector3 ToolStart = new Vector3(2.5F, -3.5F, -2F);
        // The tip hangs below the tool's centre.
        public static readonly Vector3 TipOffset = new Vector3(0F, -0.25F, 0F);
        public const float BlobZ = -0.05F;

        public PizzaGameController controller;
        public PizzaBase pizza;
        public CompositeSpriteControl pizzaSprite;
        public PizzaDragItem tool;
        public CharacterAnimator character;
        public HalvoEngine.Animation characterClips;
        public HalvoEngine.Animation helperClips;
        public SoundBehavior sound;
        public IngredientBowl[] bowls;
        public readonly List<PizzaIngredientBehaviour> ingredients = new List<PizzaIngredientBehaviour>();
        public ResultOverlay overlay;
        public ResultCountdown countdown;
        public Camera gameCamera;
        public Camera overlayCamera;
        public GameObject blobPrefab;
        public GameObject effectPrefab;

        // Ingredient kinds; a kind no bowl has stays where it is.
        public PizzaFixture(params int[] ingredientKinds) : this(null, ingredientKinds)
        {
        }

        public PizzaFixture(AudioClip[] clips, params int[] ingredientKinds)
        {
            GameObject root = PizzaKit.Make(GameNamesPizza.Children.Pizza, Vector3.zero);
            root.SetActive(false);
            gameCamera = PizzaKit.Camera(PizzaKit.Child(root, GameNames.Children.Camera, Vector3.zero));
            gameCamera.transform.position = new Vector3(0F, 0F, -10F);
            PizzaKit.Box(root, 4F, 4F);
            GameObject area = PizzaKit.Child(root, GameNames.Children.SpreadArea, Vector3.zero);
            PizzaKit.Box(area, AreaSize, AreaSize);
            pizzaSprite = PizzaKit.Sprite(root, GameNamesPizza.SpreadDoneAnimation, 2);
            PizzaKit.Emitter(root);
            root.AddComponent<ParticleSoundEmitter>();
            pizza = root.AddComponent<PizzaBase>();
            controller = root.AddComponent<PizzaGameController>();
            effectPrefab = PizzaKit.Make("Place Effect", new Vector3(50F, 50F, 0F));
            controller.placeEffectPrefab = effectPrefab;

            blobPrefab = PizzaKit.Make("Blob Prefab", new Vector3(60F, 60F, BlobZ));
            PizzaKit.Sprite(blobPrefab, GameNamesPizza.BlobAnimation, 4);
            blobPrefab.AddComponent<SpreadBlob>();

            GameObject holder = PizzaKit.Make(GameNamesPizza.Children.Character, new Vector3(2.5F, -3.5F, -1F));
            characterClips = SceneClips.Animated(holder, GameNamesFoundations.Clips.CharacterIdle,
                GameNamesFoundations.Clips.CharacterFirstReaction, GameNamesFoundations.Clips.CharacterSecondReaction);
            character = holder.AddComponent<CharacterAnimator>();
            GameObject spreader = PizzaKit.Child(holder, GameNamesPizza.Children.Spreader, Vector3.zero);
            spreader.transform.position = ToolStart;
            PizzaKit.Pressable(spreader, 0.6F, 0.8F);
            PizzaKit.Sprite(spreader, "Wiggle", 2);
            PizzaKit.Child(spreader, GameNamesPizza.Children.Tip, TipOffset);
            tool = spreader.AddComponent<PizzaDragItem>();
            tool.blobPrefab = blobPrefab;

            GameObject helper = PizzaKit.Make(GameNamesPizza.Children.Helper, new Vector3(-3F, 3.5F, 0F));
            helperClips = SceneClips.Animated(helper, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            helper.AddComponent<TwoClipAnimator>();

            sound = PizzaKit.SoundPlayer(PizzaKit.Make(GameNames.Children.Sounds), clips ?? new AudioClip[0]);

            bowls = new IngredientBowl[2];
            for (int kind = 1; kind <= 2; ++kind)
            {
                GameObject bowl = PizzaKit.Make(GameNamesPizza.Children.BowlPrefix + kind, new Vector3(-3F + 1.5F * (kind - 1), -3.5F, 0.5F));
                PizzaKit.Box(bowl, 1F, 1F);
                bowls[kind - 1] = bowl.AddComponent<IngredientBowl>();
                bowls[kind - 1].kind = kind;
            }
            for (int i = 0; i < ingredientKinds.Length; ++i)
            {
                GameObject item = PizzaKit.Make(GameNamesPizza.Children.IngredientPrefix + (i + 1), new Vector3(-1F + i, 4F, -0.5F));
                PizzaKit.Pressable(item, 0.4F, 0.4F);
                var ingredient = item.AddComponent<PizzaIngredientBehaviour>();
                ingredient.kind = ingredientKinds[i];
                ingredients.Add(ingredient);
            }

            GameObject overlayRoot = PizzaKit.Make(GameNames.Scenes.Overlay, new Vector3(0F, 0F, 0F));
            overlayRoot.SetActive(false);
            GameObject overlayView = PizzaKit.Child(overlayRoot, GameNames.Children.OverlayCamera, new Vector3(0F, 0F, -10F));
            overlayCamera = overlayView.AddComponent("Camera") as Camera;
            overlayCamera.enabled = false;
            overlay = overlayRoot.AddComponent<ResultOverlay>();
            GameObject resting = PizzaKit.Make(GameNames.Children.Result);
            resting.SetActive(false);
            countdown = resting.AddComponent<ResultCountdown>();
            countdown.enabled = false;
            overlayRoot.SetActive(true);

            root.SetActive(true);
            Stepper.Step(1);
            // The countdown rests: its own parts are the overlay's business.
            overlay.resultBehaviour = countdown;
        }

        public Vector3 TipAt(Vector3 toolAt)
        {
            return toolAt + TipOffset;
        }

        // Presses the tool where it stands (it is picked up and follows the pointer from then on).
        public void PressTool()
        {
            SceneFinger.Down(SceneFinger.PixelOf(tool.transform.position));
        }

        // Drags the held tool so its tip passes over the points, a frame each.
        public void DragTipOver(IEnumerable<Vector3> tips)
        {
            foreach (Vector3 at in tips)
                SceneFinger.Move(SceneFinger.PixelOf(at - TipOffset));
        }

        // Tip points in rows 0.21 apart over the inner area (clear of the 0.2 spacing whatever the pixel
        // rounding), 17 x 17 of them, each row back the way the last came.
        public const float RowSpacing = 0.21F;
        public const int RowPoints = 17;

        public static List<Vector3> Rows()
        {
            var points = new List<Vector3>();
            float half = AreaSize * 0.5F - 0.05F;
            for (int row = 0; row < RowPoints; ++row)
                for (int column = 0; column < RowPoints; ++column)
                    points.Add(new Vector3(-half + RowSpacing * (row % 2 == 0 ? column : RowPoints - 1 - column),
                                           -half + RowSpacing * row, 0F));
            return points;
        }

        // Drags an ingredient from where it lies to the world point and lets go there.
        public void DragIngredient(PizzaIngredientBehaviour ingredient, Vector3 to)
        {
            SceneFinger.Down(SceneFinger.PixelOf(ingredient.transform.position));
            SceneFinger.Move(SceneFinger.PixelOf(to));
            SceneFinger.Up(SceneFinger.PixelOf(to));
        }
    }
}
