using HalvoEngine;

// Under every collection sprite: which collection and sprite it shows, its colour and per-axis scale, and
// what all of them share: switching sprites with the cheapest mesh update, filling vertex arrays from a
// definition, keeping a box or mesh collider in step, and pixel-perfect sizing. The derived classes build
// the mesh itself.
public abstract class BaseSprite2D : MonoBehaviour
{
    public SpriteSheet2D collection;
    public BoxCollider boxCollider;
    public MeshCollider meshCollider;
    public Vector3[] colliderVertexCache;
    public Mesh colliderMesh;
    public Color color = new Color(1.0f, 1.0f, 1.0f, 1.0f);
    public Vector3 scale = new Vector3(1.0f, 1.0f, 1.0f);
    public int spriteId;
    public bool pixelPerfect;

    public virtual bool UsesCollection(SpriteSheet2D collection)
    {
        return this.collection == collection;
    }

    public virtual void ForceRebuild()
    {
        if (spriteId < 0 || spriteId >= DefinitionCount)
            SpriteId = 0;
        Build();
    }

    public virtual bool NeedsBoxCollider()
    {
        return false;
    }

    public abstract void Build();
    public abstract int CurrentVertexCount();
    // May change the vertex count and the triangles.
    public abstract void UpdateGeometry();
    // Same vertex count: positions (and texture coordinates) in place.
    public abstract void UpdateVertices();
    public abstract void UpdateColors();
    public abstract void UpdateMaterial();

    public Color Color
    {
        get { return color; }
        set
        {
            if (value == color)
                return;
            color = value;
            UpdateColors();
        }
    }

    public Vector3 Scale
    {
        get { return scale; }
        set
        {
            if (value == scale)
                return;
            scale = value;
            UpdateVertices();
            UpdateBoxCollider();
        }
    }

    public void FlipX()
    {
        Scale = new Vector3(-scale.x, scale.y, scale.z);
    }

    public void FlipY()
    {
        Scale = new Vector3(scale.x, -scale.y, scale.z);
    }

    public int SpriteId
    {
        get { return spriteId; }
        set
        {
            if (value == spriteId)
                return;
            int count = DefinitionCount;
            if (count == 0)
            {
                Debug.LogError(KitNames.NoSpriteCollection + name);
                return;
            }
            int id = Mathf.Clamp(value, 0, count - 1);
            // Short-circuit order matters: an old id of -1 (after a collection switch) must not build the
            // old sprite through CurrentVertexCount.
            bool cheap = spriteId >= 0 && spriteId < count && CurrentVertexCount() == LengthOf(collection.definitions[id].positions) &&
                         SameLayout(collection.definitions[spriteId], collection.definitions[id]);
            spriteId = id;
            if (cheap)
                UpdateVertices();
            else
                UpdateGeometry();
            UpdateMaterial();
            UpdateBoxCollider();
        }
    }

    public void SwitchCollection(SpriteSheet2D collection, int spriteId)
    {
        if (collection != this.collection)
        {
            this.collection = collection;
            // The next change then always takes the full path.
            this.spriteId = -1;
        }
        SpriteId = spriteId;
    }

    public int GetSpriteIdByName(string name)
    {
        return collection != null ? collection.GetSpriteIndex(name) : 0;
    }

    // None while there is no collection or the id lies outside it.
    public SpriteDefinition2D CurrentDefinition
    {
        get
        {
            if (collection == null || collection.definitions == null || spriteId < 0 || spriteId >= collection.definitions.Length)
                return null;
            return collection.definitions[spriteId];
        }
    }

    public int DefinitionVertexCount()
    {
        SpriteDefinition2D d = CurrentDefinition;
        return d != null ? LengthOf(d.positions) : 0;
    }

    public int DefinitionIndexCount()
    {
        SpriteDefinition2D d = CurrentDefinition;
        return d != null && d.indices != null ? d.indices.Length : 0;
    }

    public Bounds GetBounds()
    {
        SpriteDefinition2D d = CurrentDefinition;
        return Scaled(d != null ? d.bounds : null);
    }

    public Bounds GetFullBounds()
    {
        SpriteDefinition2D d = CurrentDefinition;
        return Scaled(d != null ? d.untrimmedBounds : null);
    }

    Bounds Scaled(Vector3[] box)
    {
        if (box == null || box.Length < 2)
            return new Bounds(Vector3.zero, Vector3.zero);
        return new Bounds(Vector3.Scale(box[0], scale), Vector3.Scale(box[1], scale));
    }

    // Normals and tangents are copied only when the definition has one for each position and the caller's
    // arrays are not empty; a definition whose counts differ from its positions' gives none.
    public void SetGeometry(Vector3[] positions, Vector3[] normals, Vector4[] tangents)
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null || positions == null)
            return;
        int n = LengthOf(d.positions);
        int count = n < positions.Length ? n : positions.Length;
        Vector3[] source = d.positions;
        float sx = scale.x, sy = scale.y, sz = scale.z;
        for (int i = 0; i < count; ++i)
        {
            Vector3 p = source[i];
            positions[i] = new Vector3(p.x * sx, p.y * sy, p.z * sz);
        }
        if (normals != null && normals.Length >= n && n > 0 && LengthOf(d.normals) == n)
            System.Array.Copy(d.normals, normals, n);
        if (tangents != null && tangents.Length >= n && n > 0 && LengthOf(d.tangents) == n)
            System.Array.Copy(d.tangents, tangents, n);
    }

    public void SetColors(Color[] colors)
    {
        if (colors == null)
            return;
        Color c = color;
        if (collection != null && collection.premultipliedAlpha)
            c = new Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        int n = DefinitionVertexCount();
        if (n > colors.Length)
            n = colors.Length;
        for (int i = 0; i < n; ++i)
            colors[i] = c;
    }

    public void UpdateBoxCollider()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null)
            return;
        if (d.colliderKind == ColliderKind2D.BoxShape && boxCollider == null)
        {
            boxCollider = GetComponent<BoxCollider>();
            if (boxCollider == null)
                boxCollider = gameObject.AddComponent<BoxCollider>();
        }
        if (boxCollider == null)
            return;
        switch (d.colliderKind)
        {
            case ColliderKind2D.BoxShape:
                if (d.colliderVertices == null || d.colliderVertices.Length < 2)
                {
                    Debug.LogError(KitNames.NoBoxColliderData + name);
                    return;
                }
                boxCollider.center = Vector3.Scale(d.colliderVertices[0], scale);
                boxCollider.extents = Vector3.Scale(d.colliderVertices[1], scale);
                break;
            case ColliderKind2D.Disabled:
            case ColliderKind2D.MeshShape:
                // Parked far behind the scene rather than removed, so the component stays for later sprites.
                boxCollider.center = new Vector3(0.0f, 0.0f, -100000.0f);
                boxCollider.extents = Vector3.zero;
                break;
        }
    }

    // Run by the derived classes after they built the mesh.
    public void CreateCollider()
    {
        SpriteDefinition2D d = CurrentDefinition;
        if (d == null || d.colliderKind == ColliderKind2D.Untouched)
            return;
        if (GetComponent<Collider>() != null)
        {
            boxCollider = GetComponent<BoxCollider>();
            meshCollider = GetComponent<MeshCollider>();
        }
        if ((NeedsBoxCollider() || d.colliderKind == ColliderKind2D.BoxShape) && meshCollider == null)
        {
            if (boxCollider == null)
                boxCollider = gameObject.AddComponent<BoxCollider>();
        }
        else if (d.colliderKind == ColliderKind2D.MeshShape && boxCollider == null)
        {
            if (meshCollider == null)
                meshCollider = gameObject.AddComponent<MeshCollider>();
            if (colliderMesh == null)
                colliderMesh = new Mesh();
            int count = LengthOf(d.colliderVertices);
            colliderVertexCache = new Vector3[count];
            for (int i = 0; i < count; ++i)
                colliderVertexCache[i] = Vector3.Scale(d.colliderVertices[i], scale);
            // Cleared first: the last sprite's triangles may index past the new vertices.
            colliderMesh.Clear();
            colliderMesh.vertices = colliderVertexCache;
            float product = scale.x * scale.y * scale.z;
            int[] triangles = product >= 0.0f ? d.colliderIndices : d.colliderIndicesFlipped;
            colliderMesh.triangles = triangles ?? new int[0];
            meshCollider.sharedMesh = colliderMesh;
            meshCollider.convex = d.colliderConvex;
            Rigidbody body = GetComponent<Rigidbody>();
            if (body != null)
                body.centerOfMass = Vector3.zero;
        }
        else if (d.colliderKind != ColliderKind2D.Disabled && Application.isPlaying)
        {
            Debug.LogError(KitNames.ConflictingCollider + name);
        }
        UpdateBoxCollider();
    }

    public void FitToScreenPixels()
    {
        float s = 1.0f;
        PixelScaleReference2D reference = PixelScaleReference2D.Instance;
        if (reference != null)
        {
            s = reference.IsOrthographic() ? reference.baseScale
                                           : reference.baseScale + reference.scalePerDepth * transform.position.z;
        }
        else if (PixelCamera2D.Instance != null)
        {
            if (collection != null)
            {
                if (collection.pixelScaleVersion < 2)
                    Debug.LogError(KitNames.OldPixelScaleData + name);
                s = collection.pixelCameraScale;
            }
        }
        else
        {
            Camera main = Camera.main;
            if (main != null)
            {
                s = main.orthographic ? main.orthographicSize
                                      : PixelScaleReference2D.PerspectiveScale(main.fieldOfView,
                                                                               transform.position.z - main.transform.position.z);
            }
            else
            {
                Debug.LogError(KitNames.NoPixelSizingCamera + name);
            }
        }
        if (collection != null)
            s *= collection.scaleMultiplier;
        Scale = new Vector3(Mathf.Sign(scale.x) * s, Mathf.Sign(scale.y) * s, Mathf.Sign(scale.z) * s);
    }

    public virtual void Start()
    {
        if (pixelPerfect)
            FitToScreenPixels();
    }

    protected int DefinitionCount
    {
        get { return collection != null ? collection.Count : 0; }
    }

    static bool SameLayout(SpriteDefinition2D a, SpriteDefinition2D b)
    {
        return a != null && b != null && a.layoutFlag == b.layoutFlag;
    }

    protected static int LengthOf(System.Array values)
    {
        return values != null ? values.Length : 0;
    }
}
