using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The save a mini-game drive starts from and checks at its end: customers seated at chairs, one of them
    // served in the drive's game; the game's end must take that customer off the floor and put a plate on its
    // chair.
    public static class MiniGameDriveSave
    {
        public static GameSaveFile.SavedCustomer Seated(int listIndex, Animal animal, Game game, int customer, int chair)
        {
            return new GameSaveFile.SavedCustomer { listIndex = listIndex, animal = animal, gameType = game, id = customer,
                                                    spot = -1, chair = chair };
        }

        public static void Write(params GameSaveFile.SavedCustomer[] customers)
        {
            var list = new List<GameSaveFile.SavedCustomer>(customers);
            SaveFileWriter.Write(GameSaveFile.BuildDocument(list, 0, new List<int>()), GameSaveFile.FilePath);
        }

        // What the floor's tap on a seated customer records.
        public static void Record(Game game, Animal animal, int customer, int chair)
        {
            SavedGameState state = SavedGameState.Instance;
            state.GameType = game;
            state.AnimalType = animal;
            state.CustomerId = customer;
            state.ChairId = chair;
        }

        // The tap's record, then its scene change through the loader.
        public static void Serve(Game game, Animal animal, int customer, int chair)
        {
            Record(game, animal, customer, chair);
            SceneLoader.NextScene = game.ToString();
            Application.LoadLevelAdditive(GameNames.Scenes.Loader);
        }

        // The ids of the saved file's seated customers.
        public static List<int> SeatedIds()
        {
            return Values(GameNamesFoundations.SaveFile.SeatedList, GameNames.SaveFile.CustomerId);
        }

        // The ids of the saved file's waiting customers.
        public static List<int> WaitingIds()
        {
            return Values(GameNamesFoundations.SaveFile.WaitingList, GameNames.SaveFile.CustomerId);
        }

        // The chairs the saved file shows a plate on.
        public static List<int> PlateChairs()
        {
            return Values(GameNamesFoundations.SaveFile.PlateList, GameNamesFoundations.SaveFile.PlateId);
        }

        static List<int> Values(string list, string attribute)
        {
            var values = new List<int>();
            if (!GameSaveFile.Create().Exists())
                return values;
            var document = new XmlDocument();
            document.Load(GameSaveFile.FilePath);
            XmlNode entries = document.DocumentElement.SelectSingleNode(list);
            if (entries == null)
                return values;
            foreach (XmlNode each in entries.ChildNodes)
            {
                var element = each as XmlElement;
                int value;
                if (element != null && int.TryParse(element.GetAttribute(attribute), out value))
                    values.Add(value);
            }
            return values;
        }
    }
}
