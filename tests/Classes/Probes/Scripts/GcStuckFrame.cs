using HalvoEngine;

// A frame that never returns: from the third frame on, Update spins forever.
public class GcStuckFrame : MonoBehaviour
{
    void Update()
    {
        if (Time.frameCount < 3)
            return;
        Debug.Log("GcStuckFrame: stuck in frame " + Time.frameCount);
        while (true)
        {
        }
    }
}
