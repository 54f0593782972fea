using HalvoEngine;

// The bowl the container pours into: it tells whether a point lies over it and takes the pieces at random
// points inside.
public class DropBowl : MonoBehaviour
{
    public const float SpreadDivisor = 3.0f;
    public const float SpreadLift = 2.5f;

    public Transform area;

    public void Start()
    {
        area = transform.FindChild(GameNamesStations.Children.BowlArea);
    }

    public void Update()
    {
    }

    // Only x and y decide: the container is carried in front of the bowl.
    public bool ContainsPoint(Vector3 p)
    {
        Debug.Log(GameNamesStations.Logs.BowlPoint + p);
        Bounds b = collider.bounds;
        Vector3 q = new Vector3(p.x, p.y, b.center.z);
        Debug.Log(GameNamesStations.Logs.BowlFlat + q);
        return b.Contains(q);
    }

    public void AddPiece(GameObject piece)
    {
        Vector3 v = RandomPointInside();
        float z = area != null ? area.position.z : transform.position.z;
        piece.transform.position = new Vector3(v.x, v.y, z);
        piece.transform.parent = transform;
    }

    public Vector3 RandomPointInside()
    {
        Bounds b = collider.bounds;
        Vector3 r = Random.insideUnitSphere * b.extents.magnitude / SpreadDivisor;
        r.y = r.y + SpreadLift;
        return transform.TransformPoint(r);
    }
}
