using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The game loop's round trip from a saved floor: the seated customer tapped, its mini-game's scene
    // arrives through the loader; the mini-game's end patched into the save as a mini-game does it, back
    // through the loader to the floor, which shows the customer gone and a dirty plate on its chair.
    public sealed class FloorServeDrive : FloorDrive
    {
        const int Seed = 20267;
        const int FloorFrames = 200;
        const int TransitionFrames = 400;
        const int ServedId = 0;
        const int ServedChair = 2;
        const Game ServedGame = Game.MiniPizza;

        FloorController m_Floor;

        GastrovellClientBehaviour Customer(int id)
        {
            foreach (GameObject entry in m_Floor.customers)
            {
                GastrovellClientBehaviour customer = entry != null ? entry.GetComponent<GastrovellClientBehaviour>() : null;
                if (customer != null && customer.CustomerId == id)
                    return customer;
            }
            return null;
        }

        DirtyPlateBehaviour Plate(int chair)
        {
            foreach (Object each in Object.FindObjectsOfType(typeof(DirtyPlateBehaviour)))
                if (((DirtyPlateBehaviour)each).chairId == chair)
                    return (DirtyPlateBehaviour)each;
            return null;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            // A floor of one waiting and one seated customer, as a snapshot leaves it.
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Cat, gameType = Game.MiniKitchen, id = 1, spot = 1, chair = -1 },
                new GameSaveFile.SavedCustomer { listIndex = 1, animal = Animal.Bear, gameType = ServedGame, id = ServedId, spot = 2,
                                                 chair = ServedChair },
            };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);

            Step("the floor is up", FloorFrames, () => Arrived(GameNames.Scenes.Floor) &&
                                                        Object.FindObjectOfType(typeof(FloorController)) != null, () =>
            {
                m_Floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Equal(2, m_Floor.customers.Count, "the customers from the save");
                DirtyPlateBehaviour plate = Plate(ServedChair);
                Count(plate != null && !plate.IsDirty(), "the served chair's plate is clean before");
            });
            PassTheTitle();
            Vector3 at = Vector3.zero;
            After("the seated customer is tapped", 1, () =>
            {
                GastrovellClientBehaviour seated = Customer(ServedId);
                Count(seated != null && seated.ChairId == ServedChair, "the customer sits on its chair");
                Transform body = seated.transform.FindChild(GameNames.Children.Body);
                at = Camera.main.WorldToScreenPoint((body != null ? body : seated.transform).position);
                Press(at);
            });
            After("the tap is lifted", 1, () => Release(at));
            Step("its mini-game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()), () =>
            {
                SavedGameState served = SavedGameState.Instance;
                Count(served.CustomerId == ServedId && served.ChairId == ServedChair && served.GameType == ServedGame &&
                      served.AnimalType == Animal.Bear, "the record holds the served customer");
                // The mini-game's end: the save patched, then back to the floor through the loader.
                GameSaveFile.Create().SaveProgress(true);
                SceneLoader.NextScene = GameNames.Scenes.Floor;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            Step("the floor is back", TransitionFrames, () => Arrived(GameNames.Scenes.Floor) &&
                                                               Object.FindObjectOfType(typeof(FloorController)) != null, null);
            After("the served customer has gone", 2, () =>
            {
                m_Floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Count(Customer(ServedId) == null, "the served customer is not on the floor");
                Count(Customer(1) != null && Customer(1).SpotId == 1, "the waiting customer still waits");
                DirtyPlateBehaviour plate = Plate(ServedChair);
                Count(plate != null && plate.IsDirty(), "a dirty plate on its chair");
                foreach (ChairBehaviour each in m_Floor.chairs)
                    if (each.id == ServedChair)
                        Count(!each.IsOccupied(), "its chair is free");
            });
        }
    }
}
