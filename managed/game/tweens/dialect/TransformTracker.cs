using HalvoEngine;

// Copies another object's position, and its facing when asked.
public class TransformTracker : MonoBehaviour
{
    public Transform target;
    public Transform ownTransform;
    public bool copyFacing;

    public virtual void Main()
    {
    }

    public virtual void LateUpdate()
    {
        ownTransform.position = target.position;
        if (copyFacing)
            ownTransform.forward = target.forward;
    }

    public virtual void Start()
    {
        ownTransform = transform;
    }
}
