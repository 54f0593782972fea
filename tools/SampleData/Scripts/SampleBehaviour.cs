using HalvoEngine;

// The sample level's script: says when it wakes, starts and runs its first frames.
public class SampleBehaviour : MonoBehaviour
{
    const int ReportedUpdates = 3;

    int updates;

    void Awake()
    {
        Debug.Log("SampleBehaviour: Awake");
    }

    void Start()
    {
        Debug.Log("SampleBehaviour: Start");
    }

    void Update()
    {
        if (updates >= ReportedUpdates)
            return;
        ++updates;
        Debug.Log("SampleBehaviour: Update " + updates + " in frame " + Time.frameCount);
    }
}
