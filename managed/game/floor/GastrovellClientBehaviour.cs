using HalvoEngine;

// A customer of the floor: its animal, its mini-game, its id and where it waits or sits. Arriving is
// SpotId < 0, waiting ChairId < 0 with SpotId >= 0, seated ChairId >= 0.
public class GastrovellClientBehaviour : MonoBehaviour
{
    // A customer's mini-game kind; each member's name is its mini-game scene's name.
    public enum GameType
    {
        MiniPizza,
        MiniPaintCut,
        MiniKitchen,
        MiniChocolate,
        MiniCooking,
        MiniDecorate,
        MiniSteps,
        MiniStations,
        MiniStirServe,
        MiniCookieBox,
        MiniPlacement,
        MiniFalling,
        MiniLeverSpread,
        MiniDeliverStir,
        MiniTwoPhase,
    }

    public GameObject decorationPrefab;
    public AudioClip seatedSound;
    public AudioClip arrivalSound;
    public MiniGameAnimalType AnimalType;
    // Named apart from its type: C# keeps no field beside a nested type of the same name.
    public GameType gameType;
    public int CustomerId;
    public int ChairId;
    public int SpotId;

    public GastrovellClientBehaviour()
    {
        ChairId = -1;
        SpotId = -1;
    }

    // From the customer's origin to its feet: placing its feet on P puts it at P minus this.
    public Vector3 GetAnchorOffset()
    {
        Transform anchor = transform.FindChild(GameNamesFoundations.Children.Anchor);
        return anchor != null ? anchor.localPosition : Vector3.zero;
    }

    // The seat rule's offset: the seat-anchor child's local position.
    public Vector3 GetSeatAnchorOffset()
    {
        Transform anchor = transform.FindChild(GameNamesFoundations.Children.SeatAnchor);
        return anchor != null ? anchor.localPosition : Vector3.zero;
    }
}
