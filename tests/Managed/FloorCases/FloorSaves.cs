using System.IO;
using System.Xml;
using HalvoEngine;
using Game = GastrovellClientBehaviour.GameType;
using Animal = MiniGameAnimalType;

namespace HalvoCases.Floor
{
    // The saved game on a fixture floor: snapshots, rebuilding, a mini-game's patch and the page.
    public static class FloorSaves
    {
        const string Five = "Header,Waiting,Seated,View,Plates";

        [Case]
        static void ASnapshotWritesFiveChildrenInOrder()
        {
            FloorKit.Clear();
            SaveFixture fixture = SaveFixture.Make();
            fixture.AddCustomer(Animal.Bear, Game.MiniPizza, 7, 0, -1);      // waiting at spot 0
            fixture.AddCustomer(Animal.Cat, Game.MiniFalling, 8, 2, -1);     // waiting at spot 2
            fixture.AddCustomer(Animal.Fox, Game.MiniSteps, 9, 1, 1);        // seated on chair 1
            fixture.AddCustomer(Animal.Pig, Game.MiniKitchen, 10, -1, -1);   // still walking in
            fixture.AddCustomer(Animal.Dog, Game.MiniTwoPhase, 11, -1, 0);   // seated on chair 0
            fixture.plates.ShowPlate(3);
            fixture.scroller.page = 2;
            GameSaveFile.Create().SaveFloorState();
            Check.That(GameSaveFile.Create().Exists(), "the file exists");
            Check.That(!File.Exists(SaveFileWriter.TemporaryPath(FloorKit.SavePath)), "no temporary file left");
            XmlElement root = SaveFixture.SavedRoot();
            Check.Equal(GameNames.SaveFile.Root, root.Name, "the root");
            Check.Equal(Five, SaveFixture.Names(root), "five children in order");
            Check.Equal("format=1", SaveFixture.Attributes(root.ChildNodes[0]), "the header's tag");
            Check.Equal("Customer0,Customer1", SaveFixture.Names(root.ChildNodes[1]), "waiting, named by list position");
            Check.Equal("animal=Bear gameType=MiniPizza id=7 spot=0 chair=-1", SaveFixture.Attributes(root.ChildNodes[1].ChildNodes[0]),
                        "spot 0 is written, five attributes in order");
            Check.Equal("Customer2,Customer4", SaveFixture.Names(root.ChildNodes[2]), "seated; the arriving one left out");
            Check.Equal("animal=Dog gameType=MiniTwoPhase id=11 spot=-1 chair=0", SaveFixture.Attributes(root.ChildNodes[2].ChildNodes[1]),
                        "chair 0 is seated");
            Check.Equal("page=2", SaveFixture.Attributes(root.ChildNodes[3]), "the page");
            Check.Equal("Plate", SaveFixture.Names(root.ChildNodes[4]), "one plate");
            Check.Equal("id=3", SaveFixture.Attributes(root.ChildNodes[4].ChildNodes[0]), "its id");
            FloorKit.Clear();
        }

        [Case]
        static void AnEmptyFloorWritesEmptyLists()
        {
            FloorKit.Clear();
            SaveFixture.Make();
            GameSaveFile.Create().SaveFloorState();
            XmlElement root = SaveFixture.SavedRoot();
            Check.Equal(Five, SaveFixture.Names(root), "five children");
            for (int i = 1; i <= 4; i += i == 2 ? 2 : 1)
                Check.Equal(0, root.ChildNodes[i].ChildNodes.Count, root.ChildNodes[i].Name + " empty");
            Check.Equal("page=0", SaveFixture.Attributes(root.ChildNodes[3]), "page 0");
            // The second snapshot keeps the first as the backup.
            GameSaveFile.Create().SaveFloorState();
            Check.That(File.Exists(SaveFileWriter.BackupPath(FloorKit.SavePath)), "the previous file kept as backup");
            FloorKit.Clear();
        }

        [Case]
        static void LoadingRebuildsCustomersPlatesAndPage()
        {
            FloorKit.Clear();
            SaveFixture.WriteSave(SaveFixture.Document(
                SaveFixture.CustomerText(0, "Bear", "MiniPizza", 7, 0, -1) + SaveFixture.CustomerText(1, "Lion", "MiniSteps", 8, 9, -1),
                SaveFixture.CustomerText(2, "Fox", "MiniCooking", 9, 1, 1) + SaveFixture.CustomerText(3, "Cat", "MiniFalling", 12, 2, 9),
                1, "<Plate id=\"2\" /><Plate id=\"0\" />"));
            SaveFixture fixture = SaveFixture.Make();
            // Whatever stood in the list goes first.
            GastrovellClientBehaviour old = fixture.AddCustomer(Animal.Pig, Game.MiniKitchen, 99, 1, -1);
            GameSaveFile.Create().LoadFloorState();
            Stepper.Step(1);
            Check.That(old == null, "the earlier customer destroyed");
            Check.Equal(4, fixture.floor.customers.Count, "waiting then seated");
            var made = fixture.floor.customers.ConvertAll(o => o.GetComponent<GastrovellClientBehaviour>());
            Check.Equal("7,8,9,12", string.Join(",", made.ConvertAll(c => c.CustomerId.ToString()).ToArray()), "in the file's order");
            GastrovellClientBehaviour bear = made[0];
            Check.That(bear.AnimalType == Animal.Bear && bear.gameType == Game.MiniPizza && bear.SpotId == 0 && bear.ChairId == -1, "the bear's record");
            Check.Equal(fixture.spots[0].transform.position - SaveFixture.AnchorOffset, bear.transform.position, "feet on spot 0");
            Check.That(fixture.spots[0].occupied && !fixture.spots[1].occupied, "spot 0 occupied");
            Check.That(bear.transform.parent == fixture.floor.transform.root, "under the floor root");
            // Spot 9 matches nothing: created, standing where it was instantiated.
            Check.Equal(SaveFixture.PrefabAt, made[1].transform.position, "an unmatched spot leaves it in place");
            GastrovellClientBehaviour fox = made[2];
            Check.That(fox.ChairId == 1 && fox.SpotId == 1 && fox.gameType == Game.MiniCooking, "the fox's record");
            Vector3 seat = fixture.chairs[1].SeatPoint();
            Vector3 expected = seat - SaveFixture.SeatAnchorOffset;
            Check.Equal(new Vector3(expected.x, expected.y, seat.z), fox.transform.position, "the seat rule");
            Check.That(fox.transform.parent == fixture.chairs[1].transform && fixture.chairs[1].IsOccupied(), "on chair 1");
            Check.That(made[3].transform.parent == fixture.floor.transform.root && made[3].transform.position == SaveFixture.PrefabAt,
                       "an unmatched chair: standing under the floor root");
            Check.Equal("0,2", string.Join(",", fixture.plates.ShownPlates().ConvertAll(p => p.chairId.ToString()).ToArray()), "the plates");
            Check.Equal(1, fixture.scroller.CurrentPage(), "the page");
            foreach (GastrovellClientBehaviour customer in made)
                Check.That(InputDispatcher.GetSubscribers(customer.GetComponent<InputDispatcher>()).Contains(fixture.floor.gameObject),
                           customer.CustomerId + ": presses reach the floor");
            // Written back, the waiting customer at spot 0 stays: it was lost before.
            GameSaveFile.Create().SaveFloorState();
            Check.Equal("Customer0,Customer1", SaveFixture.Names(SaveFixture.SavedRoot().ChildNodes[1]), "both waiting customers kept");
            FloorKit.Clear();
        }

        [Case]
        static void WithoutAFileTheFloorIsEmpty()
        {
            FloorKit.Clear();
            SaveFixture fixture = SaveFixture.Make();
            fixture.AddCustomer(Animal.Pig, Game.MiniKitchen, 99, 1, -1);
            GameSaveFile save = GameSaveFile.Create();
            save.LoadFloorState();
            Check.Equal(0, fixture.floor.customers.Count, "the list cleared without a file");
            Check.Equal(0, save.ReadStoredNumber(), "page 0");
            save.SaveProgress(true);
            Check.That(!save.Exists(), "SaveProgress makes no file");
            FloorKit.Clear();
        }

        [Case]
        static void AMiniGamesEndPatchesTheFile()
        {
            var rows = new[]
            {
                new { served = 9, chair = 1, remove = true, seated = "Customer3", plates = "3,1" },
                new { served = 9, chair = 3, remove = true, seated = "Customer3", plates = "3" },
                new { served = 42, chair = 2, remove = true, seated = "Customer2,Customer3", plates = "3,2" },
                new { served = 9, chair = 1, remove = false, seated = "Customer2,Customer3", plates = "3,1" },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                SaveFixture.WriteSave(SaveFixture.Document("",
                    SaveFixture.CustomerText(2, "Fox", "MiniCooking", 9, 1, 1) + SaveFixture.CustomerText(3, "Cat", "MiniFalling", 12, 2, 2),
                    2, "<Plate id=\"3\" />"));
                SavedGameState.Instance.CustomerId = row.served;
                SavedGameState.Instance.ChairId = row.chair;
                // In a mini-game scene: no floor.
                GameSaveFile.Create().SaveProgress(row.remove);
                string name = "served " + row.served + " on " + row.chair + (row.remove ? "" : " kept");
                XmlElement root = SaveFixture.SavedRoot();
                Check.Equal(row.seated, SaveFixture.Names(root.ChildNodes[2]), name + ": seated");
                var ids = new System.Collections.Generic.List<string>();
                foreach (XmlElement plate in root.ChildNodes[4].ChildNodes)
                    ids.Add(plate.GetAttribute("id"));
                Check.Equal(row.plates, string.Join(",", ids.ToArray()), name + ": plates, never doubled");
                Check.Equal(2, GameSaveFile.Create().ReadStoredNumber(), name + ": the page");
            }
            FloorKit.Clear();
        }

        [Case]
        static void TheServedRecordCopiesItsCustomer()
        {
            FloorKit.Clear();
            SaveFixture fixture = SaveFixture.Make();
            GastrovellClientBehaviour customer = fixture.AddCustomer(Animal.Panda, Game.MiniCookieBox, 31, 2, 3);
            SavedGameState state = SavedGameState.Instance;
            Check.That(ReferenceEquals(state, SavedGameState.Instance), "one record");
            state.SetFromCustomer(customer);
            Check.That(state.AnimalType == Animal.Panda && state.GameType == Game.MiniCookieBox && state.CustomerId == 31 && state.ChairId == 3,
                       "animal, game type, id and chair copied");
            Check.Equal(0, state.Reserved, "reserved");
            FloorKit.Clear();
        }
    }
}
