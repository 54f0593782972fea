using HalvoEngine;

// Grows or shrinks a textured quad along one axis with one edge held, moving the opposite edge's vertices
// and texture coordinates by the same factor, so more or less of the texture shows instead of squeezing it.
// Along y vertices 0 and 3 stay (1 and 2 move); along x 0 and 1 stay (2 and 3 move).
public class MeshStretcher : MonoBehaviour
{
    public Mesh mesh;
    public bool stretchVertically;
    public float extent = 1.0f;

    // The moving edge's coordinates as authored (extent 1), taken at the first stretch: from an extent of 0
    // no ratio leads back, so the edge is then placed from these.
    bool authoredKept;
    float authoredUvA;
    float authoredUvB;
    float authoredVertexA;
    float authoredVertexB;

    public void SetExtent(float newExtent)
    {
        if (stretchVertically)
            StretchVertically(newExtent);
        else
            StretchHorizontally(newExtent);
    }

    public void StretchVertically(float newExtent)
    {
        Stretch(newExtent, true);
    }

    public void StretchHorizontally(float newExtent)
    {
        Stretch(newExtent, false);
    }

    void Stretch(float newExtent, bool vertical)
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        Mesh target = filter != null ? filter.mesh : null;
        if (target == null)
        {
            Debug.LogError(KitNames.StretcherNoMeshText + name);
            return;
        }
        Vector2[] uv = target.uv;
        Vector3[] vertices = target.vertices;
        // A short mesh is refused before anything changes, the stored extent included.
        if (uv == null || uv.Length < 4 || vertices == null || vertices.Length < 4)
        {
            Debug.LogError(string.Format(KitNames.StretcherShortMeshText, name, vertices != null ? vertices.Length : 0,
                uv != null ? uv.Length : 0));
            return;
        }
        // Moving index a follows fixed index fa, b follows fb.
        int a = vertical ? 1 : 2;
        int fa = vertical ? 0 : 1;
        int b = vertical ? 2 : 3;
        int fb = vertical ? 3 : 0;
        if (!authoredKept)
        {
            // The mesh stands for the stored extent; scale back to what 1.0 shows.
            authoredKept = true;
            float back = extent != 0.0f ? 1.0f / extent : 1.0f;
            authoredUvA = Axis(uv[fa], vertical) + (Axis(uv[a], vertical) - Axis(uv[fa], vertical)) * back;
            authoredUvB = Axis(uv[fb], vertical) + (Axis(uv[b], vertical) - Axis(uv[fb], vertical)) * back;
            authoredVertexA = Axis(vertices[fa], vertical) +
                (Axis(vertices[a], vertical) - Axis(vertices[fa], vertical)) * back;
            authoredVertexB = Axis(vertices[fb], vertical) +
                (Axis(vertices[b], vertical) - Axis(vertices[fb], vertical)) * back;
        }
        bool fromAuthored = extent == 0.0f;
        float ratio = fromAuthored ? newExtent : newExtent / extent;
        extent = newExtent;
        mesh = target;

        float uvA = fromAuthored ? authoredUvA : Axis(uv[a], vertical);
        float uvB = fromAuthored ? authoredUvB : Axis(uv[b], vertical);
        uv[a] = WithAxis(uv[a], vertical, Axis(uv[fa], vertical) + (uvA - Axis(uv[fa], vertical)) * ratio);
        uv[b] = WithAxis(uv[b], vertical, Axis(uv[fb], vertical) + (uvB - Axis(uv[fb], vertical)) * ratio);
        mesh.uv = uv;

        float vertexA = fromAuthored ? authoredVertexA : Axis(vertices[a], vertical);
        float vertexB = fromAuthored ? authoredVertexB : Axis(vertices[b], vertical);
        vertices[a] = WithAxis(vertices[a], vertical,
            Axis(vertices[fa], vertical) + (vertexA - Axis(vertices[fa], vertical)) * ratio);
        vertices[b] = WithAxis(vertices[b], vertical,
            Axis(vertices[fb], vertical) + (vertexB - Axis(vertices[fb], vertical)) * ratio);
        mesh.vertices = vertices;

        mesh.RecalculateBounds();
        filter.mesh = mesh;
    }

    static float Axis(Vector2 value, bool vertical)
    {
        return vertical ? value.y : value.x;
    }

    static float Axis(Vector3 value, bool vertical)
    {
        return vertical ? value.y : value.x;
    }

    static Vector2 WithAxis(Vector2 value, bool vertical, float coordinate)
    {
        if (vertical)
            value.y = coordinate;
        else
            value.x = coordinate;
        return value;
    }

    static Vector3 WithAxis(Vector3 value, bool vertical, float coordinate)
    {
        if (vertical)
            value.y = coordinate;
        else
            value.x = coordinate;
        return value;
    }
}
