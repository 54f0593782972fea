using HalvoEngine;

// A piece dragged onto the target: released inside it, the piece vanishes into the target's look; anywhere
// else it goes back to where it started.
public class TargetPiece : MonoBehaviour
{
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound60;
    const float RemoveDelay = 1.0f;

    public PieceTarget target;
    public SoundBehavior sound;
    public bool dragging;
    public Vector3 startLocalPosition;
    public int frame;

    public void Start()
    {
        target = (PieceTarget)Object.FindObjectOfType(typeof(PieceTarget));
        startLocalPosition = transform.localPosition;
        sound = PlacementHands.FindSound();
    }

    public void OnPressBegan()
    {
        dragging = true;
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
        {
            FollowPointer();
            return;
        }
        if (!Input.GetMouseButtonUp(0))
            return;
        dragging = false;
        if (target != null && target.Accepts(transform.position))
        {
            SpriteBase look = GetComponent<SpriteBase>();
            if (look != null)
                look.Hide(true);
            Collider own = collider;
            if (own != null)
                own.enabled = false;
            Object.Destroy(gameObject, RemoveDelay);
            target.ShowFrame(frame);
            if (sound != null)
                sound.Play(PlacedSound);
        }
        else
        {
            transform.localPosition = startLocalPosition;
        }
    }

    public void FollowPointer()
    {
        PlacementHands.Follow(transform, PlacementHands.Pointer());
    }
}
