using HalvoEngine;

// A sprite's own engine mesh, on the sprite's game object with a mesh filter and a mesh renderer.
public class StandaloneSpriteMesh : ISpriteMesh
{
    protected SpriteRoot sprite;
    protected MeshFilter meshFilter;
    protected MeshRenderer meshRenderer;
    protected Mesh mesh;
    protected Texture texture;
    protected Vector3[] vertices;
    protected Color[] colors;
    protected Vector2[] uvs;
    protected Vector2[] uvs2;
    protected int[] triangles;
    protected bool useUV2;

    public StandaloneSpriteMesh()
    {
        vertices = new Vector3[4];
        colors = new Color[4];
        uvs = new Vector2[4];
        uvs2 = new Vector2[4];
        triangles = new int[6];
    }

    public virtual SpriteRoot Sprite
    {
        get { return sprite; }
        set
        {
            sprite = value;
            if (value == null)
                return;
            if (value.SpriteMesh != this)
                value.SpriteMesh = this;
            GameObject owner = value.gameObject;
            meshFilter = owner.GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = owner.AddComponent<MeshFilter>();
            meshRenderer = owner.GetComponent<MeshRenderer>();
            if (meshRenderer == null)
                meshRenderer = owner.AddComponent<MeshRenderer>();
            mesh = meshFilter != null ? meshFilter.sharedMesh : null;
            if (meshRenderer != null && meshRenderer.sharedMaterial != null)
                texture = meshRenderer.sharedMaterial.GetTexture(KitNames.MainTextureProperty);
        }
    }

    public virtual Texture Texture
    {
        get { return texture; }
    }

    public virtual Material Material
    {
        get { return meshRenderer != null ? meshRenderer.sharedMaterial : null; }
    }

    public virtual Vector3[] Vertices
    {
        get { return vertices; }
    }

    public virtual Vector2[] UVs
    {
        get { return uvs; }
    }

    public virtual Vector2[] UVs2
    {
        get { return uvs2; }
    }

    public virtual bool UseUV2
    {
        get { return useUV2; }
        set { useUV2 = value; }
    }

    public virtual void SetMaterial(Material material)
    {
        if (meshRenderer == null)
            return;
        meshRenderer.sharedMaterial = material;
        texture = material != null ? material.mainTexture : null;
        if (sprite != null && texture != null)
            sprite.UseTextureSize(texture);
    }

    public virtual Mesh Mesh
    {
        get
        {
            if (mesh == null)
                CreateMesh();
            return mesh;
        }
        set { mesh = value; }
    }

    // The mesh as it stands, without making one.
    internal Mesh CurrentMesh
    {
        get { return mesh; }
    }

    public void CreateMesh()
    {
        if (meshFilter == null)
            return;
        meshFilter.sharedMesh = new Mesh();
        mesh = meshFilter.sharedMesh;
        if (sprite != null && sprite.persistent && mesh != null)
            Object.DontDestroyOnLoad(mesh);
    }

    public virtual void Init()
    {
        if (sprite == null)
            return;
        if (mesh == null)
            CreateMesh();
        if (mesh != null)
        {
            mesh.Clear();
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = colors;
            mesh.triangles = triangles;
        }
        SetWindingOrder((int)sprite.winding);
        if (!sprite.uvsInitialized)
        {
            sprite.InitUVs();
            sprite.uvsInitialized = true;
        }
        sprite.SetPixelInset(sprite.pixelInset);
        if (!sprite.pixelPerfect)
        {
            if (!sprite.hideAtStart)
                sprite.SetSize(sprite.width, sprite.height);
        }
        else
        {
            if (texture == null && meshRenderer != null && meshRenderer.sharedMaterial != null)
                texture = meshRenderer.sharedMaterial.GetTexture(KitNames.MainTextureProperty);
            if (texture != null)
                sprite.UseTextureSize(texture);
            sprite.SetCamera(sprite.renderCamera != null ? sprite.renderCamera : Camera.main);
        }
        if (mesh != null)
            mesh.RecalculateNormals();
        sprite.ApplyColor(sprite.color);
    }

    // Before Init the sprite may already size itself: the arrays keep what it wrote, and Init hands them over.
    public virtual void UpdateVerts()
    {
        if (mesh == null)
            return;
        mesh.vertices = vertices;
        mesh.RecalculateBounds();
    }

    public virtual void UpdateUVs()
    {
        if (mesh == null)
            return;
        mesh.uv = uvs;
        if (useUV2)
            mesh.uv2 = uvs2;
    }

    public virtual void UpdateColors(Color color)
    {
        for (int i = 0; i < 4; ++i)
            colors[i] = color;
        if (mesh != null)
            mesh.colors = colors;
    }

    public virtual bool Hidden
    {
        get { return meshRenderer == null || !meshRenderer.enabled; }
        set
        {
            if (meshRenderer != null)
                meshRenderer.enabled = !value;
        }
    }

    // The same two triangles for either winding: a counter-clockwise sprite mirrors its vertices instead.
    public virtual void SetWindingOrder(int winding)
    {
        triangles[0] = 0;
        triangles[1] = 3;
        triangles[2] = 1;
        triangles[3] = 3;
        triangles[4] = 2;
        triangles[5] = 1;
        if (mesh != null)
            mesh.triangles = triangles;
    }

    public int[] Triangles
    {
        get { return triangles; }
    }

    public void MakePersistent()
    {
        if (mesh != null)
            Object.DontDestroyOnLoad(mesh);
    }
}
