using HalvoEngine;

// The container the player carries over the bowl: released there it pours its pieces with a stream and a
// sparkle and goes; released elsewhere it goes home.
public class PouringContainer : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    const SoundBehavior.SoundEnum PourSound = SoundBehavior.SoundEnum.Sound19;
    public const float LiftedBy = 2.0f;

    public ParticleSwitch stream;
    public SparkleBurst sparkle;
    public SoundBehavior sound;
    public DropBowl bowl;
    public bool dragging;
    public Vector3 home;
    public bool done;

    public void Start()
    {
        dragging = false;
        home = transform.localPosition;
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        bowl = (DropBowl)Object.FindObjectOfType(typeof(DropBowl));
        sparkle = (SparkleBurst)Object.FindObjectOfType(typeof(SparkleBurst));
        stream = (ParticleSwitch)Object.FindObjectOfType(typeof(ParticleSwitch));
    }

    public void OnPressBegan()
    {
        sound.PlayOneShot(PickSound);
        dragging = true;
        transform.position = transform.position - new Vector3(0.0f, 0.0f, LiftedBy);
    }

    // The release frame does not move the container: the bowl test sees the last held frame's place.
    public void Update()
    {
        if (!dragging || done)
            return;
        if (Input.GetMouseButton(0))
        {
            FollowPointer();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
            if (bowl != null && bowl.ContainsPoint(transform.position))
                Pour();
            else
                transform.localPosition = home;
        }
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(w.x, w.y, transform.position.z);
    }

    public void Pour()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (sprite != null)
            sprite.Hide(true);
        collider.enabled = false;
        sound.Stop();
        sound.PlayOneShot(PourSound);
        foreach (ContainerPiece piece in GetComponentsInChildren<ContainerPiece>())
        {
            piece.RandomTurn();
            if (piece.collider != null)
                piece.collider.enabled = true;
            piece.RevealDecal();
            bowl.AddPiece(piece.gameObject);
        }
        if (stream != null)
            stream.SwitchOn();
        if (sparkle != null)
            sparkle.Burst();
        done = true;
        Object.Destroy(gameObject);
    }
}
