using HalvoEngine;

// Switches the object's particle emitter on or off, or makes it emit one burst; starting and bursting
// make the celebration sound.
public class ParticleSoundEmitter : MonoBehaviour
{
    const SoundBehavior.SoundEnum EmitSound = SoundBehavior.SoundEnum.Sound15;

    public SoundBehavior soundPlayer;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        particleEmitter.emit = false;
    }

    public void StartEmitting()
    {
        FindSoundPlayer();
        soundPlayer.PlayOneShot(EmitSound);
        particleEmitter.emit = true;
    }

    public void EmitBurst()
    {
        FindSoundPlayer();
        soundPlayer.PlayOneShot(EmitSound);
        particleEmitter.Emit();
    }

    public void StopEmitting()
    {
        particleEmitter.emit = false;
    }

    void FindSoundPlayer()
    {
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }
}
