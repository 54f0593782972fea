using HalvoEngine;

// A physics toy of the floor that a finger drags about; while one is held the floor ignores taps.
public class FloorToy : MonoBehaviour
{
    public GameObject spawnPrefab;
    public AudioClip grabSound;
    public bool held;
    public float maxSpeed;

    // Some toy is held; the floor's taps wait meanwhile.
    public static bool anyHeld;

    public FloorToy()
    {
        maxSpeed = 1.0f;
    }

    public static bool IsAnyHeld()
    {
        return anyHeld;
    }

    public void Start()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (sprite == null)
            return;
        sprite.PlayAnimation(0);
        sprite.Refresh();
        FrameAnimation first = sprite.CurrentAnimation;
        if (first != null)
            sprite.SetCurrentFrame(LocalizedTextLabel.RandomWithin(0, first.FrameCount - 1));
    }

    public void OnPressBegan()
    {
        anyHeld = true;
        held = true;
        if (grabSound != null)
            audio.PlayOneShot(grabSound);
    }

    public void OnPressEnded()
    {
        Release();
    }

    void Release()
    {
        anyHeld = false;
        held = false;
    }

    public void Update()
    {
        if (!held)
            return;
        // The toy trails the finger at its speed limit, so a quick release lands beside it and a cancelled
        // touch ends nowhere: the button itself says when the hold is over.
        if (!Input.GetMouseButton(0))
        {
            Release();
            return;
        }
        PointerDrag.Towards(transform, rigidbody, maxSpeed);
    }

    public void SpawnAtToy()
    {
        if (held)
            anyHeld = false;
        Object.Instantiate(spawnPrefab, transform.position, spawnPrefab.transform.rotation);
    }
}
