using HalvoEngine;

// The final station's container: the drop area for the two items, the two filling sprites they reveal and
// the count of deliveries the station waits on.
public class DeliveryContainer : MonoBehaviour
{
    public Collider area;
    public SpriteControl firstFilling;
    public SpriteControl secondFilling;
    public int delivered;

    public int Delivered
    {
        get { return delivered; }
        set { delivered = value; }
    }

    public void Start()
    {
        area = GetComponent<Collider>();
        firstFilling = FillingNamed(GameNamesStations.Objects.FirstFilling);
        secondFilling = FillingNamed(GameNamesStations.Objects.SecondFilling);
        delivered = 0;
    }

    static SpriteControl FillingNamed(string name)
    {
        GameObject holder = GameObject.Find(name);
        return holder != null ? holder.GetComponent<SpriteControl>() : null;
    }

    // Only x and y decide: the item is dragged in front of the container.
    public bool ContainsPoint(Vector3 p)
    {
        Bounds b = area.bounds;
        return b.Contains(new Vector3(p.x, p.y, b.center.z));
    }

    public void ShowFirstFilling()
    {
        Show(firstFilling);
    }

    public void ShowSecondFilling()
    {
        Show(secondFilling);
    }

    void Show(SpriteControl filling)
    {
        if (filling != null)
            filling.Hide(false);
        delivered = delivered + 1;
    }
}
