using HalvoEngine;

// A piece for a skewer: dragged by its body towards the pointer, it snaps onto a skewer it passes over and
// slides down the skewer's axis until it rests on the stopper or on a settled piece; released elsewhere it
// goes home.
public class ChocolateDropItem : MonoBehaviour
{
    // Only y stays free on the skewer: position x and z and every rotation frozen.
    const RigidbodyConstraints OnSkewer = (RigidbodyConstraints)122;

    public ChocolateSkewer skewer;
    public ChocolateSkewer[] skewers;
    public bool dragging;
    public bool placed;
    public bool settled;
    public float maxSpeed = 30.0f;
    public float snapDistance = 2.0f;
    public Vector3 homeLocalPosition;
    public Vector3 dragDepthPoint;
    public Vector3 stackDepthPoint;

    public void Start()
    {
        stackDepthPoint = GameObject.Find(GameNamesChocolate.Points.StackDepth).transform.position;
        dragDepthPoint = GameObject.Find(GameNamesChocolate.Points.DragDepth).transform.position;
        skewers = (ChocolateSkewer[])Object.FindObjectsOfType(typeof(ChocolateSkewer));
        rigidbody.isKinematic = true;
        homeLocalPosition = transform.localPosition;
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        if (!placed)
            BeginDrag();
        dragging = true;
    }

    public void BeginDrag()
    {
        rigidbody.isKinematic = false;
        Vector3 at = transform.position;
        transform.position = new Vector3(at.x, at.y, dragDepthPoint.z);
    }

    public void FixedUpdate()
    {
        if (dragging && !placed)
            DragStep();
    }

    public void DragStep()
    {
        Vector3 p = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        p.z = 0.0f;
        Vector3 c = collider.bounds.center;
        c.z = 0.0f;
        Vector3 v = (p - c) * (1.0f / Time.deltaTime);
        float s = v.magnitude;
        v.Normalize();
        rigidbody.velocity = v * Mathf.Min(s, maxSpeed);
    }

    public void Update()
    {
        if (dragging)
        {
            for (int i = 0; i < skewers.Length; ++i)
            {
                ChocolateSkewer s = skewers[i];
                if (s.CanTakePieces() && IsOver(s) && !placed)
                {
                    skewer = s;
                    PlaceOnSkewer(s);
                }
            }
        }
        CheckRelease();
    }

    public bool IsOver(ChocolateSkewer s)
    {
        return Mathf.Abs(s.transform.position.x - transform.position.x) < snapDistance;
    }

    public void CheckRelease()
    {
        if (!Input.GetMouseButtonUp(0))
            return;
        if (!placed && dragging)
            ReturnHome();
        dragging = false;
    }

    public void ReturnHome()
    {
        transform.localPosition = homeLocalPosition;
        rigidbody.isKinematic = true;
    }

    public void PlaceOnSkewer(ChocolateSkewer s)
    {
        audio.Play();
        transform.parent = s.transform;
        rigidbody.constraints = OnSkewer;
        SnapToSkewer(s);
        Fall();
        placed = true;
        dragging = false;
    }

    public void SnapToSkewer(ChocolateSkewer s)
    {
        Vector3 snap = s.GetSnapPoint().position;
        transform.position = new Vector3(snap.x, snap.y, RandomStackDepth());
    }

    public float RandomStackDepth()
    {
        return Random.Range(stackDepthPoint.z - 0.01f, stackDepthPoint.z + 0.01f);
    }

    public void Fall()
    {
        if (!rigidbody.isKinematic)
            rigidbody.velocity = new Vector3(0.0f, -10.0f, 0.0f);
    }

    public void OnCollisionEnter(Collision collision)
    {
        if (!placed || settled)
            return;
        Transform other = collision.transform;
        if (other.GetComponent<SkewerStopper>() != null)
        {
            Settle();
            return;
        }
        ChocolateDropItem below = other.GetComponent<ChocolateDropItem>();
        if (below != null && below.IsSettled())
            Settle();
    }

    public bool IsSettled()
    {
        return settled;
    }

    public void Settle()
    {
        skewer.CheckFull();
        StartSparkle();
        settled = true;
        rigidbody.isKinematic = true;
    }

    public void StartSparkle()
    {
        particleEmitter.emit = true;
    }

    // What a dip looks up every frame, held from one frame to the next: each is still looked up afresh, and
    // while held it is found as the same wrapper instead of a new one each time the collector took the last.
    readonly Object[] coatedParts = new Object[8];

    public void ShowCoated()
    {
        Transform self = Held(0, transform);
        Held(1, renderer).enabled = false;
        Held(3, Held(2, self.FindChild(GameNamesChocolate.Children.PlainLook)).renderer).enabled = false;
        Held(5, Held(4, self.FindChild(GameNamesChocolate.Children.CoatedLookA)).renderer).enabled = true;
        Held(7, Held(6, self.FindChild(GameNamesChocolate.Children.CoatedLookB)).renderer).enabled = true;
    }

    T Held<T>(int slot, T part) where T : Object
    {
        coatedParts[slot] = part;
        return part;
    }
}
