using HalvoEngine;

// A tray of toppings for one big cookie; its toppings can be taken once it has slid in.
public class ToppingTray : MonoBehaviour
{
    public GameObject cookieObject;
    public ToppingItem[] items;
    public int remaining;

    public void Start()
    {
        items = GetComponentsInChildren<ToppingItem>();
        remaining = items.Length;
        SetItemsGrabbable(false);
    }

    public bool IsEmpty()
    {
        return remaining == 0;
    }

    public void ItemPlaced()
    {
        remaining = remaining - 1;
    }

    public ToppingSpot[] GetSpotsOfKind(int kind)
    {
        return cookieObject.GetComponent<BigCookie>().GetSpotsOfKind(kind);
    }

    public void OnArrived()
    {
        SetItemsGrabbable(true);
    }

    public void SetItemsGrabbable(bool grabbable)
    {
        foreach (ToppingItem item in items)
            item.SetGrabbable(grabbable);
    }
}
