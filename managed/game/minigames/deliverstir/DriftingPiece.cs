using HalvoEngine;

// A piece drifting along its parent's local y axis once started; its parent is turned to a random angle at
// start and every time the piece leaves the area and goes back to the parent's origin.
public class DriftingPiece : MonoBehaviour
{
    public const float StepScale = 0.03f;
    public const float StartScale = 4.0f;

    public float speedX;
    public float speedY;
    public Bounds bounds;
    public bool active;

    public void Start()
    {
        bounds = GameObject.Find(GameNamesDeliverStir.Objects.PieceArea).renderer.bounds;
        active = false;
        TurnParent();
        speedY = RandomSpeed();
    }

    void TurnParent()
    {
        transform.parent.Rotate(new Vector3(0.0f, 0.0f, 1.0f), Random.Range(1, 359));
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
        if (FloatingPiece.Inside(bounds, p))
        {
            transform.localPosition = new Vector3(local.x, local.y + speedY * StepScale, local.z);
        }
        else
        {
            speedY = RandomSpeed();
            transform.localPosition = new Vector3(0.0f, 0.0f, local.z);
            TurnParent();
            active = false;
        }
    }

    public void Activate()
    {
        Vector3 local = transform.localPosition;
        transform.localPosition = new Vector3(local.x + speedX * StartScale, local.y + speedY * StartScale, local.z);
        active = true;
        GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public float RandomSpeed()
    {
        return -Random.Range(0.6f, 0.8f);
    }

    public bool Active
    {
        get { return active; }
        set { active = value; }
    }
}
