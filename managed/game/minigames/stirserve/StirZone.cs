using HalvoEngine;

// The area over the pot that takes the stirring tool: its collider's bounds, whatever the point's z.
public class StirZone : MonoBehaviour
{
    public void Start()
    {
    }

    public void Update()
    {
    }

    public bool Contains(Vector3 p)
    {
        Collider c = GetComponent<Collider>();
        return c.bounds.Contains(new Vector3(p.x, p.y, c.gameObject.transform.position.z));
    }
}
