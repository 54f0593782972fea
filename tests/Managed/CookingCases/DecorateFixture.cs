using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // A decorate-and-bake scene in code: the items (5 x 5, each held by its carrier, standing on the landing
    // target below them so they land at once), the machine with its slot at (-1, 3.5), the receiver at
    // (-3.5, -1) with a collider 1.5 wide, the celebration, the sound player and the director.
    public sealed class DecorateFixture
    {
        public const float ItemSize = 5F;
        public static readonly Vector3 SlotAt = new Vector3(-1F, 3.5F, 0F);
        public static readonly Vector3 ReceiverAt = new Vector3(-3.5F, -1F, 0F);
        public const float ReceiverWidth = 1.5F;
        public static readonly Vector3 MarkerLocal = new Vector3(0F, 0.5F, 0F);

        public GameObject root;
        public PlacementSceneDirector director;
        public CookingMachine machine;
        public ReceivingCharacter receiver;
        public SoundBehavior sound;
        public GameObject dabPrefab;
        public readonly List<BoundsPlacementGame> items = new List<BoundsPlacementGame>();
        public readonly List<CharacterAnimator> carriers = new List<CharacterAnimator>();

        public DecorateFixture(int itemCount)
        {
            CookingKit.Camera();
            root = CookingKit.Make("Decorate");
            root.SetActive(false);

            GameObject target = CookingKit.Child(root, GameNamesDecorate.Children.LandingTarget, new Vector3(0F, -3F, 0F));
            CookingKit.Sprite(target, 5F, 1.2F, CookingKit.Looping("Target", 1));
            CookingKit.Box(target, 5F, 1.2F);

            dabPrefab = CookingKit.Make("Dab", new Vector3(100F, 100F, -0.1F));
            CookingKit.Sprite(dabPrefab, 0.3F, 0.3F, CookingKit.Looping("Raw", 1), CookingKit.Looping("Cooked", 1));
            dabPrefab.AddComponent<DecorationDab>();

            for (int i = 0; i < itemCount; ++i)
            {
                // Every item starts on the target (they land at once); all but the current are then put aside.
                GameObject carrier = CookingKit.Child(root, "Carrier" + i, Vector3.zero);
                CookingKit.Animated(carrier, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                                    GameNamesFoundations.Clips.CharacterSecondReaction, GameNamesDecorate.Clips.CarrierApproach);
                carriers.Add(carrier.AddComponent<CharacterAnimator>());
                GameObject item = CookingKit.Child(carrier, "Item" + i, Vector3.zero);
                CookingKit.Sprite(item, ItemSize, ItemSize, CookingKit.Looping("Done", 1));
                CookingKit.Pressable(item, ItemSize, ItemSize);
                item.GetComponent<BoxCollider>().size = new Vector3(ItemSize, ItemSize, 1F);
                CookingKit.Child(item, GameNamesDecorate.Children.Marker, MarkerLocal);
                BoundsPlacementGame game = item.AddComponent<BoundsPlacementGame>();
                game.dabPrefab = dabPrefab;
                items.Add(game);
            }

            GameObject machineObject = CookingKit.Child(root, "Machine", new Vector3(SlotAt.x, SlotAt.y + 0.5F, 2F));
            machineObject.AddComponent<AudioSource>();
            GameObject particles = CookingKit.Child(machineObject, GameNamesDecorate.Children.MachineParticles, Vector3.zero);
            particles.transform.position = SlotAt;
            particles.AddComponent("EllipsoidParticleEmitter");
            CookingKit.Sprite(CookingKit.Child(machineObject, GameNamesDecorate.Children.MachineStatus, new Vector3(0.5F, 0F, 0F)), 0.4F, 0.4F,
                              CookingKit.Looping("Starting", 3), CookingKit.Looping("Inside", 3), CookingKit.Looping("Stopped", 3));
            CookingKit.Sprite(CookingKit.Child(machineObject, GameNamesDecorate.Children.MachineDoor, new Vector3(-0.5F, 0F, 0F)), 0.4F, 0.4F,
                              CookingKit.Looping("Door", 2));
            machine = machineObject.AddComponent<CookingMachine>();
            machine.startClip = CookingKit.Clip("MachineStart", 0.2F);
            machine.runningClip = CookingKit.Clip("MachineRunning", 0.2F);

            GameObject receiverObject = CookingKit.Child(root, "Receiver", ReceiverAt);
            CookingKit.Box(receiverObject, ReceiverWidth, 1F);
            CookingKit.Animated(receiverObject, GameNamesDecorate.Clips.ReceiverReady, GameNamesDecorate.Clips.ReceiverAccept,
                                GameNamesDecorate.Clips.ReceiverIdle);
            receiver = receiverObject.AddComponent<ReceivingCharacter>();

            GameObject celebration = CookingKit.Child(root, "Celebration", new Vector3(0F, 4F, 0F));
            celebration.AddComponent("EllipsoidParticleEmitter");
            celebration.AddComponent<ParticleSoundEmitter>();
            director = CookingKit.Child(root, "Director", Vector3.zero).AddComponent<PlacementSceneDirector>();
            sound = CookingKit.SoundPlayer(root, new AudioClip[0]);
            root.SetActive(true);
            Stepper.Step(1);
            // The others are handed back to their carriers, landed, and put aside until their turn.
            foreach (BoundsPlacementGame each in items)
                if (each != Current)
                {
                    each.transform.parent = CarrierOf(each).transform;
                    each.freedFromHolder = false;
                    each.transform.position = new Vector3(30F, 30F, 0F);
                }
            Stepper.Step(1);
        }

        // The current item back on the target, where it landed.
        public void BringIn()
        {
            if (director.currentIndex >= director.itemCount)
                return;
            Current.transform.position = Vector3.zero;
            Stepper.Step(2);
        }

        public CharacterAnimator CarrierOf(BoundsPlacementGame item)
        {
            foreach (CharacterAnimator carrier in carriers)
                if (carrier.name == "Carrier" + item.name.Substring(4))
                    return carrier;
            return null;
        }

        public BoundsPlacementGame Current
        {
            get { return director.items[director.currentIndex]; }
        }

        // Rub points 0.92 apart over the item, row by row.
        public static List<Vector3> Grid(Vector3 centre)
        {
            var points = new List<Vector3>();
            for (int row = 0; row < 6; ++row)
                for (int column = 0; column < 6; ++column)
                    points.Add(centre + new Vector3(-2.3F + 0.92F * column, -2.3F + 0.92F * row, 0F));
            return points;
        }
    }
}
