using HalvoEngine;

// On the sample level's scripted mesh object: builds a quad in C#, hands it to the mesh filter and moves
// its top right vertex up every frame by a quarter of what is left of its way (0.25 in all).
public class SampleMeshes : MonoBehaviour
{
    Mesh built;
    Vector3[] corners;
    float left = 0.25F;

    void Start()
    {
        built = new Mesh();
        corners = new Vector3[] {
            new Vector3(0F, 0F, 0F), new Vector3(0.5F, 0F, 0F), new Vector3(0.5F, 0.4F, 0F), new Vector3(0F, 0.4F, 0F)
        };
        built.vertices = corners;
        built.normals = new Vector3[] {
            new Vector3(0F, 0F, -1F), new Vector3(0F, 0F, -1F), new Vector3(0F, 0F, -1F), new Vector3(0F, 0F, -1F)
        };
        built.uv = new Vector2[] { new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F), new Vector2(0F, 1F) };
        built.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        built.RecalculateBounds();
        GetComponent<MeshFilter>().mesh = built;
    }

    void Update()
    {
        float step = left * 0.75F;
        left -= step;
        corners[2] = new Vector3(0.5F, 0.65F - left, 0F);
        built.vertices = corners;
        built.RecalculateBounds();
    }
}
