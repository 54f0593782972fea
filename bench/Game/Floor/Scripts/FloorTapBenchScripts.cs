using System.Collections.Generic;
using System.IO;
using System.Xml;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoBench
{
    // A seated customer's tap on a floor of six customers (three waiting, three seated) and six plates: the
    // snapshot saved, the record filled and the transition started; against XmlDocument.Save of the same
    // snapshot.
    public static class FloorTapLoops
    {
        static FloorController floor;
        static TouchHitEvent hit;
        static XmlDocument snapshot;
        static string plainPath;
        static string safePath;

        static T Make<T>(string name, Transform parent) where T : Component
        {
            var holder = new GameObject(name);
            if (parent != null)
                holder.transform.parent = parent;
            return holder.AddComponent<T>();
        }

        public static int Prepare(string folder)
        {
            Directory.CreateDirectory(folder);
            plainPath = Path.Combine(folder, "plain.xml");
            safePath = Path.Combine(folder, "safe.xml");
            floor = Make<FloorController>("Floor", null);
            floor.scroller = floor.gameObject.AddComponent<ItemDragger>();
            floor.scroller.state = ItemDragger.Idle;
            var chairs = new ChairBehaviour[6];
            for (int i = 0; i < chairs.Length; ++i)
            {
                chairs[i] = Make<ChairBehaviour>("Chair" + (i + 1), floor.transform);
                chairs[i].id = i + 1;
                chairs[i].page = i / 4;
            }
            var spots = new WaitingSpot[4];
            for (int i = 0; i < spots.Length; ++i)
            {
                spots[i] = Make<WaitingSpot>("Spot" + (i + 1), floor.transform);
                spots[i].id = i + 1;
            }
            floor.chairs = chairs;
            floor.spots = spots;
            var plates = Make<DirtyPlateSet>("Plates", floor.transform);
            for (int i = 0; i < 6; ++i)
            {
                DirtyPlateBehaviour plate = Make<DirtyPlateBehaviour>("Plate" + (i + 1), plates.transform);
                plate.chairId = i + 1;
                plates.plates.Add(plate);
                plate.SetDirty(i >= 3);
            }
            GastrovellClientBehaviour seated = null;
            for (int i = 0; i < 6; ++i)
            {
                GastrovellClientBehaviour customer = Make<GastrovellClientBehaviour>("Customer" + i, floor.transform);
                customer.gameObject.AddComponent<InputDispatcher>();
                customer.AnimalType = (Animal)i;
                customer.gameType = (Game)(i < 5 ? i : 6);
                customer.CustomerId = i;
                customer.SpotId = i < 3 ? i + 1 : 1;
                customer.ChairId = i < 3 ? -1 : i - 2;
                floor.customers.Add(customer.gameObject);
                seated = customer;
            }
            hit = new TouchHitEvent { dispatcher = seated.GetComponent<InputDispatcher>() };
            var plateIds = new List<int>();
            foreach (DirtyPlateBehaviour plate in plates.ShownPlates())
                plateIds.Add(plate.chairId);
            snapshot = GameSaveFile.BuildDocument(GameSaveFile.SavedCustomer.ListOf(floor.customers), 0, plateIds);
            // One tap, checked: it saved the six and chose the seated customer's game.
            Tap(1);
            var saved = new XmlDocument();
            saved.Load(GameSaveFile.FilePath);
            int written = saved.DocumentElement.ChildNodes[1].ChildNodes.Count + saved.DocumentElement.ChildNodes[2].ChildNodes.Count;
            return floor.busy && SceneLoader.NextScene == seated.gameType.ToString() ? written : -written;
        }

        public static void Tap(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                floor.busy = false;
                floor.OnPressBegan(hit);
            }
        }

        // The tap's own durable write of the same snapshot: flushed to the disk, the old file kept as backup.
        public static void SafeWrite(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                SaveFileWriter.Write(snapshot, safePath);
        }

        // 1 when the tap's save and the durable write each left the baseline's bytes, 0 when either did not,
        // 2 when an arm did not run.
        public static int SameFiles()
        {
            int tap = FileBytes.Same(GameSaveFile.FilePath, plainPath);
            int safe = FileBytes.Same(safePath, plainPath);
            return tap == 0 || safe == 0 ? 0 : System.Math.Max(tap, safe);
        }

        public static void XmlSave(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                snapshot.Save(plainPath);
        }
    }
}
