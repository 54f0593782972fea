using HalvoEngine;

// One sprite's quad inside a builder's shared mesh: it writes into the builder's arrays at its own
// indices and raises the builder's change flags, so the builder uploads once a frame.
public class SharedMeshQuad : ISpriteMesh, ILinkedItem<SharedMeshQuad>
{
    protected SpriteRoot sprite;
    protected SpriteMeshBuilder builder;
    SharedMeshQuad nextQuad;
    SharedMeshQuad previousQuad;
    protected Vector3[] vertices;
    protected Vector2[] uvs;
    protected Vector2[] uvs2;
    protected Material material;
    protected Texture texture;
    protected Vector3[] builderVertices;
    protected Vector2[] builderUVs;
    protected Vector2[] builderUVs2;
    protected Color[] builderColors;
    protected bool hidden;
    public int quadIndex;
    public int drawLayer;
    protected bool useUV2;
    public int vertexIndex0, vertexIndex1, vertexIndex2, vertexIndex3;
    public int uvIndex0, uvIndex1, uvIndex2, uvIndex3;
    public int colorIndex0, colorIndex1, colorIndex2, colorIndex3;

    public SharedMeshQuad()
    {
        vertices = new Vector3[4];
        uvs = new Vector2[4];
        uvs2 = new Vector2[4];
    }

    public virtual SpriteRoot Sprite
    {
        get { return sprite; }
        set
        {
            sprite = value;
            if (value != null)
                UpdateColors(value.color);
        }
    }

    public virtual SpriteMeshBuilder Builder
    {
        get { return builder; }
        set
        {
            builder = value;
            material = null;
            if (value != null && value.renderer != null)
                material = value.renderer.sharedMaterial;
            if (material != null)
                texture = material.GetTexture(KitNames.MainTextureProperty);
        }
    }

    public virtual Texture Texture
    {
        get { return texture; }
    }

    public virtual Material Material
    {
        get { return material; }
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

    public void SetBuffers(Vector3[] vertexBuffer, Vector2[] uvBuffer, Vector2[] uv2Buffer, Color[] colorBuffer)
    {
        builderVertices = vertexBuffer;
        builderUVs = uvBuffer;
        builderUVs2 = uv2Buffer;
        builderColors = colorBuffer;
    }

    public virtual void Clear()
    {
        hidden = false;
    }

    public virtual void Init()
    {
        if (sprite == null)
            return;
        if (!sprite.IsStarted)
            sprite.Start();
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
            if (texture != null)
                sprite.UseTextureSize(texture);
            sprite.SetCamera(sprite.renderCamera != null ? sprite.renderCamera : Camera.main);
        }
        sprite.ApplyColor(sprite.color);
    }

    int VertexIndex(int i)
    {
        return i == 0 ? vertexIndex0 : i == 1 ? vertexIndex1 : i == 2 ? vertexIndex2 : vertexIndex3;
    }

    int UVIndex(int i)
    {
        return i == 0 ? uvIndex0 : i == 1 ? uvIndex1 : i == 2 ? uvIndex2 : uvIndex3;
    }

    int ColorIndex(int i)
    {
        return i == 0 ? colorIndex0 : i == 1 ? colorIndex1 : i == 2 ? colorIndex2 : colorIndex3;
    }

    // Indices outside the builder's arrays (a quad not yet placed) write nothing.
    static bool Fits(System.Array array, int index)
    {
        return array != null && index >= 0 && index < array.Length;
    }

    public virtual void UpdateVerts()
    {
        if (hidden)
            return;
        for (int i = 0; i < 4; ++i)
        {
            if (Fits(builderVertices, VertexIndex(i)))
                builderVertices[VertexIndex(i)] = vertices[i];
        }
        if (builder != null)
            builder.vertsChanged = true;
    }

    public virtual void UpdateUVs()
    {
        for (int i = 0; i < 4; ++i)
        {
            if (Fits(builderUVs, UVIndex(i)))
                builderUVs[UVIndex(i)] = uvs[i];
            if (useUV2 && Fits(builderUVs2, UVIndex(i)))
                builderUVs2[UVIndex(i)] = uvs2[i];
        }
        if (builder != null)
            builder.uvsChanged = true;
    }

    public virtual void UpdateColors(Color color)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (Fits(builderColors, ColorIndex(i)))
                builderColors[ColorIndex(i)] = color;
        }
        if (builder != null)
            builder.colorsChanged = true;
    }

    public virtual bool Hidden
    {
        get { return hidden; }
        set
        {
            if (!value)
            {
                hidden = false;
                if (sprite == null)
                    return;
                if (!sprite.pixelPerfect)
                    sprite.SetSize(sprite.width, sprite.height);
                else
                    sprite.ResizeFromFrame();
                return;
            }
            for (int i = 0; i < 4; ++i)
                vertices[i] = Vector3.zero;
            UpdateVerts();
            hidden = true;
        }
    }

    public SharedMeshQuad prev
    {
        get { return previousQuad; }
        set { previousQuad = value; }
    }

    public SharedMeshQuad next
    {
        get { return nextQuad; }
        set { nextQuad = value; }
    }
}
