using HalvoEngine;
using Random = HalvoEngine.Random;

// The pot everything goes into: it says whether a point is over it, takes pieces at random points inside
// and plays its cooking loop.
public class CookingPot : MonoBehaviour
{
    public AudioClip loopClip;
    public Transform area;
    public Transform pourPoint;

    public void Start()
    {
        audio.clip = loopClip;
        area = transform.FindChild(GameNamesKitchen.Children.PotArea);
        pourPoint = transform.FindChild(GameNamesKitchen.Children.PourPoint);
    }

    public Vector3 PourPoint()
    {
        return pourPoint.position;
    }

    public bool ContainsPoint(Vector3 p)
    {
        Collider c = GetComponentInChildren<Collider>();
        return c.bounds.Contains(new Vector3(p.x, p.y, c.transform.position.z));
    }

    public Vector3 RandomPointInside()
    {
        Collider c = GetComponentInChildren<Collider>();
        Vector3 r = Random.insideUnitSphere * c.bounds.extents.magnitude / 3.0f;
        return c.transform.TransformPoint(r);
    }

    public void AddPiece(GameObject g)
    {
        Vector3 r = RandomPointInside();
        g.transform.position = new Vector3(r.x, r.y, area.position.z);
        g.transform.parent = transform;
    }

    public void StartLoop()
    {
        audio.loop = true;
        audio.Play();
    }

    public void StopLoop()
    {
        audio.Stop();
    }
}
