using HalvoEngine;

// Follows another object in x and y with damping.
public class PlanarSmoothChaser : MonoBehaviour
{
    public Transform target;
    public Transform ownTransform;
    public float smoothTime;
    public Vector2 chaseVelocity;

    public PlanarSmoothChaser()
    {
        smoothTime = 0.3f;
    }

    public virtual void Main()
    {
    }

    public virtual void LateUpdate()
    {
        Vector3 own = ownTransform.position;
        Vector3 goal = target.position;
        own.x = Mathf.SmoothDamp(own.x, goal.x, ref chaseVelocity.x, smoothTime);
        ownTransform.position = own;
        own = ownTransform.position;
        own.y = Mathf.SmoothDamp(own.y, goal.y, ref chaseVelocity.y, smoothTime);
        ownTransform.position = own;
    }

    public virtual void Start()
    {
        ownTransform = transform;
    }
}
