using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // A whole floor for the core's cases: the controller with its scroller (pages 10 units tall), the gate
    // with its clips, four spots and four chairs numbered from 1 (chairs 1 and 2 on page 0, 3 and 4 on page
    // 1), a plate per chair, two washing places, the three special doors, and customer prefabs per animal
    // with a body, anchors, a pose sprite and an order bubble. Presses come as the device's touches.
    public class FloorControllerFixture
    {
        public FloorController floor;
        public ItemDragger scroller;
        public ArrivalGate gate;
        public List<WaitingSpot> spots = new List<WaitingSpot>();
        public List<ChairBehaviour> chairs = new List<ChairBehaviour>();
        public DirtyPlateSet plates;
        public List<PlateWashPlace> washPlaces = new List<PlateWashPlace>();
        public GameObject fallingDoor;
        public GameObject decorateDoor;
        public GameObject placementDoor;

        public static readonly Vector3 AnchorOffset = new Vector3(0F, -0.9F, 0.5F);
        public static readonly Vector3 SeatAnchorOffset = new Vector3(0F, -0.6F, 0F);
        public static readonly Vector3 BubbleMarker = new Vector3(0.8F, 1.1F, -0.1F);
        public static readonly Vector3 GateAt = new Vector3(2.5F, -1F, 0F);
        public static readonly Vector3 InsideAt = new Vector3(0F, -0.2F, 0.1F);
        public const int WashFrames = 4;
        static bool prefabsMade;
        static Mesh quad;

        // A quad of the size in x and y, facing the camera.
        public static Mesh Quad()
        {
            if (quad != null)
                return quad;
            quad = new Mesh();
            quad.vertices = new[] { new Vector3(-0.5F, -0.5F, 0F), new Vector3(0.5F, -0.5F, 0F), new Vector3(0.5F, 0.5F, 0F), new Vector3(-0.5F, 0.5F, 0F) };
            quad.triangles = new[] { 0, 3, 2, 0, 2, 1 };
            quad.RecalculateBounds();
            return quad;
        }

        static GameObject Child(GameObject parent, string name, Vector3 local)
        {
            var made = new GameObject(name);
            made.transform.parent = parent.transform;
            made.transform.localPosition = local;
            return made;
        }

        static void Shape(GameObject target, Vector2 size)
        {
            target.AddComponent<MeshFilter>().sharedMesh = Quad();
            target.AddComponent<MeshRenderer>();
            target.transform.localScale = new Vector3(size.x, size.y, 1F);
        }

        static void Pressable(GameObject target, Vector2 size)
        {
            // The collider's size is in the object's own units, which its scale stretches.
            target.AddComponent<BoxCollider>().size = new Vector3(size.x / target.transform.localScale.x,
                                                                  size.y / target.transform.localScale.y, 0.2F);
            target.AddComponent<InputDispatcher>();
        }

        public static AnimationDefinition Still(string name, int frames)
        {
            var definition = new AnimationDefinition(name);
            definition.frameRate = 0F;
            definition.texturePaths = new string[frames];
            definition.frameRecords = new SpriteFrameRecord[frames];
            for (int i = 0; i < frames; ++i)
            {
                definition.texturePaths[i] = name + "/" + i;
                definition.frameRecords[i] = new SpriteFrameRecord();
                definition.frameRecords[i].uvRectangle = new Rect(i * 0.125F, 0F, 0.125F, 1F);
            }
            return definition;
        }

        // A sprite control on the object, woken with the definitions.
        public static CompositeSpriteControl Sprite(GameObject target, params AnimationDefinition[] definitions)
        {
            bool wasActive = target.activeSelf;
            target.SetActive(false);
            var sprite = target.AddComponent<CompositeSpriteControl>();
            sprite.definitions = definitions;
            sprite.width = 1F;
            sprite.height = 1F;
            target.SetActive(wasActive);
            return sprite;
        }

        static GameObject MakePrefab(string name, string game)
        {
            var prefab = new GameObject(name);
            prefab.transform.position = new Vector3(100F, 100F, 3F);
            Shape(prefab, new Vector2(1.2F, 1.8F));
            Pressable(prefab, new Vector2(1.2F, 1.8F));
            prefab.AddComponent<AudioSource>();
            var customer = prefab.AddComponent<GastrovellClientBehaviour>();
            customer.seatedSound = SceneClips.Clip("Seated");
            customer.arrivalSound = SceneClips.Clip("Arrived");
            Child(prefab, GameNamesFoundations.Children.Anchor, AnchorOffset);
            Child(prefab, GameNamesFoundations.Children.SeatAnchor, SeatAnchorOffset);
            Child(prefab, GameNamesFloorCore.Children.BubbleMarker, BubbleMarker);
            GameObject pose = Child(prefab, GameNamesFloorCore.Children.PoseHolder, Vector3.zero);
            Sprite(Child(pose, "Face", Vector3.zero), Still(GameNamesFloorCore.Animations.Pose, 2));
            GameObject bubble = Child(prefab, GameNames.Children.OrderBubble, Vector3.zero);
            bubble.SetActive(false);
            Shape(bubble, new Vector2(0.6F, 0.6F));
            Pressable(bubble, new Vector2(0.6F, 0.6F));
            bubble.AddComponent<OrderBubble>();
            GameObject icon = Child(bubble, GameNames.Children.Icon, new Vector3(0F, 0F, -0.1F));
            // Every game type's icon but the last's, whose bubble shows nothing.
            var icons = new List<AnimationDefinition>();
            foreach (string member in GameNames.GameTypes.Members)
                if (member != game)
                    icons.Add(Still(member, 1));
            Sprite(icon, icons.ToArray());
            bubble.SetActive(true);
            return prefab;
        }

        // The game type whose icon the prefabs leave out.
        public const string NoIconGame = "MiniTwoPhase";

        public static void MakePrefabs()
        {
            if (prefabsMade)
                return;
            prefabsMade = true;
            foreach (string animal in GameNames.Animals.Members)
            {
                FloorCaseHost.AddObjectResource(GameNames.Resources.StandingCustomer(animal), MakePrefab(animal + " standing", NoIconGame));
                FloorCaseHost.AddObjectResource(GameNames.Resources.SeatedCustomer(animal), MakePrefab(animal + " seated", NoIconGame));
            }
        }

        public static FloorControllerFixture Make()
        {
            MakePrefabs();
            InputDispatcher.platformOverride = 8;
            FloorKit.MakeCamera();
            var fixture = new FloorControllerFixture();
            GameObject root = FloorKit.Make("Floor");
            root.SetActive(false);
            GameObject background = Child(root, GameNamesFoundations.Children.PageBackground, new Vector3(0F, 0F, 5F));
            Shape(background, new Vector2(7.5F, 10F));
            root.AddComponent<AudioSource>();
            fixture.scroller = root.AddComponent<ItemDragger>();
            fixture.floor = root.AddComponent<FloorController>();
            fixture.floor.tapSound = SceneClips.Clip("Tap");

            GameObject gate = Child(root, GameNames.Children.Gate, GateAt);
            Shape(gate, new Vector2(1.5F, 2F));
            Pressable(gate, new Vector2(1.5F, 2F));
            gate.collider.enabled = false;
            gate.AddComponent<AudioSource>();
            SceneClips.Animated(gate, GameNames.Clips.GateArrive, GameNames.Clips.GateLeave, GameNamesFloorCore.Clips.GateThird);
            Child(gate, GameNames.Children.GateInside, InsideAt);
            GameObject lights = Child(gate, GameNames.Children.GateLights, new Vector3(0F, 1.1F, -0.05F));
            HalvoEngine.Animation light = SceneClips.Animated(Child(lights, "Light1", Vector3.zero), GameNamesFloorCore.Clips.GateLight);
            light.clip = light.GetClip(GameNamesFloorCore.Clips.GateLight);
            fixture.gate = gate.AddComponent<ArrivalGate>();
            fixture.gate.showSound = SceneClips.Clip("Show");
            fixture.gate.openSound = SceneClips.Clip("Open");
            fixture.gate.releaseSound = SceneClips.Clip("Release");

            GameObject spots = Child(root, GameNames.Children.Spots, new Vector3(0F, -3F, 0F));
            for (int i = 0; i < 4; ++i)
            {
                var spot = Child(spots, GameNames.Children.SpotPrefix + (i + 1), new Vector3(-3F + 1.5F * i, 0F, 0F)).AddComponent<WaitingSpot>();
                spot.id = i + 1;
                fixture.spots.Add(spot);
            }
            GameObject chairs = Child(root, GameNamesFloorCore.Children.Chairs, Vector3.zero);
            for (int i = 0; i < 4; ++i)
            {
                int page = i / 2;
                var chair = Child(chairs, GameNamesFloorCore.Children.ChairPrefix + (i + 1),
                                  new Vector3(-1.5F + 3F * (i % 2), 2.5F + 10F * page, 0F)).AddComponent<ChairBehaviour>();
                chair.id = i + 1;
                chair.page = page;
                Child(chair.gameObject, GameNamesFoundations.Children.SeatPoint, new Vector3(0F, 0.2F, -0.5F));
                fixture.chairs.Add(chair);
            }
            GameObject set = Child(root, GameNamesFloorCore.Children.Plates, Vector3.zero);
            for (int i = 0; i < 4; ++i)
            {
                GameObject plate = Child(set, GameNamesFloorCore.Children.PlatePrefix + (i + 1),
                                         fixture.chairs[i].transform.localPosition + new Vector3(0F, -1.2F, -0.2F));
                Shape(plate, new Vector2(0.8F, 0.5F));
                Pressable(plate, new Vector2(0.8F, 0.5F));
                plate.AddComponent<AudioSource>();
                Sprite(plate, Still(GameNamesFloorCore.Animations.Plate, 2));
                var behaviour = plate.AddComponent<DirtyPlateBehaviour>();
                behaviour.chairId = i + 1;
                behaviour.clearSound = SceneClips.Clip("Clear");
            }
            for (int i = 0; i < 2; ++i)
            {
                GameObject place = Child(set, GameNamesFloorCore.Children.WashPlacePrefix + (i + 1), new Vector3(-2.5F + 5F * i, -4.3F, 0F));
                Pressable(place, new Vector2(1F, 1F));
                Sprite(place, Still(GameNamesFloorCore.Animations.WashCount, WashFrames));
                GameObject highlight = Child(place, GameNamesFloorCore.Children.WashHighlight, Vector3.zero);
                Shape(highlight, new Vector2(1F, 1F));
                fixture.washPlaces.Add(place.AddComponent<PlateWashPlace>());
            }
            fixture.plates = set.AddComponent<DirtyPlateSet>();

            fixture.fallingDoor = Door(root, GameNamesFloorCore.Children.FallingDoor, -2.5F);
            fixture.fallingDoor.AddComponent<FloorMarkerA>();
            fixture.decorateDoor = Door(root, GameNamesFloorCore.Children.DecorateDoor, 0F);
            fixture.decorateDoor.AddComponent<FloorMarkerB>();
            fixture.decorateDoor.AddComponent<DecorateStation>();
            fixture.placementDoor = Door(root, GameNamesFloorCore.Children.PlacementDoor, 2.5F);
            fixture.placementDoor.AddComponent<FloorMarkerB>();
            fixture.placementDoor.AddComponent<PlacementStation>();
            root.SetActive(true);
            Stepper.Step(1);
            // The first visit scrolls home over two seconds; let it end.
            Run(2.1F);
            return fixture;
        }

        // The special doors stand on page 1.
        static GameObject Door(GameObject root, string name, float x)
        {
            GameObject door = Child(root, name, new Vector3(x, 16F, 0F));
            Shape(door, new Vector2(1F, 1F));
            Pressable(door, new Vector2(1F, 1F));
            return door;
        }

        // Whole stepped frames until the game time has moved on by the seconds; answers the frames run.
        public static int Run(float seconds)
        {
            double end = (double)Time.time + seconds;
            int frames = 0;
            while ((double)Time.time < end && frames < 100000)
            {
                Stepper.Step(1);
                ++frames;
            }
            return frames;
        }

        public List<GastrovellClientBehaviour> Customers()
        {
            return floor.customers.ConvertAll(o => o.GetComponent<GastrovellClientBehaviour>());
        }

        // One press and release at the object's centre, as the player's finger would.
        public static void Tap(GameObject target)
        {
            Vector2 at = SceneFinger.PixelOf(target.transform.position);
            SceneFinger.Down(at);
            SceneFinger.Up(at);
        }

        // The next customer into the gate, shown and let out to its spot; answers it.
        public GastrovellClientBehaviour Arrive()
        {
            int before = floor.customers.Count;
            floor.SpawnTick();
            floor.CancelInvoke(GameNamesFloorCore.Messages.SpawnTick);
            if (floor.customers.Count == before)
                return null;
            GastrovellClientBehaviour arriving = gate.customer;
            Run(1.05F);
            gate.OpenGate();
            Run(0.55F);
            Tap(gate.gameObject);
            Run(1.05F);
            gate.SetReady();
            return arriving;
        }

        // A waiting customer tapped and walked to its chair; answers the seated form.
        public GastrovellClientBehaviour Seat(GastrovellClientBehaviour waiting)
        {
            int id = waiting.CustomerId;
            Tap(waiting.gameObject);
            Run(1.1F);
            foreach (GastrovellClientBehaviour each in Customers())
                if (each.CustomerId == id)
                    return each;
            return null;
        }

        public static void Clear()
        {
            InputDispatcher.platformOverride = -1;
            FloorToy.anyHeld = false;
            FloorIntro.introDone = false;
            FloorKit.Clear();
        }
    }
}
