using HalvoEngine;

// One tap of the third item's preparation: offered in its turn, done by a press on it (or, when asked, by a
// release over it), showing its effect and its done mark.
public class PrepTapStep : MonoBehaviour
{
    const SoundBehavior.SoundEnum TapSound = SoundBehavior.SoundEnum.Sound13;

    public Transform doneMark;
    public TapEffect effect;
    public SoundBehavior sound;
    public int order;
    public bool done;
    public bool tapOnRelease;
    // Only enters a distance test that always holds.
    public Vector3 reach;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        effect = GetComponentInChildren<TapEffect>();
        doneMark = transform.FindChild(GameNamesKitchen.Children.DoneMark);
        doneMark.renderer.enabled = false;
        SetAvailable(false);
    }

    public void SetAvailable(bool on)
    {
        renderer.enabled = on;
        collider.enabled = on;
        if (on)
            GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public void OnPressBegan()
    {
        Complete();
    }

    public void Update()
    {
        if (Input.GetMouseButtonUp(0) && tapOnRelease && ReleasedOver(collider, transform))
            Complete();
    }

    // The pointer's world point at the object's own depth inside the collider's bounds.
    public static bool ReleasedOver(Collider own, Transform at)
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Vector3 p = new Vector3(w.x, w.y, at.position.z);
        return own.bounds.Contains(p);
    }

    public void Complete()
    {
        sound.Play(TapSound);
        effect.Show();
        collider.enabled = false;
        renderer.enabled = false;
        doneMark.renderer.enabled = true;
        done = true;
    }

    public bool IsDone()
    {
        return done;
    }
}
