using HalvoEngine;

// A piece an ingredient lets fall into the container: it waits without gravity or collider until its
// ingredient drops in, then falls from between the drop markers, spinning.
public class ReleasedPiece : MonoBehaviour
{
    public const int CentredId = 1;
    public const float CentredDepthStep = 2.0f;
    public static readonly Vector3 LaunchSpin = new Vector3(0.0f, 0.0f, 10.0f);
    public static readonly Vector3 LaunchVelocity = new Vector3(0.0f, -4.0f, 0.0f);
    const SoundBehavior.SoundEnum TouchSound = SoundBehavior.SoundEnum.Sound30;

    public SoundBehavior sound;
    public int id;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Launch(int k)
    {
        Vector3 a = GameObject.Find(GameNamesTwoPhase.Objects.LeftDropMarker).transform.position;
        Vector3 b = GameObject.Find(GameNamesTwoPhase.Objects.RightDropMarker).transform.position;
        float x = Random.Range(a.x, b.x);
        float z = a.z;
        if (k == CentredId)
        {
            x = (a.x + b.x) / 2.0f;
            z = a.z + CentredDepthStep;
        }
        if (k != id)
            return;
        transform.position = new Vector3(x, a.y, z);
        rigidbody.angularVelocity = LaunchSpin;
        rigidbody.velocity = LaunchVelocity;
    }

    public void Release(int k)
    {
        if (k != id)
            return;
        collider.enabled = true;
        rigidbody.useGravity = true;
    }

    public void Reparent(Transform parent, int k)
    {
        if (k == id)
            transform.parent = parent;
    }

    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }

    public void OnTriggerEnter(Collider other)
    {
        if (other.gameObject.name == GameNamesTwoPhase.Objects.PieceSounder)
            sound.PlayOneShot(TouchSound);
    }
}
