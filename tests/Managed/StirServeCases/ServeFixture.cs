using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.StirServe
{
    // The serving phase as the scene holds it: the drop zone with its snap point and area, the splash, three
    // characters each holding its item, the pour target, the stream and the pouring point, the scrub target
    // with its foam, sparkle and spots, the sequencer asleep with its celebration.
    public class ServeFixture
    {
        public static readonly Vector3 ZoneAt = new Vector3(0F, -2F, 0F);
        public static readonly Vector3 Snap = new Vector3(0F, 0.5F, -0.2F);
        public static readonly Vector2 AreaSize = new Vector2(2F, 1.5F);
        public const float AreaZ = 0.3F;
        public static readonly Vector3 Tip = new Vector3(0.3F, -0.4F, 0F);
        public static readonly Vector3 PouringPointAt = new Vector3(-1F, -0.5F, -1F);
        public static readonly Vector3 TargetAt = new Vector3(0F, -3F, 0F);
        public const int ItemFrames = 6;

        public DropZone zone;
        public SplashEffect splash;
        public CharacterAnimator first;
        public CharacterAnimator second;
        public CharacterAnimator third;
        public DragDropItem dropItem;
        public PouringItem pouring;
        public RubbingTool rubbing;
        public GameObject pourTarget;
        public GameObject stream;
        public ScrubTarget target;
        public ParticleEmitter foam;
        public ParticleEmitter sparkle;
        public ServingSequencer sequencer;
        public ParticleEmitter celebration;
        public readonly List<ScrubSpot> spots = new List<ScrubSpot>();

        public ServeFixture(int spotCount = 12, int mode = 0)
        {
            GameObject zoneObject = KitchenKit.Make(GameNamesStirServe.Objects.DropZone, ZoneAt);
            KitchenKit.Make(GameNamesStirServe.Children.SnapPoint, Vector3.zero, zoneObject).transform.localPosition = Snap;
            GameObject area = KitchenKit.Make(GameNamesStirServe.Children.Area, Vector3.zero, zoneObject);
            area.transform.localPosition = new Vector3(0F, 0F, AreaZ);
            KitchenKit.Box(area, AreaSize);
            zone = zoneObject.AddComponent<DropZone>();

            GameObject splashObject = KitchenKit.Make(GameNamesStirServe.Objects.Splash, ZoneAt + new Vector3(0F, 0.3F, -0.5F));
            KitchenKit.Sprite(splashObject, 1);
            splash = splashObject.AddComponent<SplashEffect>();

            first = KitchenKit.Character(GameNamesStirServe.Objects.FirstCharacter, new Vector3(-2.5F, 3.5F, 0F), false);
            second = KitchenKit.Character(GameNamesStirServe.Objects.SecondCharacter, new Vector3(0F, 3.5F, 0F), false);
            third = KitchenKit.Character(GameNamesStirServe.Objects.ThirdCharacter, new Vector3(2.5F, 3.5F, 0F), false);

            GameObject drop = Item(GameNamesStirServe.Objects.DropItem, first);
            CompositeSpriteControl chain = KitchenKit.Sprite(drop, 2, ItemFrames, AnimationEndAction.PlayDefaultAnimation,
                                                             AnimationEndAction.KeepLastFrame);
            chain.initialAnimation = 1;
            dropItem = drop.AddComponent<DragDropItem>();
            GameObject copy = KitchenKit.Prefab(GameNamesStirServe.Objects.Drop);
            KitchenKit.Quad(copy, new Vector2(0.2F, 0.2F));
            copy.transform.position = new Vector3(30F, 30F, 0F);
            dropItem.prefab = copy;

            GameObject pour = Item(GameNamesStirServe.Objects.PouringItem, second);
            KitchenKit.Sprite(pour, 1, 4);
            pouring = pour.AddComponent<PouringItem>();
            KitchenKit.Make(GameNamesStirServe.Objects.PouringPoint, PouringPointAt);
            pourTarget = KitchenKit.Make(GameNamesStirServe.Objects.PourTarget, TargetAt + new Vector3(0F, 1.5F, -0.3F));
            KitchenKit.Sprite(pourTarget, 1, 8).hideAtStart = true;
            stream = KitchenKit.Make(GameNamesStirServe.Objects.PourStream, TargetAt + new Vector3(0F, 2.5F, -0.3F));
            KitchenKit.Sprite(stream, 1, 8).hideAtStart = true;

            GameObject targetObject = KitchenKit.Make(GameNamesStirServe.Objects.ScrubTarget, TargetAt);
            KitchenKit.Sprite(targetObject, 2, 6).hideAtStart = true;
            var capsule = targetObject.AddComponent<CapsuleCollider>();
            capsule.radius = 1F;
            capsule.height = 3F;
            capsule.enabled = false;
            targetObject.transform.localScale = new Vector3(0.1F, 0.1F, 0.1F);
            target = targetObject.AddComponent<ScrubTarget>();
            foam = StirServeKit.Emitter(GameNamesStirServe.Objects.Foam, TargetAt).particleEmitter;
            foam.gameObject.AddComponent<ParticleSwitch>();
            sparkle = StirServeKit.Emitter(GameNamesStirServe.Objects.Sparkle, TargetAt).particleEmitter;
            sparkle.gameObject.AddComponent<SparkleBurst>();
            for (int i = 0; i < spotCount; ++i)
                spots.Add(Spot(i));

            GameObject rub = Item(GameNamesStirServe.Objects.RubbingTool, third);
            // Close enough in z to overlap the capsule where it is dragged over it.
            rub.transform.localPosition = new Vector3(0F, -1F, -0.5F);
            // Deep in z, so it reaches through the capsule and still takes the presses in front of it.
            ((BoxCollider)rub.collider).size = new Vector3(1F, 1F, 3F);
            rub.collider.isTrigger = true;
            // The physics kit never pairs a kinematic body with a static collider: a free body that nothing
            // moves but the pointer (no gravity, everything frozen) meets the capsule instead.
            var body = rub.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.constraints = (RigidbodyConstraints)126;
            rubbing = rub.AddComponent<RubbingTool>();
            rubbing.mode = mode;

            GameObject serving = StirServeKit.Emitter(GameNamesStirServe.Objects.Sequencer, new Vector3(0F, 4F, 0F));
            celebration = serving.particleEmitter;
            serving.AddComponent<ParticleSoundEmitter>();
            sequencer = serving.AddComponent<ServingSequencer>();
            sequencer.enabled = false;
            sequencer.firstCharacter = first.gameObject;
            sequencer.secondCharacter = second.gameObject;
            sequencer.thirdCharacter = third.gameObject;
        }

        // An item in the character's hand, in front of it, with its tip; registered so the slate clears it
        // once it has left the character.
        static GameObject Item(string name, CharacterAnimator character)
        {
            GameObject item = KitchenKit.Pressable(name, Vector3.zero, new Vector2(1F, 1F), character.gameObject);
            item.transform.localPosition = new Vector3(0F, -1F, -1F);
            KitchenKit.Make(GameNamesStirServe.Children.Tip, Vector3.zero, item).transform.localPosition = Tip;
            FloorKit.made.Add(item);
            return item;
        }

        static ScrubSpot Spot(int index)
        {
            GameObject spot = KitchenKit.Make(GameNamesStirServe.Objects.SpotPrefix + index,
                                              TargetAt + new Vector3(-1F + 0.2F * index, 0F, -0.1F));
            KitchenKit.Sprite(spot, 1);
            KitchenKit.Box(spot, new Vector2(0.3F, 0.3F)).enabled = false;
            GameObject decal = KitchenKit.Make(GameNamesStirServe.Objects.DecalPrefix + index, Vector3.zero, spot);
            KitchenKit.Sprite(decal, 2);
            decal.AddComponent<SpotDecal>();
            return spot.AddComponent<ScrubSpot>();
        }

        public Vector3 PointerForTip(GameObject item, Vector3 tipAt)
        {
            return tipAt - (item.transform.FindChild(GameNamesStirServe.Children.Tip).position - item.transform.position);
        }

        public int Revealed()
        {
            int shown = 0;
            foreach (ScrubSpot spot in spots)
                if (!spot.GetComponent<CompositeSpriteControl>().IsHidden())
                    ++shown;
            return shown;
        }
    }
}
