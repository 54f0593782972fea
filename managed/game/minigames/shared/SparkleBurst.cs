using HalvoEngine;

// One burst of sparkles with its sound.
public class SparkleBurst : MonoBehaviour
{
    const SoundBehavior.SoundEnum BurstSound = SoundBehavior.SoundEnum.Sound44;
    public const int BurstParticles = 25;

    public SoundBehavior sound;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Burst()
    {
        if (sound == null)
            sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        sound.PlayOneShot(BurstSound);
        particleEmitter.Emit(BurstParticles);
    }
}
