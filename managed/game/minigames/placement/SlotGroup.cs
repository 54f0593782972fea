using HalvoEngine;

// Every slot of the scene under one object: shown together, searched by item name and drop point.
public class SlotGroup : MonoBehaviour
{
    const float Reach = 0.5f;

    public ItemSlot[] slots;
    public bool pageTwo;

    public void Awake()
    {
        slots = GetComponentsInChildren<ItemSlot>(true);
        pageTwo = PlacementHands.CameFromPageTwo();
    }

    public void ShowSlots()
    {
        for (int i = 0; i < slots.Length; ++i)
        {
            if (pageTwo)
                slots[i].ShowForPageTwo();
            else
                slots[i].Show();
        }
    }

    public int FindSlotFor(string itemName, Vector3 point)
    {
        string wanted = GameNamesPlacement.SlotPrefix + itemName;
        for (int i = 0; i < slots.Length; ++i)
        {
            ItemSlot slot = slots[i];
            if (slot != null && slot.name == wanted && SlotFits(i, point))
                return i;
        }
        return -1;
    }

    public bool SlotFits(int index, Vector3 point)
    {
        ItemSlot slot = slots[index];
        if (slot.occupied)
            return false;
        Renderer area = slot.renderer;
        if (area == null)
            return false;
        Bounds bounds = area.bounds;
        Vector3 min = bounds.min;
        Vector3 max = bounds.max;
        return min.x - Reach < point.x && point.x < max.x + Reach && min.y - Reach < point.y && point.y < max.y + Reach;
    }

    public Vector3 ClaimSlot(int index)
    {
        ItemSlot slot = slots[index];
        slot.SetOccupied();
        return slot.transform.position;
    }
}
