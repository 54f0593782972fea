using HalvoEngine;

// Switches its object's own colliders off while a big cookie slides in and on again when it stops.
public class ColliderSwitch : MonoBehaviour
{
    public Collider[] colliders;

    public void Awake()
    {
        colliders = gameObject.GetComponents<Collider>();
    }

    public void EnableColliders()
    {
        SetColliders(true);
    }

    public void DisableColliders()
    {
        SetColliders(false);
    }

    public void SetColliders(bool on)
    {
        foreach (Collider each in colliders)
            each.enabled = on;
    }
}
