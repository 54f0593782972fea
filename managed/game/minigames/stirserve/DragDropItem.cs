using HalvoEngine;

// The first serving item: taken from its character's hand and dragged until its tip is let go over the drop
// zone; there it settles on the snap point, plays its animation, lets a copy fall that splashes, and goes
// when its second animation ends.
public class DragDropItem : MonoBehaviour
{
    public const float CopyFall = 3.0f;
    public const float CopySeconds = 0.5f;

    public GameObject prefab;
    public DropZone zone;
    public Transform tip;
    public SplashEffect splash;
    public GameObject copy;
    public bool dragging;
    public bool detached;

    public void Start()
    {
        zone = (DropZone)Object.FindObjectOfType(typeof(DropZone));
        splash = (SplashEffect)Object.FindObjectOfType(typeof(SplashEffect));
        tip = transform.FindChild(GameNamesStirServe.Children.Tip);
    }

    public void Update()
    {
        if (!dragging)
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
        detached = HeldItem.Detach(transform, detached);
    }

    public void FollowPointer()
    {
        HeldItem.Follow(transform);
    }

    // Let go outside the zone it stays where it is and can be taken again.
    public void OnPressEnded()
    {
        if (!zone.Contains(tip.position))
            return;
        Vector3 s = zone.SnapPosition();
        Vector3 p = transform.position;
        transform.position = new Vector3(s.x, s.y, p.z) - tip.localPosition;
        Settle();
    }

    public void Settle()
    {
        collider.enabled = false;
        SpriteControl sprite = GetComponent<SpriteControl>();
        sprite.SetCompletionCallback(OnAnimationDone);
        sprite.PlayAnimation(0);
    }

    // Animation 0 leads to 1 by the sprite's own configuration.
    public void OnAnimationDone(SpriteBase sprite)
    {
        int i = GetComponent<SpriteControl>().CurrentAnimIndex;
        if (i == 0)
            Pour();
        else if (i == 1)
            Object.Destroy(gameObject);
    }

    public void Pour()
    {
        copy = (GameObject)Object.Instantiate(prefab, tip.position, prefab.transform.rotation);
        PropertyTween.StartAmountTween(copy, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, -CopyFall, 0.0f), "duration", CopySeconds, "onend", GameNames.Messages.OnPoured,
            "onendtarget", gameObject, "easing", PropertyTween.EaseKind.CubicIn));
    }

    public void OnPoured()
    {
        Object.Destroy(copy);
        splash.Show();
    }
}
