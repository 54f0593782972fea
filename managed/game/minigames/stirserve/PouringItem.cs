using HalvoEngine;

// The second serving item: taken from its character's hand and dragged until its tip is let go over the
// drop zone; there it jumps to the pouring point and starts the pour target and the stream. The scrub target
// grows in while the pour target animates; the item goes when the pour target's animation ends.
public class PouringItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum PourSound = SoundBehavior.SoundEnum.Sound43;

    public GameObject pourTarget;
    public DropZone zone;
    public Transform tip;
    public ScrubTarget scrubTarget;
    public SoundBehavior sound;
    public bool detached;
    public bool dragging;

    public void Start()
    {
        zone = (DropZone)Object.FindObjectOfType(typeof(DropZone));
        scrubTarget = (ScrubTarget)Object.FindObjectOfType(typeof(ScrubTarget));
        tip = transform.FindChild(GameNamesStirServe.Children.Tip);
        pourTarget = GameObject.Find(GameNamesStirServe.Objects.PourTarget);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (dragging)
        {
            if (Input.GetMouseButton(0))
                FollowPointer();
            else if (Input.GetMouseButtonUp(0))
                dragging = false;
        }
        if (pourTarget.GetComponent<SpriteControl>().Animating)
            ActivateScrubTarget();
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        detached = HeldItem.Detach(transform, detached);
    }

    public void FollowPointer()
    {
        HeldItem.Follow(transform);
    }

    public void ActivateScrubTarget()
    {
        if (!scrubTarget.active)
            scrubTarget.Activate();
    }

    // Let go outside the zone it stays where it is and can be taken again.
    public void OnPressEnded()
    {
        if (!zone.Contains(tip.position))
            return;
        transform.position = GameObject.Find(GameNamesStirServe.Objects.PouringPoint).transform.position;
        Pour();
    }

    public void Pour()
    {
        sound.PlayOneShot(PourSound);
        collider.enabled = false;
        GetComponent<SpriteControl>().PlayAnimationAt(0, 0);
        SpriteControl target = pourTarget.GetComponent<SpriteControl>();
        target.SetCompletionCallback(OnPourTargetDone);
        target.Hide(false);
        target.PlayAnimation(0);
        SpriteControl stream = GameObject.Find(GameNamesStirServe.Objects.PourStream).GetComponent<SpriteControl>();
        stream.Hide(false);
        stream.PlayAnimation(0);
    }

    public void OnPourTargetDone(SpriteBase sprite)
    {
        scrubTarget.AdvanceFrame();
        Object.Destroy(gameObject);
    }
}
