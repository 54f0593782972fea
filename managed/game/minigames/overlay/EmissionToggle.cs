using HalvoEngine;

// Turns the object's particle emission on and off on request.
public class EmissionToggle : MonoBehaviour
{
    public void StartEmitting()
    {
        particleEmitter.emit = true;
    }

    public void StopEmitting()
    {
        particleEmitter.emit = false;
    }
}
