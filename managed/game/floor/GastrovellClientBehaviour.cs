using System.Collections.Generic;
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
    // A pose's sprites, searched afresh at each reaction into one list every customer shares (the pose runs
    // no script while it walks the list) and emptied after it: nothing more for each customer made.
    static readonly List<SpriteControl> PoseSprites = new List<SpriteControl>();

    public GastrovellClientBehaviour()
    {
        ChairId = -1;
        SpotId = -1;
    }

    public void Start()
    {
        if (decorationPrefab == null)
            return;
        var decoration = (GameObject)Instantiate(decorationPrefab);
        decoration.transform.parent = transform;
    }

    public void SetColliderEnabled(bool value)
    {
        if (collider != null)
            collider.enabled = value;
    }

    // What the gate hides and shows: the customer's own renderer, else its body's.
    public Renderer ShownRenderer()
    {
        if (renderer != null)
            return renderer;
        Transform body = transform.FindChild(GameNames.Children.Body);
        return body != null ? body.renderer : null;
    }

    public void SetShown(bool value)
    {
        Renderer shown = ShownRenderer();
        if (shown != null)
            shown.enabled = value;
    }

    public bool IsShown()
    {
        Renderer shown = ShownRenderer();
        return shown != null && shown.enabled;
    }

    public void OnSeatedReaction()
    {
        PlayOneShot(seatedSound);
        PlayPose();
    }

    public void OnArrivedAtSpot()
    {
        PlayOneShot(arrivalSound);
    }

    // Every sprite under the pose holder plays its first animation.
    public void PlayPose()
    {
        Transform holder = transform.FindChild(GameNamesFloorCore.Children.PoseHolder);
        if (holder == null)
            return;
        holder.GetComponentsInChildren<SpriteControl>(false, PoseSprites);
        for (int i = 0; i < PoseSprites.Count; ++i)
            PoseSprites[i].PlayAnimation(0);
        PoseSprites.Clear();
    }

    void PlayOneShot(AudioClip clip)
    {
        if (clip != null && audio != null)
            audio.PlayOneShot(clip);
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
