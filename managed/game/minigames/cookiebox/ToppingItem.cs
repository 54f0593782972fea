using HalvoEngine;

// One topping on a tray: dragged through its rigid body toward the pointer (at most 20 units a second)
// and, when the press ends within 2 units of a free spot of its kind, put on that spot.
public class ToppingItem : MonoBehaviour
{
    public const float MaxSpeed = 20.0f;
    public const float PlaceDistance = 2.0f;
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    const SoundBehavior.SoundEnum ReleaseSound = SoundBehavior.SoundEnum.Sound5;
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound15;

    public SoundBehavior sound;
    public ToppingTray tray;
    public ToppingSpot[] spots;
    public Collider[] colliders;
    public int kind;
    public bool dragging;
    public Vector3 grabOffset;

    public void Awake()
    {
        colliders = GetComponentsInChildren<Collider>();
    }

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        tray = transform.parent.GetComponent<ToppingTray>();
        spots = tray.GetSpotsOfKind(kind);
    }

    public void Update()
    {
        if (dragging && Input.GetMouseButton(0))
            FollowPointer();
    }

    public void OnPressBegan()
    {
        dragging = true;
        RememberGrabOffset();
        sound.PlayOneShot(PickSound);
    }

    public void OnPressEnded()
    {
        TryPlace();
        if (dragging)
        {
            dragging = false;
            sound.PlayOneShot(ReleaseSound);
        }
    }

    public void RememberGrabOffset()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Vector3 p = transform.position;
        grabOffset = p - new Vector3(w.x, w.y, p.z);
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Vector3 p = transform.position;
        Vector3 target = new Vector3(w.x, w.y, p.z) + grabOffset;
        Vector3 v = (target - p) * (1.0f / Time.deltaTime);
        float m = v.magnitude;
        v.Normalize();
        v = v * Mathf.Min(m, MaxSpeed);
        rigidbody.velocity = v;
    }

    public bool PlaceOnSpot()
    {
        Vector3 p = transform.position;
        foreach (ToppingSpot spot in spots)
        {
            if (spot.IsFilled())
                continue;
            Vector3 at = spot.transform.position;
            float d = Vector3.Distance(p, new Vector3(at.x, at.y, p.z));
            if (d <= PlaceDistance)
            {
                spot.SetFilled(true);
                return true;
            }
        }
        return false;
    }

    public void TryPlace()
    {
        if (!PlaceOnSpot())
            return;
        sound.PlayOneShot(PlacedSound);
        tray.ItemPlaced();
        Object.Destroy(gameObject);
    }

    public void SetGrabbable(bool grabbable)
    {
        foreach (Collider each in colliders)
            each.enabled = grabbable;
    }
}
