using HalvoEngine;

// The collection settings a scene stores; no run-time code reads them.
public class CollectionSettings2D : MonoBehaviour
{
    public int value1 = 1024;
    public int value2 = 1024;
    public int value3 = 1024;
    public int value4 = 640;
    public float float1 = 1.0f;
    public float float2 = 0.1f;
    public int value5 = -1;
    public int value6 = 1;
    public float float3 = 1.0f;
}
