using HalvoEngine;

// Where the spreading tool may leave blobs: the world bounds of the object's collider.
public class SpreadArea : MonoBehaviour
{
    // The caller sets the point's z to the area's own.
    public bool Contains(Vector3 p)
    {
        return GetComponent<Collider>().bounds.Contains(p);
    }
}
