using System.Collections.Generic;

// The customer being served, carried from the floor into its mini-game and back; one per process.
public class SavedGameState
{
    static SavedGameState instance;

    int reserved;
    GastrovellClientBehaviour.GameType gameType;
    MiniGameAnimalType animalType;
    int customerId;
    int chairId;
    int miniGameResult;
    List<int> boxContents;

    public static SavedGameState Instance
    {
        get
        {
            if (instance == null)
                instance = new SavedGameState();
            return instance;
        }
    }

    SavedGameState()
    {
        reserved = 0;
        // Nobody has been served yet: no chair's plate is the served one.
        chairId = -1;
    }

    public int Reserved { get { return reserved; } set { reserved = value; } }
    public GastrovellClientBehaviour.GameType GameType { get { return gameType; } set { gameType = value; } }
    public MiniGameAnimalType AnimalType { get { return animalType; } set { animalType = value; } }
    public int CustomerId { get { return customerId; } set { customerId = value; } }
    public int ChairId { get { return chairId; } set { chairId = value; } }
    public int MiniGameResult { get { return miniGameResult; } set { miniGameResult = value; } }
    public List<int> BoxContents { get { return boxContents; } set { boxContents = value; } }

    public void SetFromCustomer(GastrovellClientBehaviour customer)
    {
        AnimalType = customer.AnimalType;
        GameType = customer.gameType;
        CustomerId = customer.CustomerId;
        ChairId = customer.ChairId;
    }
}
