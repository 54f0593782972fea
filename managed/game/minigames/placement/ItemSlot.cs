using HalvoEngine;

// A hidden place for one item, named the slot prefix and the item's name; its renderer's bounds are where
// the item may be dropped.
public class ItemSlot : MonoBehaviour
{
    public bool occupied;

    public void Show()
    {
        SpriteBase look = GetComponent<SpriteBase>();
        if (look != null)
            look.Hide(false);
    }

    // From floor page 2 the marked slots stay hidden and the others show their other look.
    public void ShowForPageTwo()
    {
        if (name.Contains(GameNamesPlacement.PageTwoMarker))
            return;
        SpriteControl look = GetComponent<SpriteControl>();
        if (look == null)
            return;
        look.Hide(false);
        look.PlayAnimationAt(0, 0);
    }

    public bool IsOccupied()
    {
        return occupied;
    }

    public void SetOccupied()
    {
        occupied = true;
    }
}
