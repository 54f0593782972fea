using HalvoEngine;

// One indexed slot of a sequence: hidden until shown, filled by a press or by a release near its target
// point while armed.
public class FillSlot : MonoBehaviour
{
    public const float TargetReach = 1.5f;
    const SoundBehavior.SoundEnum FillSound = SoundBehavior.SoundEnum.Sound13;

    public Transform filledLook;
    public SoundBehavior soundPlayer;
    public RevealSprite reveal;
    public int index;
    public bool filled;
    public bool armed;
    public Vector3 targetPoint;

    public void Start()
    {
        // The picture may lie on the slot itself or below it: the slot's own renderer goes off when filled.
        reveal = GetComponentInChildren<RevealSprite>();
        filledLook = transform.FindChild(GameNamesSlots.Children.FilledLook);
        if (filledLook != null)
            filledLook.renderer.enabled = false;
        SetShown(false);
    }

    public void SetShown(bool shown)
    {
        renderer.enabled = shown;
        collider.enabled = shown;
        if (shown)
            GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public void OnPressBegan()
    {
        Fill();
        PlayFillSound();
    }

    public void Update()
    {
        if (!Input.GetMouseButtonUp(0))
            return;
        if (armed)
        {
            Vector3 p = PointerPointAtDepth();
            if (IsInsideCollider(p) && IsNearTarget(targetPoint, p))
            {
                Fill();
                PlayFillSound();
            }
        }
        armed = false;
    }

    void PlayFillSound()
    {
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        if (soundPlayer != null)
            soundPlayer.PlayOneShot(FillSound);
    }

    public Vector3 PointerPointAtDepth()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        return new Vector3(w.x, w.y, transform.position.z);
    }

    // A hidden slot (collider off) is no target for a release.
    public bool IsInsideCollider(Vector3 p)
    {
        return collider.enabled && collider.bounds.Contains(p);
    }

    public bool IsNearTarget(Vector3 a, Vector3 p)
    {
        return Vector3.Distance(a, p) < TargetReach;
    }

    public void Fill()
    {
        if (reveal != null)
            reveal.Show();
        collider.enabled = false;
        renderer.enabled = false;
        if (filledLook != null)
            filledLook.renderer.enabled = true;
        filled = true;
    }

    public bool IsFilled()
    {
        return filled;
    }
}
