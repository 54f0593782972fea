using HalvoEngine;

// An item a character offers: taken, carried and let go over its own free slot, it settles there with a
// copy of itself; let go anywhere else it stays where it is.
public class SlotItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum FirstSpecialSound = SoundBehavior.SoundEnum.Sound53;
    const SoundBehavior.SoundEnum PageTwoSound = SoundBehavior.SoundEnum.Sound62;
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound61;
    const float ItemLift = 1.0f;
    const float CopyLift = 2.0f;

    public GameObject copyPrefab;
    public SlotGroup slotGroup;
    public SoundBehavior sound;
    public bool dragging;
    public bool detached;
    public bool placed;

    public void Start()
    {
        slotGroup = (SlotGroup)Object.FindObjectOfType(typeof(SlotGroup));
        sound = PlacementHands.FindSound();
        if (PlacementHands.CameFromPageTwo())
            ShowPageTwoLook();
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        detached = HeldItem.Detach(transform, detached);
    }

    public void Update()
    {
        if (!dragging || placed)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void OnPressEnded()
    {
        if (slotGroup == null)
            return;
        int index = slotGroup.FindSlotFor(name, transform.position);
        if (index == -1)
            return;
        Vector3 s = slotGroup.ClaimSlot(index);
        transform.position = new Vector3(s.x, s.y, s.z - ItemLift);
        // A rotation of no length is taken as none: the item ends unturned against its parent.
        transform.localRotation = new Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
        placed = true;
        if (copyPrefab != null)
            Object.Instantiate(copyPrefab, new Vector3(s.x, s.y, s.z - CopyLift), copyPrefab.transform.rotation);
        PlayPlacedSound();
    }

    void PlayPlacedSound()
    {
        if (sound == null)
            return;
        if (name == GameNamesPlacement.FirstSpecialItem)
            sound.Play(FirstSpecialSound);
        else if (name == GameNamesPlacement.SecondSpecialItem)
            sound.Play(PlacementHands.CameFromPageTwo() ? PageTwoSound : PlacedSound);
        else
            sound.Play(PlacedSound);
    }

    public void FollowPointer()
    {
        PlacementHands.Follow(transform, PlacementHands.Pointer());
    }

    public void ShowPageTwoLook()
    {
        SpriteControl look = GetComponent<SpriteControl>();
        if (look != null)
            look.PlayAnimationAt(0, 0);
    }

    public bool IsPlaced()
    {
        return placed;
    }
}
