using HalvoEngine;

// An object that starts on a random frame and angle, spins and is pushed off by whatever hits it, and
// removes itself once it has left its area; until the first hit it stays wherever it is.
public class DriftingObject : MonoBehaviour
{
    const int FrameChoices = 18;
    const int AngleChoices = 180;
    const float SpinPerFrame = 0.5f;
    const float PushPerNormal = 1000.0f;

    public Bounds area;
    public bool hit;
    public float margin;

    // Without an area object the object is never removed: there is nothing to have left.
    bool m_HasArea;

    public DriftingObject()
    {
        margin = 1.0f;
    }

    public void Start()
    {
        GameObject areaObject = GameObject.Find(GameNamesFalling.SceneScripts.DriftArea);
        Renderer areaRenderer = areaObject != null ? areaObject.renderer : null;
        if (areaRenderer != null)
        {
            area = areaRenderer.bounds;
            m_HasArea = true;
        }
        else
        {
            Debug.LogError(GameNamesFalling.Logs.NoDriftArea + GameNamesFalling.SceneScripts.DriftArea);
        }
        int frame = Random.Range(0, FrameChoices);
        int angle = Random.Range(0, AngleChoices);
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (sprite != null)
            sprite.PlayAnimationAt(0, frame);
        transform.RotateAroundLocal(new Vector3(0.0f, 0.0f, 1.0f), angle);
        gameObject.AddComponent<AudioSource>();
    }

    public void Update()
    {
        if (!hit)
            return;
        transform.RotateAroundLocal(new Vector3(0.0f, 0.0f, 1.0f), SpinPerFrame);
        CheckInsideArea();
    }

    public void CheckInsideArea()
    {
        if (!m_HasArea)
            return;
        Vector3 at = transform.position;
        Vector3 min = area.min;
        Vector3 max = area.max;
        if (at.x < min.x - margin || at.x > max.x + margin || at.y < min.y - margin || at.y > max.y + margin)
            Object.Destroy(gameObject);
    }

    public void OnCollisionEnter(Collision contact)
    {
        ContactPoint[] points = contact != null ? contact.contacts : null;
        Vector3 normal = points != null && points.Length > 0 ? points[0].normal : Vector3.zero;
        Debug.Log(GameNamesFalling.Logs.ContactNormalX + normal.x);
        Debug.Log(GameNamesFalling.Logs.ContactNormalY + normal.y);
        hit = true;
        Rigidbody body = rigidbody;
        if (body != null)
            body.AddRelativeForce(new Vector3(normal.x * PushPerNormal, normal.y * PushPerNormal, 0.0f));
    }
}
