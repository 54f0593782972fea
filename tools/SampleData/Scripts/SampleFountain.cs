using HalvoEngine;

// Fires a burst of the fountain's particles at start and logs the first time they hit something.
public class SampleFountain : MonoBehaviour
{
    bool reported;

    void Start()
    {
        particleEmitter.Emit(30);
    }

    void OnParticleCollision(GameObject other)
    {
        if (reported)
            return;
        reported = true;
        Debug.Log("SampleFountain: OnParticleCollision with " + other.name);
    }
}
