using HalvoEngine;

// Where the serving items are let go: its area child's bounds take a tip whatever its z, and its snap point
// is where a dropped item settles.
public class DropZone : MonoBehaviour
{
    public Transform snapPoint;
    public Collider area;

    public void Start()
    {
        snapPoint = transform.FindChild(GameNamesStirServe.Children.SnapPoint);
        area = transform.FindChild(GameNamesStirServe.Children.Area).GetComponent<Collider>();
    }

    public void Update()
    {
    }

    public Vector3 SnapPosition()
    {
        return snapPoint.position;
    }

    public bool Contains(Vector3 p)
    {
        return area.bounds.Contains(new Vector3(p.x, p.y, area.gameObject.transform.position.z));
    }
}
