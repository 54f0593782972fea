using HalvoEngine;

// The probe harness's own check: wakes, starts and counts its updates, and says where it runs from.
public class ProbeHello : MonoBehaviour
{
    int updates;

    void Awake()
    {
        Debug.Log("ProbeHello: Awake on " + gameObject.name);
    }

    void Start()
    {
        Debug.Log("ProbeHello: Start in frame " + Time.frameCount);
    }

    void Update()
    {
        ++updates;
    }

    void OnApplicationQuit()
    {
        Debug.Log("ProbeHello: " + updates + " updates");
    }
}

namespace Probes
{
    // A probe class in a namespace, found by its full name.
    public class NamespacedHello : MonoBehaviour
    {
        void Start()
        {
            Debug.Log("NamespacedHello: Start");
        }
    }
}
