using HalvoEngine;

// Every emitter below this object, switched on together when the meal is over.
public class CelebrationEmitters : MonoBehaviour
{
    public ParticleEmitter[] emitters;

    public void Start()
    {
        emitters = GetComponentsInChildren<ParticleEmitter>();
    }

    public void EmitAll()
    {
        foreach (ParticleEmitter emitter in emitters)
            emitter.emit = true;
    }
}
