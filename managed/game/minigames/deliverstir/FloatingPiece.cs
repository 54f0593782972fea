using HalvoEngine;

// A piece floating in the pot at a random speed once started; leaving the confining area it goes back to its
// parent's origin and rests until started again.
public class FloatingPiece : MonoBehaviour
{
    public const float StepScale = 0.007f;
    public const float StartScale = 4.0f;

    public float speedX;
    public float speedY;
    public Bounds bounds;
    public bool active;

    public void Start()
    {
        bounds = GameObject.Find(GameNamesDeliverStir.Objects.PieceArea).renderer.bounds;
        // A whole number taken as radians: any orientation will do.
        transform.RotateAroundLocal(new Vector3(0.0f, 0.0f, 1.0f), Random.Range(1, 359));
        active = false;
        speedX = RandomSpeed();
        speedY = RandomSpeed();
    }

    public void Update()
    {
        if (active)
            MoveStep();
    }

    public void MoveStep()
    {
        Vector3 p = transform.position;
        Vector3 local = transform.localPosition;
        if (Inside(bounds, p))
        {
            transform.localPosition = new Vector3(local.x + speedX * StepScale, local.y + speedY * StepScale, local.z);
        }
        else
        {
            speedX = RandomSpeed();
            speedY = RandomSpeed();
            transform.localPosition = new Vector3(0.0f, 0.0f, local.z);
            active = false;
        }
    }

    public void Activate()
    {
        Vector3 local = transform.localPosition;
        transform.localPosition = new Vector3(local.x + speedX * StartScale, local.y + speedY * StartScale, local.z);
        active = true;
    }

    // Between 0.11 and 0.8, negative six times in ten.
    public float RandomSpeed()
    {
        float s = Random.Range(0.11f, 0.8f);
        if (Random.Range(0, 10) > 5)
            return s;
        return -s;
    }

    // Strictly inside the area's x and y ranges; z is not looked at.
    public static bool Inside(Bounds area, Vector3 p)
    {
        Vector3 min = area.min;
        Vector3 max = area.max;
        return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y;
    }

    public bool Active
    {
        get { return active; }
        set { active = value; }
    }
}
