using HalvoEngine;

// The utensil a character holds, dragged onto the station's utensil slot; once placed it no longer reacts.
public class PlaceableUtensil : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickupSound = SoundBehavior.SoundEnum.Sound0;
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound29;
    public static readonly Vector3 PlacedTurn = new Vector3(0.0f, 0.0f, 90.0f);

    public SoundBehavior soundPlayer;
    public TimedItemController station;
    public bool silentPickup;
    public bool dragging;
    public bool placed;
    public Vector3 grabOffset;
    public bool freedFromHolder;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
    }

    public void OnPressBegan()
    {
        dragging = true;
        RememberGrabOffset();
        FreeFromHolder();
        if (!silentPickup)
            soundPlayer.Play(PickupSound);
    }

    public void RememberGrabOffset()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Vector3 p = transform.position;
        grabOffset = p - new Vector3(w.x, w.y, p.z);
    }

    public void FreeFromHolder()
    {
        if (freedFromHolder)
            return;
        foreach (Object found in Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            var character = (CharacterAnimator)found;
            if (character.transform != transform.parent)
                continue;
            freedFromHolder = true;
            transform.parent = character.transform.parent;
            character.ReactAndHoldIdle();
        }
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
        {
            FollowPointer();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
            Drop();
        }
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        own.position = new Vector3(w.x, w.y, own.position.z) + grabOffset;
    }

    public void Drop()
    {
        if (!station.IsInsideDropArea(transform.position))
            return;
        soundPlayer.Play(PlacedSound);
        transform.position = station.GetUtensilSlotPosition();
        transform.Rotate(PlacedTurn);
        collider.enabled = false;
        placed = true;
    }

    public bool IsPlaced()
    {
        return placed;
    }
}
