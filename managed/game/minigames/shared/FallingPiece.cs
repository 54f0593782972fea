using HalvoEngine;

// A piece of the drop game: it knocks at every contact but against the silent surface.
public class FallingPiece : MonoBehaviour
{
    const SoundBehavior.SoundEnum KnockSound = SoundBehavior.SoundEnum.Sound23;

    public SoundBehavior sound;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnCollisionEnter(Collision collision)
    {
        if (collision.gameObject.name != GameNamesSteps.Shared.SilentSurface)
            sound.PlayOneShot(KnockSound);
    }
}
