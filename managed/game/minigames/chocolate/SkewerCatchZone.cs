using HalvoEngine;

// A skewer's catch zone, switched on once the skewer has reached the filling point.
public class SkewerCatchZone : MonoBehaviour
{
    public void Activate()
    {
        collider.enabled = true;
    }

    public void OnTriggerEnter(Collider other)
    {
    }
}
