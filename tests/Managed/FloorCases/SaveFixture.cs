using System.Collections.Generic;
using System.IO;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // A floor for the saved game: the controller with its scroller, three waiting spots (ids 0 to 2),
    // four chairs (ids 0 to 3) with seat points, four plate places, and customer prefabs per animal.
    public class SaveFixture
    {
        public FloorController floor;
        public ItemDragger scroller;
        public List<WaitingSpot> spots = new List<WaitingSpot>();
        public List<ChairBehaviour> chairs = new List<ChairBehaviour>();
        public DirtyPlateSet plates;

        public static readonly Vector3 AnchorOffset = new Vector3(0F, -1F, 0F);
        public static readonly Vector3 SeatAnchorOffset = new Vector3(0.25F, -0.5F, 0F);
        public static readonly Vector3 PrefabAt = new Vector3(100F, 100F, 3F);
        static bool prefabsMade;

        static GameObject MakePrefab(string name)
        {
            var prefab = new GameObject(name);
            prefab.transform.position = PrefabAt;
            prefab.AddComponent<BoxCollider>();
            prefab.AddComponent<GastrovellClientBehaviour>();
            prefab.AddComponent<InputDispatcher>();
            var anchor = new GameObject(GameNamesFoundations.Children.Anchor);
            anchor.transform.parent = prefab.transform;
            anchor.transform.localPosition = AnchorOffset;
            var seat = new GameObject(GameNamesFoundations.Children.SeatAnchor);
            seat.transform.parent = prefab.transform;
            seat.transform.localPosition = SeatAnchorOffset;
            return prefab;
        }

        // The stored customers, once per process (the resources outlive the cases).
        public static void MakePrefabs()
        {
            if (prefabsMade)
                return;
            prefabsMade = true;
            foreach (string animal in GameNames.Animals.Members)
            {
                FloorCaseHost.AddObjectResource(GameNames.Resources.StandingCustomer(animal), MakePrefab(animal + " standing"));
                FloorCaseHost.AddObjectResource(GameNames.Resources.SeatedCustomer(animal), MakePrefab(animal + " seated"));
            }
        }

        public static SaveFixture Make()
        {
            MakePrefabs();
            FloorKit.MakeCamera();
            var fixture = new SaveFixture();
            GameObject root = FloorKit.Make("Floor");
            fixture.floor = root.AddComponent<FloorController>();
            // The list holder alone: the controller's own start would rebuild the floor before the case does.
            fixture.floor.enabled = false;
            fixture.scroller = root.AddComponent<ItemDragger>();
            for (int i = 0; i < 3; ++i)
            {
                var spot = new GameObject("Spot " + i).AddComponent<WaitingSpot>();
                spot.transform.parent = root.transform;
                spot.transform.position = new Vector3(-3F + 2F * i, -2F, 1F);
                spot.id = i;
                fixture.spots.Add(spot);
            }
            for (int i = 0; i < 4; ++i)
            {
                var chair = new GameObject("Chair " + i).AddComponent<ChairBehaviour>();
                chair.transform.parent = root.transform;
                chair.transform.position = new Vector3(-3F + 2F * i, 2F, 1F);
                chair.id = i;
                var seat = new GameObject(GameNamesFoundations.Children.SeatPoint);
                seat.transform.parent = chair.transform;
                seat.transform.localPosition = new Vector3(0F, 0.5F, -0.5F);
                fixture.chairs.Add(chair);
            }
            var set = new GameObject("Plates");
            set.transform.parent = root.transform;
            set.SetActive(false);
            for (int i = 0; i < 4; ++i)
            {
                var plate = new GameObject("Plate " + i).AddComponent<DirtyPlateBehaviour>();
                plate.transform.parent = set.transform;
                plate.chairId = i;
            }
            fixture.plates = set.AddComponent<DirtyPlateSet>();
            set.SetActive(true);
            Stepper.Step(1);
            return fixture;
        }

        // A customer object in the controller's list, as the floor keeps them.
        public GastrovellClientBehaviour AddCustomer(MiniGameAnimalType animal, GastrovellClientBehaviour.GameType game,
                                                     int id, int spot, int chair)
        {
            GameObject holder = FloorKit.Make("Customer " + id);
            holder.transform.parent = floor.transform;
            var customer = holder.AddComponent<GastrovellClientBehaviour>();
            customer.AnimalType = animal;
            customer.gameType = game;
            customer.CustomerId = id;
            customer.SpotId = spot;
            customer.ChairId = chair;
            floor.customers.Add(holder);
            return customer;
        }

        public static XmlElement SavedRoot()
        {
            var document = new XmlDocument();
            document.Load(FloorKit.SavePath);
            return document.DocumentElement;
        }

        public static void WriteSave(string text)
        {
            File.WriteAllText(FloorKit.SavePath, text);
        }

        // The element children's names, and each element's attributes as name=value in their order.
        public static string Names(XmlNode parent)
        {
            var names = new List<string>();
            foreach (XmlNode node in parent.ChildNodes)
                names.Add(node.Name);
            return string.Join(",", names.ToArray());
        }

        public static string Attributes(XmlNode element)
        {
            var pairs = new List<string>();
            foreach (XmlAttribute attribute in element.Attributes)
                pairs.Add(attribute.Name + "=" + attribute.Value);
            return string.Join(" ", pairs.ToArray());
        }

        public static string Document(string waiting, string seated, int page, string plates)
        {
            return "<Game><Header format=\"1\" /><Waiting>" + waiting + "</Waiting><Seated>" + seated + "</Seated><View page=\""
                   + page + "\" /><Plates>" + plates + "</Plates></Game>";
        }

        public static string CustomerText(int index, string animal, string game, int id, int spot, int chair)
        {
            return "<Customer" + index + " animal=\"" + animal + "\" gameType=\"" + game + "\" id=\"" + id + "\" spot=\"" + spot
                   + "\" chair=\"" + chair + "\" />";
        }
    }
}
