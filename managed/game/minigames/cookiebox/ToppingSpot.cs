using HalvoEngine;

// A place for one topping on a big cookie: invisible while empty, showing the topping once filled.
public class ToppingSpot : MonoBehaviour
{
    static readonly Vector3 EffectOffset = new Vector3(0.0f, 0.0f, -2.0f);

    public int kind;

    public void SetFilled(bool filled)
    {
        renderer.enabled = filled;
        if (filled)
            SpawnPlaceEffect();
    }

    public bool IsFilled()
    {
        return renderer.enabled;
    }

    public void SpawnPlaceEffect()
    {
        BigCookie cookie = transform.parent.GetComponent<BigCookie>();
        Object.Instantiate(cookie.placeEffectPrefab, transform.position + EffectOffset, transform.rotation);
    }
}
