using HalvoEngine;

// A stand-alone slot filled like a sequence's slot, which then floats up and removes itself.
public class DropSlot : MonoBehaviour
{
    public const float TargetReach = 0.9f;
    public const float LiftSeconds = 1.0f;
    const SoundBehavior.SoundEnum FillSound = SoundBehavior.SoundEnum.Sound13;

    public SoundBehavior soundPlayer;
    public bool armed;
    public Vector3 targetPoint;

    public void OnPressBegan()
    {
        PlayFillSound();
        Fill();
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
                PlayFillSound();
                Fill();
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
        collider.enabled = false;
        GetComponent<SpriteControl>().PlayAnimation(0);
        RevealSprite reveal = GetComponent<RevealSprite>();
        if (reveal != null)
            reveal.Show();
        Transform hint = transform.FindChild(GameNamesSlots.Children.DropHint);
        if (hint != null)
            Object.Destroy(hint.gameObject);
        // The lift ends in OnLifted, which removes the slot (and so opens a sequence it gates).
        PropertyTween.StartAmountTween(gameObject, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, 1.0f, 0.0f), "duration", LiftSeconds,
            "easing", PropertyTween.EaseKind.QuinticOut, "onend", GameNames.Messages.OnLifted));
    }

    public void OnLifted()
    {
        Object.Destroy(gameObject);
    }
}
