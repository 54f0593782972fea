using HalvoEngine;

// The sample level's script: says when it wakes and starts, and moves its object a step in each of its
// first frames, saying where it got to.
public class SampleBehaviour : MonoBehaviour
{
    const int ReportedUpdates = 3;
    static readonly Vector3 Step = new Vector3(0.5f, 1.0f, 0.0f);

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
        transform.Translate(Step, TransformSpace.World);
        Debug.Log("SampleBehaviour: Update " + updates + " in frame " + Time.frameCount + " at " +
                  transform.position);
    }
}
