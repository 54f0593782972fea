using HalvoEngine;

// The cover over the third item: tapped (or, when asked, released over), it lifts away and goes.
public class CoverRemover : MonoBehaviour
{
    const SoundBehavior.SoundEnum TapSound = SoundBehavior.SoundEnum.Sound13;
    public const float LiftSeconds = 1.0f;
    public const float EffectSeconds = 1.0f;

    public SoundBehavior sound;
    public bool tapOnRelease;
    // Only enters a distance test that always holds.
    public Vector3 reach;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        Remove();
    }

    public void Update()
    {
        if (Input.GetMouseButtonUp(0) && tapOnRelease && PrepTapStep.ReleasedOver(collider, transform))
            Remove();
    }

    public void Remove()
    {
        sound.Play(TapSound);
        collider.enabled = false;
        GetComponent<SpriteControl>().PlayAnimation(0);
        ShowEffect();
        PropertyTween.StartAmountTween(gameObject, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, 1.0f, 0.0f), "duration", LiftSeconds,
            "easing", PropertyTween.EaseKind.QuinticOut, "onend", GameNames.Messages.OnLifted));
    }

    // The effect stays behind the lifted cover for a second; the cover's own child goes at once.
    public void ShowEffect()
    {
        TapEffect effect = GetComponentInChildren<TapEffect>();
        if (effect != null)
        {
            effect.transform.parent = transform.parent;
            effect.Show();
            Object.Destroy(effect.gameObject, EffectSeconds);
        }
        Transform lid = transform.FindChild(GameNamesKitchen.Children.CoverLid);
        if (lid != null)
            Object.Destroy(lid.gameObject);
    }

    public void OnLifted()
    {
        Object.Destroy(gameObject);
    }
}
