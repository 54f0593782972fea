using HalvoEngine;

// The bowl of pieces a character hands over; released over the station it is emptied into it. Its
// drag container drags it.
public class PourVessel : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickupSound = SoundBehavior.SoundEnum.Sound4;

    public TwoClipAnimator holder;
    public TimedItemController station;
    public SoundBehavior soundPlayer;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        Transform parent = transform.parent;
        holder = parent != null ? parent.GetComponent<TwoClipAnimator>() : null;
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
    }

    public void OnPressBegan()
    {
        soundPlayer.PlayOneShot(PickupSound);
        TakeFromHolder();
    }

    public void TakeFromHolder()
    {
        if (holder == null || transform.parent != holder.transform)
            return;
        transform.parent = holder.transform.parent;
        holder.PlaySecondClip();
    }

    public void Update()
    {
        if (Input.GetMouseButtonUp(0) && station.IsInsideDropArea(transform.position))
        {
            PourIn();
            Object.Destroy(gameObject);
        }
    }

    public void PourIn()
    {
        station.contentsIn = true;
        foreach (IngredientPiece piece in GetComponentsInChildren<IngredientPiece>())
        {
            piece.SetPhysics(true);
            station.AcceptPiece(piece.gameObject);
        }
    }
}
