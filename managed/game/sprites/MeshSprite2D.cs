using HalvoEngine;

// The plain collection sprite: one definition drawn as authored, scaled per axis and coloured. Sprite
// changes between definitions of one shape and colour changes touch as little of the mesh as they can.
public class MeshSprite2D : BaseSprite2D
{
    public Mesh mesh;
    // The arrays last written to the mesh; reallocated only when a definition with other counts comes in.
    public Vector3[] positions;
    public Vector3[] normals;
    public Vector4[] tangents;
    public Color[] colors;

    MeshFilter meshFilter;
    Renderer meshRenderer;
    // What the mesh holds of the two optional channels: writing an empty channel over an empty one is
    // skipped, as it changes nothing.
    int meshNormalCount;
    int meshTangentCount;
    // The bounds last given to the mesh, while nothing else has changed them (a clear or a new vertex
    // count does): a switch between frames of one size writes no bounds.
    // The mesh's vertices are those of positions (false after a clear or a new mesh).
    bool meshVerticesKnown;
    Vector3 meshBoundsCenter;
    Vector3 meshBoundsSize;
    bool meshBoundsKnown;
    // The material the renderer was last seen with or given; the renderer's material belongs to the sprite,
    // so a switch to a sprite of the same material reads nothing back.
    Material shownMaterial;
    bool shownMaterialKnown;

    public virtual void Awake()
    {
        if (mesh == null)
            CreateMesh();
        if (collection != null)
        {
            if (spriteId < 0 || spriteId >= DefinitionCount)
                spriteId = 0;
            Build();
        }
    }

    public virtual void OnDestroy()
    {
        if (mesh != null)
            Destroy(mesh);
        if (colliderMesh != null)
            Destroy(colliderMesh);
    }

    void CreateMesh()
    {
        mesh = new Mesh();
        meshBoundsKnown = false;
        meshVerticesKnown = false;
        if (meshFilter == null)
            meshFilter = GetComponent<MeshFilter>();
        if (meshFilter != null)
            meshFilter.mesh = mesh;
    }

    // A channel is kept only when the definition has one entry for each position.
    protected static int ChannelCount(System.Array channel, int vertexCount)
    {
        return LengthOf(channel) == vertexCount ? vertexCount : 0;
    }

    protected static int ChannelCount(Vector3[] channel, int vertexCount)
    {
        return LengthOf(channel) == vertexCount ? vertexCount : 0;
    }

    protected static int ChannelCount(Vector4[] channel, int vertexCount)
    {
        return LengthOf(channel) == vertexCount ? vertexCount : 0;
    }

    public override void Build()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
        {
            Debug.LogError(KitNames.NoSpriteCollection + name);
            return;
        }
        int n = LengthOf(d.positions);
        positions = new Vector3[n];
        colors = new Color[n];
        normals = new Vector3[ChannelCount(d.normals, n)];
        tangents = new Vector4[ChannelCount(d.tangents, n)];
        SetGeometry(positions, normals, tangents);
        SetColors(colors);
        if (mesh == null)
            CreateMesh();
        ClearMesh();
        WriteVertices();
        WriteChannels();
        mesh.colors = colors;
        mesh.uv = d.uvs;
        mesh.triangles = d.indices;
        UpdateMaterial();
        CreateCollider();
    }

    public override int CurrentVertexCount()
    {
        if (positions == null)
            Build();
        return LengthOf(positions);
    }

    public override void UpdateGeometry()
    {
        if (mesh == null)
            Build();
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        int n = LengthOf(d.positions);
        if (positions == null || positions.Length != n)
        {
            positions = new Vector3[n];
            colors = new Color[n];
        }
        ResizeChannels(d, n);
        SetGeometry(positions, normals, tangents);
        SetColors(colors);
        ClearMesh();
        WriteVertices();
        WriteChannels();
        mesh.colors = colors;
        mesh.uv = d.uvs;
        WriteBounds(d);
        mesh.triangles = d.indices;
    }

    public override void UpdateVertices()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        int n = LengthOf(d.positions);
        if ((object)mesh == null || positions == null || positions.Length != n || normals == null || tangents == null)
        {
            // Not built yet, or the count changed under us: only the full refill fits.
            UpdateGeometry();
            return;
        }
        ResizeChannels(d, n);
        bool moved = FillPositions(d, positions);
        FillChannels(d, normals, tangents);
        // Frames of one size often share their positions: then only the texture coordinates change.
        if (moved || !meshVerticesKnown)
            WriteVertices();
        WriteChannels();
        mesh.uv = d.uvs;
        WriteBounds(d);
    }

    // GetBounds, written only when it differs from what the mesh holds; compared field by field, as this
    // runs on every switch.
    void WriteBounds(SpriteDefinition2D d)
    {
        Vector3[] box = d.bounds;
        Vector3 k = scale;
        Vector3 c, s;
        if (box != null && box.Length >= 2)
        {
            Vector3 bc = box[0];
            Vector3 bs = box[1];
            c = new Vector3(bc.x * k.x, bc.y * k.y, bc.z * k.z);
            s = new Vector3(bs.x * k.x, bs.y * k.y, bs.z * k.z);
        }
        else
        {
            c = new Vector3(0.0f, 0.0f, 0.0f);
            s = c;
        }
        if (meshBoundsKnown && c.x == meshBoundsCenter.x && c.y == meshBoundsCenter.y && c.z == meshBoundsCenter.z &&
            s.x == meshBoundsSize.x && s.y == meshBoundsSize.y && s.z == meshBoundsSize.z)
            return;
        mesh.bounds = new Bounds(c, s);
        meshBoundsCenter = c;
        meshBoundsSize = s;
        meshBoundsKnown = true;
    }

    void WriteVertices()
    {
        mesh.vertices = positions;
        meshVerticesKnown = true;
    }

    void ClearMesh()
    {
        mesh.Clear();
        meshNormalCount = 0;
        meshTangentCount = 0;
        meshBoundsKnown = false;
        meshVerticesKnown = false;
    }

    void WriteChannels()
    {
        if (normals.Length != 0 || meshNormalCount != 0)
        {
            mesh.normals = normals;
            meshNormalCount = normals.Length;
        }
        if (tangents.Length != 0 || meshTangentCount != 0)
        {
            mesh.tangents = tangents;
            meshTangentCount = tangents.Length;
        }
    }

    void ResizeChannels(SpriteDefinition2D d, int n)
    {
        int normalCount = ChannelCount(d.normals, n);
        if (normals == null || normals.Length != normalCount)
            normals = new Vector3[normalCount];
        int tangentCount = ChannelCount(d.tangents, n);
        if (tangents == null || tangents.Length != tangentCount)
            tangents = new Vector4[tangentCount];
    }

    public override void UpdateColors()
    {
        if ((object)mesh == null || colors == null)
            return;
        SetColors(colors);
        mesh.colors = colors;
    }

    public override void UpdateMaterial()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        Material wanted = d.material;
        if (shownMaterialKnown && ReferenceEquals(shownMaterial, wanted))
            return;
        if (IsNone(meshRenderer))
            meshRenderer = GetComponent<Renderer>();
        if ((object)meshRenderer == null)
            return;
        Material shown = meshRenderer.sharedMaterial;
        // The same wrapper is the same material; only others need the engine's comparison.
        if (!ReferenceEquals(shown, wanted) && shown != wanted)
            meshRenderer.material = wanted;
        shownMaterial = wanted;
        shownMaterialKnown = true;
    }
}
