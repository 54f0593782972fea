using HalvoEngine;

// A chunk in the melting pot: shown when chocolate is dropped in, it shrinks while the spoon stirs and
// fades out once it is small.
public class MeltingChunk : MonoBehaviour
{
    public SpriteControl sprite;
    public float scale = 1.0f;
    public float shrinkSpeed = 0.18f;
    public bool fading;
    public float fadeTime = 1.0f;
    public float fadeElapsed;

    public void Start()
    {
        sprite = GetComponent<SpriteControl>();
        renderer.enabled = false;
    }

    public void ShrinkStep()
    {
        scale -= Time.deltaTime * shrinkSpeed;
        transform.localScale = new Vector3(scale, scale, 1.0f);
        if (scale < 0.2f)
            fading = true;
    }

    public void Update()
    {
        if (fading)
            FadeStep();
    }

    // Past the fade's end the last alpha set stays.
    public void FadeStep()
    {
        fadeElapsed += Time.deltaTime;
        if (fadeElapsed < fadeTime)
            sprite.SetColor(new Color(1.0f, 1.0f, 1.0f, (fadeTime - fadeElapsed) / fadeTime));
    }
}
