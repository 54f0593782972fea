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
        mesh.Clear();
        mesh.vertices = positions;
        mesh.normals = normals;
        mesh.tangents = tangents;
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
        mesh.Clear();
        mesh.vertices = positions;
        mesh.normals = normals;
        mesh.tangents = tangents;
        mesh.colors = colors;
        mesh.uv = d.uvs;
        mesh.bounds = GetBounds();
        mesh.triangles = d.indices;
    }

    public override void UpdateVertices()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        int n = LengthOf(d.positions);
        if (mesh == null || positions == null || positions.Length != n)
        {
            // Not built yet, or the count changed under us: only the full refill fits.
            UpdateGeometry();
            return;
        }
        ResizeChannels(d, n);
        SetGeometry(positions, normals, tangents);
        mesh.vertices = positions;
        mesh.normals = normals;
        mesh.tangents = tangents;
        mesh.uv = d.uvs;
        mesh.bounds = GetBounds();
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
        if (mesh == null || colors == null)
            return;
        SetColors(colors);
        mesh.colors = colors;
    }

    public override void UpdateMaterial()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        if (meshRenderer == null)
            meshRenderer = GetComponent<Renderer>();
        if (meshRenderer != null && meshRenderer.sharedMaterial != d.material)
            meshRenderer.material = d.material;
    }
}
