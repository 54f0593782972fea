using System;
using HalvoEngine;

// The sample level's script: says when it wakes and starts, and moves its object a step in each of its
// first frames, saying where it got to. The step is a stored field: the sample data gives its value. Its
// console line shows that the class library's console reaches the engine's.
public class SampleBehaviour : MonoBehaviour
{
    const int ReportedUpdates = 3;

    public Vector3 step;

    int updates;

    void Awake()
    {
        Debug.Log("SampleBehaviour: Awake");
    }

    void Start()
    {
        Debug.Log("SampleBehaviour: Screen " + Screen.width + " x " + Screen.height);
        Debug.Log("SampleBehaviour: Start");
        Console.Write("Sample console: written by Console.Write\n");
    }

    void Update()
    {
        if (updates >= ReportedUpdates)
            return;
        ++updates;
        transform.Translate(step, TransformSpace.World);
        Debug.Log("SampleBehaviour: Update " + updates + " in frame " + Time.frameCount + " at " +
                  transform.position);
    }
}
