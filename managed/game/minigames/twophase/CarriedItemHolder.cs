using HalvoEngine;

// Where the carried items rest: an item taken back lands at a random point of the area child's reach.
public class CarriedItemHolder : MonoBehaviour
{
    public Transform area;

    public void Start()
    {
        area = transform.FindChild(GameNamesTwoPhase.Children.HolderArea);
    }

    public Vector3 RandomPointInside()
    {
        float e = area.collider.bounds.extents.magnitude;
        return transform.TransformPoint(Random.insideUnitSphere * e);
    }

    public void TakeItem(GameObject g)
    {
        Vector3 p = RandomPointInside();
        g.transform.position = new Vector3(p.x, p.y, area.position.z);
        g.transform.parent = transform;
    }
}
