using HalvoEngine;

// A rectangular sprite of a collection stretched without distorting its borders: its quad is cut into nine
// cells on a 4 x 4 vertex grid (vertex 4r + c: row r from the bottom, column c from the left). Corners
// keep their size, edges stretch along one axis, the centre along both. The size comes from the sprite's
// scale, or from a size in texture pixels placed by an anchor.
public class ShapedSprite2D : BaseSprite2D
{
    const int kVertices = 16;

    // Two triangles a cell, bottom row first, each turning like a definition's own quad.
    static readonly int[] CellIndices = {
        0, 5, 1, 4, 5, 0,       1, 6, 2, 5, 6, 1,       2, 7, 3, 6, 7, 2,
        4, 9, 5, 8, 9, 4,       5, 10, 6, 9, 10, 5,     6, 11, 7, 10, 11, 6,
        8, 13, 9, 12, 13, 8,    9, 14, 10, 13, 14, 9,   10, 15, 11, 14, 15, 10
    };

    public Mesh mesh;
    public Vector2[] uvs;
    public Vector3[] positions;
    public Color[] colors;
    public int[] indices;
    public Vector2 dimensions = new Vector2(50.0f, 50.0f);
    public SliceAnchor2D anchor = SliceAnchor2D.LowerLeft;
    public bool sizeFromScale = true;
    public float borderTop = 0.2f;
    public float borderBottom = 0.2f;
    public float borderLeft = 0.2f;
    public float borderRight = 0.2f;
    public Vector3 colliderCenter = Vector3.zero;
    public Vector3 colliderExtents = Vector3.zero;

    Renderer meshRenderer;

    public Vector2 Dimensions
    {
        get { return dimensions; }
        set
        {
            if (value == dimensions)
                return;
            dimensions = value;
            UpdateVertices();
            UpdateCollider();
        }
    }

    public SliceAnchor2D Anchor
    {
        get { return anchor; }
        set
        {
            if (value == anchor)
                return;
            anchor = value;
            UpdateVertices();
            UpdateCollider();
        }
    }

    // The box computed by the last pixel-sized geometry. A scale-sized sprite computes none, so its box is
    // left to the definition's collider.
    public void UpdateCollider()
    {
        if (sizeFromScale || boxCollider == null)
            return;
        boxCollider.center = colliderCenter;
        boxCollider.extents = colliderExtents;
    }

    void Awake()
    {
        if (collection == null)
            return;
        if (spriteId < 0 || spriteId >= collection.Count)
            spriteId = 0;
        Build();
    }

    void OnDestroy()
    {
        if (mesh != null)
            Destroy(mesh);
    }

    public override void Build()
    {
        uvs = new Vector2[kVertices];
        positions = new Vector3[kVertices];
        colors = new Color[kVertices];
        indices = (int[])CellIndices.Clone();
        SliceGeometry();
        FillColors();
        if (mesh == null)
            mesh = new Mesh();
        else
            mesh.Clear();
        mesh.vertices = positions;
        mesh.colors = colors;
        mesh.uv = uvs;
        mesh.triangles = indices;
        mesh.RecalculateBounds();
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
            filter.mesh = mesh;
        UpdateCollider();
        UpdateMaterial();
    }

    public override int CurrentVertexCount()
    {
        return kVertices;
    }

    public override void UpdateGeometry()
    {
        RefillGeometry();
    }

    public override void UpdateVertices()
    {
        RefillGeometry();
    }

    // An unbuilt sprite takes its colour when it is built.
    public override void UpdateColors()
    {
        if (mesh == null || colors == null)
            return;
        FillColors();
        mesh.colors = colors;
    }

    public override void UpdateMaterial()
    {
        SpriteDefinition2D definition = CurrentDefinition;
        if (definition == null)
            return;
        if (meshRenderer == null)
            meshRenderer = GetComponent<Renderer>();
        if (meshRenderer != null && meshRenderer.sharedMaterial != definition.material)
            meshRenderer.material = definition.material;
    }

    // A sprite first shown by a change (no collection when it woke) gets its whole mesh then.
    void RefillGeometry()
    {
        if (mesh == null || positions == null || uvs == null)
        {
            Build();
            return;
        }
        SliceGeometry();
        mesh.vertices = positions;
        mesh.uv = uvs;
        mesh.RecalculateBounds();
        UpdateCollider();
    }

    void FillColors()
    {
        Color c = color;
        if (collection != null && collection.premultipliedAlpha)
        {
            c.r *= c.a;
            c.g *= c.a;
            c.b *= c.a;
        }
        for (int i = 0; i < kVertices; ++i)
            colors[i] = c;
    }

    void SliceGeometry()
    {
        SpriteDefinition2D d = CurrentDefinition;
        Vector3[] p = d != null ? d.positions : null;
        Vector2[] t = d != null ? d.uvs : null;
        // Only a quad can be sliced: anything else collapses to the origin.
        if (p == null || p.Length != 4)
        {
            for (int i = 0; i < kVertices; ++i)
                positions[i] = Vector3.zero;
            return;
        }
        if (t != null && t.Length >= 3)
            SliceUvs(t);
        if (sizeFromScale)
            SliceByScale(p);
        else
            SliceByPixels(d, p);
    }

    void SliceUvs(Vector2[] t)
    {
        Vector2 ux = t[1] - t[0];
        Vector2 uy = t[2] - t[0];
        Vector2 left = ux * borderLeft;
        Vector2 right = ux * (1.0f - borderRight);
        SliceRow(0, t[0], left, right, ux);
        SliceRow(1, t[0] + uy * borderBottom, left, right, ux);
        SliceRow(2, t[0] + uy * (1.0f - borderTop), left, right, ux);
        SliceRow(3, t[0] + uy, left, right, ux);
    }

    void SliceRow(int r, Vector2 start, Vector2 left, Vector2 right, Vector2 full)
    {
        uvs[4 * r] = start;
        uvs[4 * r + 1] = start + left;
        uvs[4 * r + 2] = start + right;
        uvs[4 * r + 3] = start + full;
    }

    void SliceRow(int r, Vector3 start, Vector3 left, Vector3 right, Vector3 full)
    {
        positions[4 * r] = start;
        positions[4 * r + 1] = start + left;
        positions[4 * r + 2] = start + right;
        positions[4 * r + 3] = start + full;
    }

    // s.x source widths wide and s.y source heights tall; the borders keep their source size.
    void SliceByScale(Vector3[] p)
    {
        Vector3 s = scale;
        Vector3 ex = p[1] - p[0];
        Vector3 ey = p[2] - p[0];
        var o = new Vector3(p[0].x * s.x, p[0].y * s.y, p[0].z * s.z);
        Vector3 left = ex * borderLeft;
        Vector3 right = ex * (s.x - borderRight);
        Vector3 full = ex * s.x;
        SliceRow(0, o, left, right, full);
        SliceRow(1, o + ey * borderBottom, left, right, full);
        SliceRow(2, o + ey * (s.y - borderTop), left, right, full);
        SliceRow(3, o + ey * s.y, left, right, full);
    }

    // dimensions texture pixels in local units, placed by the anchor; the scale does not enter.
    void SliceByPixels(SpriteDefinition2D d, Vector3[] p)
    {
        Vector2 k = d.texelSize;
        float w = p[1].x - p[0].x;
        float h = p[2].y - p[0].y;
        float top = borderTop * h;
        float bottom = borderBottom * h;
        float left = borderLeft * w;
        float right = borderRight * w;
        float width = dimensions.x * k.x;
        float height = dimensions.y * k.y;
        // An anchor outside the nine points places like the lower left one.
        int point = (int)anchor >= 0 && (int)anchor <= 8 ? (int)anchor : 0;
        int column = point % 3;
        int row = point / 3;
        // Whole pixels, truncated toward zero.
        float ax = column == 0 ? 0.0f : -Truncate(column == 1 ? dimensions.x / 2.0f : dimensions.x);
        float ay = row == 0 ? 0.0f : -Truncate(row == 1 ? dimensions.y / 2.0f : dimensions.y);
        ax *= k.x;
        ay *= k.y;
        float depth = 0.1f;
        if (d.colliderKind == ColliderKind2D.BoxShape && d.colliderVertices != null && d.colliderVertices.Length > 1)
            depth = d.colliderVertices[1].z * scale.z;
        colliderCenter = new Vector3(width / 2.0f + ax, height / 2.0f + ay, 0.0f);
        colliderExtents = new Vector3(width / 2.0f, height / 2.0f, depth);
        var o = new Vector3(ax, ay, 0.0f);
        var leftEdge = new Vector3(left, 0.0f, 0.0f);
        var rightEdge = new Vector3(width - right, 0.0f, 0.0f);
        var full = new Vector3(width, 0.0f, 0.0f);
        SliceRow(0, o, leftEdge, rightEdge, full);
        SliceRow(1, o + new Vector3(0.0f, bottom, 0.0f), leftEdge, rightEdge, full);
        SliceRow(2, o + new Vector3(0.0f, height - top, 0.0f), leftEdge, rightEdge, full);
        SliceRow(3, o + new Vector3(0.0f, height, 0.0f), leftEdge, rightEdge, full);
    }

    static float Truncate(float value)
    {
        return value < 0.0f ? -Mathf.Floor(-value) : Mathf.Floor(value);
    }
}
