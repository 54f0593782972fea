using HalvoEngine;

// An area that places pieces given to it at random points inside its drop area.
public class PieceDropArea : MonoBehaviour
{
    public ChocolateDropItem[] pieces;
    public Transform area;

    public void Start()
    {
        pieces = (ChocolateDropItem[])Object.FindObjectsOfType(typeof(ChocolateDropItem));
        area = transform.FindChild(GameNamesFoundations.Children.DropArea);
    }

    public Vector3 RandomPointInside()
    {
        Bounds bounds = area.collider.bounds;
        return transform.TransformPoint(Random.insideUnitSphere * bounds.extents.magnitude);
    }

    public void TakeItem(GameObject item)
    {
        Vector3 p = RandomPointInside();
        item.transform.position = new Vector3(p.x, p.y, area.position.z);
        item.transform.parent = transform;
    }
}
