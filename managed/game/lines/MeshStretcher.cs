using System.Runtime.CompilerServices;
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
        Stretch(newExtent, stretchVertically);
    }

    public void StretchVertically(float newExtent)
    {
        Stretch(newExtent, true);
    }

    public void StretchHorizontally(float newExtent)
    {
        Stretch(newExtent, false);
    }

    // What the last stretch left on the filter's own mesh: while the filter still shows that mesh, the arrays
    // stand for its contents and the next stretch starts from them instead of reading the mesh back. The
    // filter's own copy is written by the stretcher alone (the sprite scripts write the mesh they made, which
    // the copy replaced at the first stretch); a mesh assigned to the filter is read afresh.
    MeshFilter shownFilter;
    Mesh shownMesh;
    Vector2[] shownUv;
    Vector3[] shownVertices;

    // Taken into each entry point: the call with its float argument cost a tenth of the stretch. The usual
    // stretch (the filter still shows the kept mesh, the extent not 0) is straight-line code on the kept
    // arrays with fixed indices: the runtime's compiler keeps a float that lives across branches on the
    // stack, and the general way's branches and index variables cost more than the arithmetic.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    void Stretch(float newExtent, bool vertical)
    {
        float current = extent;
        if (current != 0.0f && !ReferenceEquals(shownMesh, null))
        {
            // Worked out ahead of the call into the engine, which the division then overlaps.
            float ratio = newExtent / current;
            if (ReferenceEquals(MeshShownBy(shownFilter), shownMesh))
            {
                Mesh target = shownMesh;
                Vector2[] uv = shownUv;
                Vector3[] vertices = shownVertices;
                extent = newExtent;
                if (!ReferenceEquals(mesh, target))
                    mesh = target;
                if (vertical)
                {
                    uv[1].y = uv[0].y + (uv[1].y - uv[0].y) * ratio;
                    uv[2].y = uv[3].y + (uv[2].y - uv[3].y) * ratio;
                    vertices[1].y = vertices[0].y + (vertices[1].y - vertices[0].y) * ratio;
                    vertices[2].y = vertices[3].y + (vertices[2].y - vertices[3].y) * ratio;
                }
                else
                {
                    uv[2].x = uv[1].x + (uv[2].x - uv[1].x) * ratio;
                    uv[3].x = uv[0].x + (uv[3].x - uv[0].x) * ratio;
                    vertices[2].x = vertices[1].x + (vertices[2].x - vertices[1].x) * ratio;
                    vertices[3].x = vertices[0].x + (vertices[3].x - vertices[0].x) * ratio;
                }
                target.uv = uv;
                target.vertices = vertices;
                target.RecalculateBounds();
                return;
            }
            // A lost filter or a replaced (or destroyed) mesh takes the full way.
            shownMesh = null;
        }
        StretchAfresh(newExtent, vertical);
    }

    // Every other stretch: the first, one from an extent of 0, or one on a mesh read afresh.
    [MethodImpl(MethodImplOptions.NoInlining)]
    void StretchAfresh(float newExtent, bool vertical)
    {
        bool fromAuthored = extent == 0.0f;
        float ratio = fromAuthored ? newExtent : newExtent / extent;
        MeshFilter filter = shownFilter;
        Mesh target = null;
        Vector2[] uv = null;
        Vector3[] vertices = null;
        // From an extent of 0 the kept arrays still serve while the filter shows them.
        if (!ReferenceEquals(shownMesh, null) && ReferenceEquals(MeshShownBy(filter), shownMesh))
        {
            target = shownMesh;
            uv = shownUv;
            vertices = shownVertices;
        }
        else
        {
            shownMesh = null;
            filter = GetComponent<MeshFilter>();
            target = filter != null ? filter.mesh : null;
            if (target == null)
            {
                Debug.LogError(KitNames.StretcherNoMeshText + name);
                return;
            }
            uv = target.uv;
            vertices = target.vertices;
            // A short mesh is refused before anything changes, the stored extent included.
            if (uv == null || uv.Length < 4 || vertices == null || vertices.Length < 4)
            {
                Debug.LogError(string.Format(KitNames.StretcherShortMeshText, name, vertices != null ? vertices.Length : 0,
                    uv != null ? uv.Length : 0));
                return;
            }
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
        extent = newExtent;
        if (!ReferenceEquals(mesh, target))
            mesh = target;

        // Written on the array elements in place: copying the vectors through helpers cost more than the
        // two mesh writes.
        if (vertical)
        {
            float uvA = fromAuthored ? authoredUvA : uv[a].y;
            float uvB = fromAuthored ? authoredUvB : uv[b].y;
            float uvFixedA = uv[fa].y;
            float uvFixedB = uv[fb].y;
            uv[a].y = uvFixedA + (uvA - uvFixedA) * ratio;
            uv[b].y = uvFixedB + (uvB - uvFixedB) * ratio;
            float vertexA = fromAuthored ? authoredVertexA : vertices[a].y;
            float vertexB = fromAuthored ? authoredVertexB : vertices[b].y;
            float vertexFixedA = vertices[fa].y;
            float vertexFixedB = vertices[fb].y;
            vertices[a].y = vertexFixedA + (vertexA - vertexFixedA) * ratio;
            vertices[b].y = vertexFixedB + (vertexB - vertexFixedB) * ratio;
        }
        else
        {
            float uvA = fromAuthored ? authoredUvA : uv[a].x;
            float uvB = fromAuthored ? authoredUvB : uv[b].x;
            float uvFixedA = uv[fa].x;
            float uvFixedB = uv[fb].x;
            uv[a].x = uvFixedA + (uvA - uvFixedA) * ratio;
            uv[b].x = uvFixedB + (uvB - uvFixedB) * ratio;
            float vertexA = fromAuthored ? authoredVertexA : vertices[a].x;
            float vertexB = fromAuthored ? authoredVertexB : vertices[b].x;
            float vertexFixedA = vertices[fa].x;
            float vertexFixedB = vertices[fb].x;
            vertices[a].x = vertexFixedA + (vertexA - vertexFixedA) * ratio;
            vertices[b].x = vertexFixedB + (vertexB - vertexFixedB) * ratio;
        }
        mesh.uv = uv;
        mesh.vertices = vertices;

        mesh.RecalculateBounds();
        // The filter already shows its own mesh on the short way: handing it over again changes nothing.
        if (ReferenceEquals(shownMesh, null))
        {
            filter.mesh = mesh;
            shownFilter = filter;
            shownMesh = mesh;
            shownUv = uv;
            shownVertices = vertices;
        }
    }

    // The filter's mesh, or null once the filter is destroyed. Its getter throws for a destroyed filter: that
    // rare case pays for the exception, where a liveness test first would cost every stretch a second call
    // into the engine.
    static Mesh MeshShownBy(MeshFilter filter)
    {
        try
        {
            return filter.sharedMesh;
        }
        catch (System.NullReferenceException)
        {
            return null;
        }
    }

    static float Axis(Vector2 value, bool vertical)
    {
        return vertical ? value.y : value.x;
    }

    static float Axis(Vector3 value, bool vertical)
    {
        return vertical ? value.y : value.x;
    }
}
