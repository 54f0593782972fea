using System.Collections;
using HalvoEngine;

// A large cookie whose spots take a tray's toppings; once done it shrinks and flies into the box, where
// its small cookie shows.
public class BigCookie : MonoBehaviour
{
    public const float TweenSeconds = 1.0f;
    public const PropertyTween.EaseKind TweenEase = PropertyTween.EaseKind.SineIn;
    public static readonly Vector3 BoxScale = new Vector3(0.12f, 0.12f, 1.0f);
    const SoundBehavior.SoundEnum ArrivedSound = SoundBehavior.SoundEnum.Sound57;

    public GameObject placeEffectPrefab;
    public SoundBehavior sound;
    public ToppingSpot[] spots;
    public CookieBox box;
    public int cookieId;

    public void Awake()
    {
        spots = GetComponentsInChildren<ToppingSpot>();
    }

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        box = transform.parent.GetComponent<CookieBox>();
        SetAllSpots(false);
    }

    public ToppingSpot[] GetSpotsOfKind(int kind)
    {
        var found = new ArrayList();
        foreach (ToppingSpot spot in spots)
            if (spot.kind == kind)
                found.Add(spot);
        return (ToppingSpot[])found.ToArray(typeof(ToppingSpot));
    }

    public void SetAllSpots(bool filled)
    {
        foreach (ToppingSpot spot in spots)
            spot.SetFilled(filled);
    }

    public void FlyToBox()
    {
        Vector3 target = box.GetCookieTarget(cookieId);
        PropertyTween.StartScaleTween(gameObject, PropertyTween.MakeArgs(
            GameNamesPizza.Tween.Scale, BoxScale, GameNamesPizza.Tween.Duration, TweenSeconds,
            GameNamesPizza.Tween.Easing, TweenEase));
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            GameNamesPizza.Tween.Position, target, GameNamesPizza.Tween.Duration, TweenSeconds,
            GameNamesPizza.Tween.Easing, TweenEase, GameNamesPizza.Tween.OnEnd, GameNamesPizza.Messages.OnArrivedInBox,
            GameNamesPizza.Tween.OnEndTarget, gameObject));
    }

    public void OnArrivedInBox()
    {
        sound.PlayOneShot(ArrivedSound);
        box.RevealCookie(cookieId);
        Object.Destroy(gameObject);
    }
}
