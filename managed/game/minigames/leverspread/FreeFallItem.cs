using HalvoEngine;

// The item the lever acts on: taken from its character and dragged; released high above the target it
// drops onto it under the scene's gravity. The lever freezes it once it has pumped.
public class FreeFallItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum FallSound = SoundBehavior.SoundEnum.Sound46;
    // A release counts only above this height.
    public const float ReleaseAbove = 4.0f;
    // Where it hangs over the target's middle.
    public const float FallOffsetX = -0.05f;

    public GameObject target;
    public SoundBehavior sound;
    public bool dragging;
    public bool detached;
    public bool dropped;

    public bool Dropped
    {
        get { return dropped; }
        set { dropped = value; }
    }

    public void Start()
    {
        target = GameObject.Find(GameNamesLeverSpread.Objects.Target);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        dropped = false;
    }

    public void Update()
    {
        if (!dragging || dropped)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        if (detached)
            return;
        Transform parent = transform.parent;
        foreach (CharacterAnimator character in Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            if (character.transform != parent)
                continue;
            detached = true;
            transform.parent = character.transform.parent;
            character.ReactAndHoldIdle();
            return;
        }
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        own.position = new Vector3(w.x, w.y, own.position.z);
    }

    // Over the target means strictly inside its collider's x range and strictly above the release height;
    // anywhere else the item stays where it was let go and can be dragged again.
    public void OnPressEnded()
    {
        if (dropped)
            return;
        Vector3 p = transform.position;
        Bounds b = target.collider.bounds;
        if (b.min.x < p.x && p.x < b.max.x && p.y > ReleaseAbove)
            Fall();
    }

    public void Fall()
    {
        sound.PlayOneShot(FallSound);
        Vector3 p = transform.position;
        Vector3 over = target.transform.position;
        transform.position = new Vector3(over.x + FallOffsetX, p.y, over.z);
        // A rotation of no length: the engine makes it the identity, so the item hangs upright.
        transform.rotation = new Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
        rigidbody.useGravity = true;
        dropped = true;
    }

    public void Freeze()
    {
        GetComponent<SpriteControl>().PlayAnimationAt(0, 0);
        rigidbody.useGravity = false;
        collider.enabled = false;
        rigidbody.velocity = Vector3.zero;
        animation.Play();
    }
}
