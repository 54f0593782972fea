using HalvoEngine;

// Logs the acceleration whenever it changes, with the frame it was first seen in.
public class PlatformAccelerationProbe : MonoBehaviour
{
    Vector3 last = Vector3.zero;

    void Update()
    {
        Vector3 now = Input.acceleration;
        if (now.x == last.x && now.y == last.y && now.z == last.z)
            return;
        last = now;
        Debug.Log("PlatformAccelerationProbe: frame " + Time.frameCount + " acceleration (" + now.x + ", " + now.y +
                  ", " + now.z + ")");
    }
}
