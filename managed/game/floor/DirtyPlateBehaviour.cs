using HalvoEngine;

// One plate place of the floor, on the chair of the same id: dirty once its chair's customer was served,
// cleared by dragging it onto a washing place. Its sprite's first animation shows frame 0 clean, 1 dirty.
public class DirtyPlateBehaviour : MonoBehaviour
{
    // Some plate is held; the camera scroller pauses meanwhile.
    public static bool anyHeld;
    // The held plate is dirty; the washing places light up meanwhile.
    public static bool dirtyHeld;

    const float HeldInFront = 0.1f;

    public GameObject cleanEffect;
    public AudioClip clearSound;
    public DirtyPlateSet plateSet;
    public SpriteControl sprite;
    public int chairId;
    public Vector3 homePosition;
    public bool held;
    // A plate place without a sprite keeps its look here.
    bool dirtyWithoutSprite;

    public void Awake()
    {
        Transform parent = transform.parent;
        plateSet = parent != null ? parent.GetComponent<DirtyPlateSet>() : null;
        sprite = GetComponent<SpriteControl>();
        homePosition = transform.position;
    }

    public void Start()
    {
        if (SavedGameState.Instance.ChairId == chairId)
            SetDirty(true);
    }

    public void Update()
    {
        if (!held)
            return;
        // Any release ends the hold: one off the plate, or a touch the window lost, never reaches it.
        if (!Input.GetMouseButton(0))
        {
            OnPlateReleased();
            return;
        }
        Vector3 p = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(p.x, p.y, homePosition.z - HeldInFront);
    }

    public void OnPressBegan()
    {
        OnPlatePressed();
    }

    public void OnPressEnded()
    {
        OnPlateReleased();
    }

    public void OnPlatePressed()
    {
        anyHeld = true;
        if (IsDirty())
            dirtyHeld = true;
        held = true;
    }

    // A release of a plate not held (its press began elsewhere) changes nothing.
    public void OnPlateReleased()
    {
        if (!held)
            return;
        anyHeld = false;
        dirtyHeld = false;
        held = false;
        TryClear();
        transform.position = homePosition;
    }

    void TryClear()
    {
        if (!IsDirty() || plateSet == null)
            return;
        Vector3 at = transform.position;
        if (!plateSet.TryWashAt(at.x, at.y))
            return;
        if (cleanEffect != null)
            Instantiate(cleanEffect, at + new Vector3(0.0f, 0.0f, -1.0f), transform.rotation);
        SetDirty(false);
        if (clearSound != null && audio != null)
            audio.PlayOneShot(clearSound);
        // The served customer's plate is gone: later floor starts must not bring it back.
        if (SavedGameState.Instance.ChairId == chairId)
            SavedGameState.Instance.ChairId = NoChair;
        var floor = (FloorController)FindObjectOfType(typeof(FloorController));
        GastrovellClientBehaviour seated = floor != null ? floor.FindCustomerOnChair(chairId) : null;
        if (seated != null)
            seated.OnSeatedReaction();
        GameSaveFile.Create().SaveFloorState();
    }

    const int NoChair = -1;

    public void SetDirty(bool value)
    {
        dirtyWithoutSprite = value;
        if (sprite != null)
            sprite.PlayAnimationAt(0, value ? GameNamesFloorCore.Animations.DirtyFrame : GameNamesFloorCore.Animations.CleanFrame);
    }

    public bool IsDirty()
    {
        if (sprite == null)
            return dirtyWithoutSprite;
        FrameAnimation shown = sprite.CurrentAnimation;
        return shown != null && shown.CurrentFrame == GameNamesFloorCore.Animations.DirtyFrame;
    }

    public static bool IsAnyHeld()
    {
        return anyHeld;
    }

    public static bool IsDirtyHeld()
    {
        return dirtyHeld;
    }
}
