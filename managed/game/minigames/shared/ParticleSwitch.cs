using HalvoEngine;

// Switches the object's particle emitter's continuous emission on and off.
public class ParticleSwitch : MonoBehaviour
{
    public void SwitchOn()
    {
        particleEmitter.emit = true;
    }

    public void SwitchOff()
    {
        particleEmitter.emit = false;
    }
}
