using HalvoEngine;

// Pushes a rigid ball by tilting the device and rolls its picture to match the distance travelled.
public class TiltRoller : MonoBehaviour
{
    public Vector3 push;
    public float speed;
    public float circumference;
    public Vector3 previousPosition;

    public TiltRoller()
    {
        push = Vector3.zero;
    }

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        Vector3 now = transform.position;
        Vector3 travelled = now - previousPosition;
        // A collider without width cannot roll.
        if (circumference > 0.0f)
        {
            float turn = (float)(360.0 / circumference);
            transform.Rotate(new Vector3(travelled.z * turn, 0.0f, -travelled.x * turn), TransformSpace.World);
        }
        previousPosition = now;
    }

    public virtual void FixedUpdate()
    {
        Vector3 tilt = Input.acceleration;
        push.x = -tilt.y;
        push.z = tilt.x;
        rigidbody.AddForce(push * (float)((double)speed * Time.deltaTime));
    }

    public virtual void Start()
    {
        circumference = (float)(6.2831855 * collider.bounds.extents.x);
        previousPosition = transform.position;
    }
}
