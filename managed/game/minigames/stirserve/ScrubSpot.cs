using HalvoEngine;

// A spot of dirt on the scrub target, hidden until the rubbing reveals it at a random size with its decals.
public class ScrubSpot : MonoBehaviour
{
    public SpotDecal[] decals;

    public void Start()
    {
        GetComponent<SpriteControl>().Hide(true);
        decals = GetComponentsInChildren<SpotDecal>(true);
    }

    public void Update()
    {
    }

    public void Reveal()
    {
        float s = Random.Range(2.0f, 9.0f) / 10.0f;
        SpriteControl sprite = GetComponent<SpriteControl>();
        sprite.SetSize(sprite.width * s, sprite.height * s);
        sprite.Hide(false);
        collider.enabled = true;
        foreach (SpotDecal decal in decals)
            decal.Reveal();
    }
}
