using HalvoEngine;

// The sample level's script: says when it wakes and starts (building a mesh there and saying what it
// holds), and moves its object a step in each of its first frames, saying where it got to. The step is a
// stored field: the sample data gives its value.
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
        Debug.Log("SampleBehaviour: Start");
        LogQuad();
    }

    // A quad built from script, as the sprite kits build theirs, and what the engine made of it.
    static void LogQuad()
    {
        Mesh quad = new Mesh();
        quad.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
        Color32 white = new Color32(255, 255, 255, 255);
        quad.colors32 = new Color32[] { white, white, white, white };
        quad.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
        quad.RecalculateNormals();
        quad.RecalculateBounds();
        Debug.Log("SampleBehaviour: Mesh " + quad.vertexCount + " vertices, " + quad.subMeshCount + " submesh, bounds " +
                  quad.bounds + ", strip " + string.Join(",", quad.GetTriangleStrip(0)));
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
