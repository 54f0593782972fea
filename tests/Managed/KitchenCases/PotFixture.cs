using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // The pot stage's objects as the scene holds them: the pot with its area and pour point, the splash,
    // the stream and the sparkle; hand-held items in characters' hands; bowls of pieces with decals.
    public class PotFixture
    {
        public CookingPot pot;
        public SplashEffect splash;
        public ParticleEmitter stream;
        public ParticleEmitter sparkle;

        public static readonly Vector3 PotAt = new Vector3(0F, -2F, 0F);
        public static readonly Vector2 PotSize = new Vector2(3F, 2F);
        public static readonly Vector3 PourPoint = new Vector3(0F, 1.5F, -0.5F);
        public const float AreaZ = -0.3F;
        public static readonly Vector3 Spout = new Vector3(0.5F, 0.5F, 0F);
        // The pouring animation's frames: longer than the drop's half second, so the drop lands first.
        public const int PouredFrames = 6;

        public PotFixture()
        {
            GameObject holder = KitchenKit.Make(GameNamesKitchen.Objects.Pot, PotAt);
            holder.AddComponent<AudioSource>();
            KitchenKit.Box(holder, PotSize);
            KitchenKit.Make(GameNamesKitchen.Children.PotArea, PotAt + new Vector3(0F, 0F, AreaZ), holder);
            KitchenKit.Make(GameNamesKitchen.Children.PourPoint, PotAt + PourPoint, holder);
            pot = holder.AddComponent<CookingPot>();
            pot.loopClip = SceneClips.Clip("PotLoop");

            GameObject splashObject = KitchenKit.Make(GameNamesKitchen.Objects.Splash, PotAt + new Vector3(0F, 0.5F, -0.6F));
            KitchenKit.Sprite(splashObject, 3);
            splash = splashObject.AddComponent<SplashEffect>();
            stream = Emitter(GameNamesKitchen.Objects.Stream).particleEmitter;
            stream.gameObject.AddComponent<ParticleSwitch>();
            sparkle = Emitter(GameNamesKitchen.Objects.Sparkle).particleEmitter;
            sparkle.gameObject.AddComponent<SparkleBurst>();
        }

        static GameObject Emitter(string name)
        {
            GameObject holder = KitchenKit.Make(name, PotAt + new Vector3(0F, 1F, -0.7F));
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            return holder;
        }

        public static GameObject DropPrefab()
        {
            GameObject drop = KitchenKit.Prefab(GameNamesKitchen.Objects.Drop);
            KitchenKit.Quad(drop, new Vector2(0.2F, 0.2F));
            return drop;
        }

        // A pouring item in the character's hand: its pouring animation leads to the poured one by the
        // sprite's own end action.
        public static GameObject PouringItem(string name, CharacterAnimator character, Vector3 local)
        {
            GameObject item = KitchenKit.Pressable(name, Vector3.zero, new Vector2(1F, 1F), character.gameObject);
            item.transform.localPosition = local;
            KitchenKit.Make(GameNamesKitchen.Children.Spout, Vector3.zero, item).transform.localPosition = Spout;
            CompositeSpriteControl sprite = KitchenKit.Sprite(item, 2, PouredFrames, AnimationEndAction.PlayDefaultAnimation,
                                                              AnimationEndAction.KeepLastFrame);
            sprite.initialAnimation = 1;
            return item;
        }

        public static GameObject Piece(string name, int kind, int decals, int looks)
        {
            GameObject piece = KitchenKit.Pressable(name, new Vector3(20F, 20F, 0F), new Vector2(0.3F, 0.3F));
            KitchenKit.Sprite(piece, 1);
            piece.AddComponent<PotPiece>().kind = kind;
            for (int i = 0; i < decals; ++i)
            {
                GameObject decal = KitchenKit.Make(GameNamesKitchen.Objects.DecalPrefix + i, Vector3.zero, piece);
                decal.transform.localPosition = new Vector3(0F, 0F, -0.05F);
                KitchenKit.Sprite(decal, looks);
                decal.AddComponent<SpotDecal>();
            }
            return piece;
        }

        // A bowl: its own box, a drop area behind it, a pour clip; its dragging and pouring scripts.
        public static GameObject Bowl(string name, int key, Vector3 at)
        {
            GameObject bowl = KitchenKit.Pressable(name, at, new Vector2(1.2F, 0.8F));
            bowl.AddComponent<AudioSource>();
            GameObject area = KitchenKit.Make(GameNamesFoundations.Children.DropArea, Vector3.zero, bowl);
            area.transform.localPosition = new Vector3(0F, 0F, 0.6F);
            KitchenKit.Box(area, new Vector2(0.8F, 0.4F));
            bowl.AddComponent<DragContainer>().key = key;
            bowl.AddComponent<PouringBowl>().pourClip = SceneClips.Clip("Pour");
            return bowl;
        }
    }
}
