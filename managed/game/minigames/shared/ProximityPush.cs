using HalvoEngine;

// Kicks the rigid bodies near its object away. A bumper carries it: whatever strikes the bumper kicks
// the bumper's neighbours.
public class ProximityPush : MonoBehaviour
{
    const float Radius = 1.0f;
    const float Force = 3.0f;

    public void Start()
    {
    }

    public void OnCollisionEnter(Collision collision)
    {
        PushNearbyBodies(collision);
    }

    public void PushNearbyBodies(object unused)
    {
        Vector3 centre = transform.position;
        Collider[] near = Physics.OverlapSphere(centre, Radius);
        for (int i = 0; i < near.Length; ++i)
        {
            Rigidbody body = near[i].attachedRigidbody;
            if (body != null)
                body.AddExplosionForce(Force, centre, Radius, 0.0f, ForceMode.VelocityChange);
        }
    }
}
