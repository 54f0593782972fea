using System.Collections.Generic;
using System.Xml;
using HalvoEngine;

namespace HalvoDrives
{
    // The save a mini-game drive starts from and checks at its end: one customer seated at a chair, served
    // in the drive's game; the game's end must take the customer off the floor and put a plate on its chair.
    public static class MiniGameDriveSave
    {
        public static void Write(int gameType, int customer, int chair)
        {
            var seated = new List<GameSaveFile.SavedCustomer>();
            seated.Add(new GameSaveFile.SavedCustomer { listIndex = 0, animal = (MiniGameAnimalType)2,
                                                        gameType = (GastrovellClientBehaviour.GameType)gameType,
                                                        id = customer, spot = -1, chair = chair });
            GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(seated, 0, new List<int>()));
            SavedGameState state = SavedGameState.Instance;
            state.GameType = (GastrovellClientBehaviour.GameType)gameType;
            state.AnimalType = (MiniGameAnimalType)2;
            state.CustomerId = customer;
            state.ChairId = chair;
        }

        // Whether the saved file holds the customer among the seated, and a plate on the chair.
        public static void Read(int customer, int chair, out bool seated, out bool plate)
        {
            var document = new XmlDocument();
            document.Load(GameSaveFile.FilePath);
            seated = false;
            plate = false;
            foreach (XmlElement element in document.GetElementsByTagName(GameNames.SaveFile.Customer))
                if (element.GetAttribute(GameNames.SaveFile.CustomerId) == customer.ToString())
                    seated = true;
            foreach (XmlElement element in document.GetElementsByTagName(GameNamesFoundations.SaveFile.Plate))
                if (element.GetAttribute(GameNamesFoundations.SaveFile.PlateId) == chair.ToString())
                    plate = true;
        }
    }
}
