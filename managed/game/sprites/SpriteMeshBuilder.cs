using System.Collections.Generic;
using HalvoEngine;

// Draws many managed sprites through one skinned mesh: one quad and one bone per sprite, the bone being
// the sprite's own transform, so moving a sprite rewrites no vertex. Sprites write their corners, texture
// coordinates and colours into the builder's arrays through their quad records and raise the change
// flags; the builder pushes what changed to the mesh once a frame.
public class SpriteMeshBuilder : MonoBehaviour
{
    // The method the scheduled bounds update invokes by name.
    const string BoundsUpdateMethod = "UpdateBounds";

    protected LinkedItemList<SharedMeshQuad> freeQuads = new LinkedItemList<SharedMeshQuad>();
    protected SharedMeshQuad[] quads;
    protected LinkedItemList<SharedMeshQuad> activeQuads = new LinkedItemList<SharedMeshQuad>();
    protected List<SharedMeshQuad> drawOrder = new List<SharedMeshQuad>();
    protected DrawLayerComparer drawLayerComparer = new DrawLayerComparer();
    protected List<SpriteRoot> pendingClients;
    protected SkinnedMeshRenderer skinnedRenderer;
    protected Mesh mesh;
    protected Texture texture;
    protected Transform[] bones;
    protected BoneWeight[] boneWeights;
    protected Matrix4x4[] bindPoses;
    protected Vector3[] vertices;
    protected int[] triangles;
    protected Vector2[] uvs;
    protected Vector2[] uvs2;
    protected Color[] colors;
    public int winding = 1;
    public int allocBlockSize = 10;
    public bool autoUpdateBounds = true;
    public bool drawBoundingBox;
    public bool persistent;
    protected bool initialized;
    [System.NonSerialized]
    public bool vertsChanged;
    [System.NonSerialized]
    public bool uvsChanged;
    [System.NonSerialized]
    public bool colorsChanged;
    [System.NonSerialized]
    public bool vertCountChanged;
    [System.NonSerialized]
    public bool updateBounds;
    public float boundsUpdateInterval;
    long[] sortKeys;
    SharedMeshQuad[] sortItems;

    public virtual void Awake()
    {
        if (pendingClients == null)
            pendingClients = new List<SpriteRoot>();
        skinnedRenderer = GetComponent<SkinnedMeshRenderer>();
        if (skinnedRenderer != null && skinnedRenderer.sharedMaterial != null)
            texture = skinnedRenderer.sharedMaterial.GetTexture(KitNames.MainTextureProperty);
        if (skinnedRenderer != null)
        {
            if (skinnedRenderer.sharedMesh == null)
                skinnedRenderer.sharedMesh = new Mesh();
            mesh = skinnedRenderer.sharedMesh;
        }
        else
        {
            // Without a renderer the quads still get a mesh to go to; nothing draws it.
            mesh = new Mesh();
        }
        if (persistent)
        {
            DontDestroyOnLoad(this);
            DontDestroyOnLoad(mesh);
        }
        EnlargeArrays(allocBlockSize);
        transform.rotation = Quaternion.identity;
        initialized = true;
        for (int i = 0; i < pendingClients.Count; ++i)
            AddSprite(pendingClients[i]);
    }

    void InitArrays()
    {
        bones = new Transform[] { transform };
        bindPoses = new Matrix4x4[1];
        SharedMeshQuad first = new SharedMeshQuad();
        first.quadIndex = 0;
        first.vertexIndex0 = 0;
        first.vertexIndex1 = 1;
        first.vertexIndex2 = 2;
        first.vertexIndex3 = 3;
        quads = new SharedMeshQuad[] { first };
        vertices = new Vector3[4];
        uvs = new Vector2[4];
        uvs2 = new Vector2[4];
        colors = new Color[4];
        triangles = new int[6];
        boneWeights = new BoneWeight[4];
        SetBoneWeights(first);
    }

    static T[] Grow<T>(T[] old, int added)
    {
        T[] grown = new T[old.Length + added];
        System.Array.Copy(old, grown, old.Length);
        return grown;
    }

    protected void EnlargeArrays(int count)
    {
        // A block size below one still hands out quads.
        if (count < 1)
            count = 1;
        int oldCount;
        if (quads == null)
        {
            InitArrays();
            oldCount = 0;
            count -= 1;
        }
        else
        {
            oldCount = quads.Length;
        }
        quads = Grow(quads, count);
        bones = Grow(bones, count);
        bindPoses = Grow(bindPoses, count);
        vertices = Grow(vertices, 4 * count);
        boneWeights = Grow(boneWeights, 4 * count);
        uvs = Grow(uvs, 4 * count);
        uvs2 = Grow(uvs2, 4 * count);
        colors = Grow(colors, 4 * count);
        triangles = Grow(triangles, 6 * count);
        for (int q = 0; q < oldCount; ++q)
            quads[q].SetBuffers(vertices, uvs, uvs2, colors);
        Transform own = transform;
        for (int q = oldCount; q < quads.Length; ++q)
        {
            SharedMeshQuad record = new SharedMeshQuad();
            quads[q] = record;
            record.quadIndex = q;
            record.Builder = this;
            record.SetBuffers(vertices, uvs, uvs2, colors);
            int v = 4 * q;
            record.vertexIndex0 = record.uvIndex0 = record.colorIndex0 = v;
            record.vertexIndex1 = record.uvIndex1 = record.colorIndex1 = v + 1;
            record.vertexIndex2 = record.uvIndex2 = record.colorIndex2 = v + 2;
            record.vertexIndex3 = record.uvIndex3 = record.colorIndex3 = v + 3;
            freeQuads.Add(record);
            int t = 6 * q;
            triangles[t] = v;
            triangles[t + 1] = v + 3;
            triangles[t + 2] = v + 1;
            triangles[t + 3] = v + 3;
            triangles[t + 4] = v + 2;
            triangles[t + 5] = v + 1;
            drawOrder.Add(record);
            bones[q] = own;
            bindPoses[q] = own.worldToLocalMatrix * own.localToWorldMatrix;
            SetBoneWeights(record);
        }
        vertsChanged = true;
        uvsChanged = true;
        colorsChanged = true;
        vertCountChanged = true;
    }

    void SetBoneWeights(SharedMeshQuad record)
    {
        SetBoneWeight(record.vertexIndex0, record.quadIndex);
        SetBoneWeight(record.vertexIndex1, record.quadIndex);
        SetBoneWeight(record.vertexIndex2, record.quadIndex);
        SetBoneWeight(record.vertexIndex3, record.quadIndex);
    }

    void SetBoneWeight(int vertex, int bone)
    {
        BoneWeight weight = boneWeights[vertex];
        weight.boneIndex0 = bone;
        weight.weight0 = 1.0f;
        boneWeights[vertex] = weight;
    }

    public SharedMeshQuad AddSprite(SpriteRoot client)
    {
        if (client == null)
            return null;
        if (client.meshBuilder == this && client.addedToBuilder)
            return client.spriteMesh as SharedMeshQuad;
        if (!initialized)
        {
            if (pendingClients == null)
                pendingClients = new List<SpriteRoot>();
            pendingClients.Add(client);
            return null;
        }
        if (freeQuads.IsEmpty)
            EnlargeArrays(allocBlockSize);
        int q = freeQuads.First.quadIndex;
        freeQuads.Remove(freeQuads.First);
        SharedMeshQuad record = quads[q];
        client.SpriteMesh = record;
        client.meshBuilder = this;
        client.addedToBuilder = true;
        record.drawLayer = client.drawLayer;
        Transform bone = client.transform;
        bones[q] = bone;
        bindPoses[q] = bone.worldToLocalMatrix * bone.localToWorldMatrix;
        activeQuads.Add(record);
        record.Init();
        SortDrawOrder();
        vertCountChanged = true;
        vertsChanged = true;
        uvsChanged = true;
        return record;
    }

    public SharedMeshQuad AddSprite(GameObject holder)
    {
        if (holder == null)
            return null;
        SpriteRoot client = (SpriteRoot)holder.GetComponent(typeof(SpriteRoot));
        if (client == null)
            return null;
        return AddSprite(client);
    }

    public SpriteRoot CreateSprite(GameObject prefab)
    {
        return CreateSprite(prefab, Vector3.zero, Quaternion.identity);
    }

    public SpriteRoot CreateSprite(GameObject prefab, Vector3 position, Quaternion rotation)
    {
        GameObject clone = (GameObject)Instantiate(prefab, position, rotation);
        if (clone == null)
            return null;
        SpriteRoot client = (SpriteRoot)clone.GetComponent(typeof(SpriteRoot));
        AddSprite(clone);
        return client;
    }

    public void RemoveSprite(SpriteRoot client)
    {
        if (client == null)
            return;
        SharedMeshQuad record = client.spriteMesh as SharedMeshQuad;
        if (record == null)
            return;
        if (client.meshBuilder == this)
        {
            client.meshBuilder = null;
            client.addedToBuilder = false;
        }
        RemoveQuad(record);
    }

    public void RemoveQuad(SharedMeshQuad record)
    {
        if (record == null)
            return;
        if (vertices != null)
        {
            ZeroVertex(record.vertexIndex0);
            ZeroVertex(record.vertexIndex1);
            ZeroVertex(record.vertexIndex2);
            ZeroVertex(record.vertexIndex3);
        }
        activeQuads.Remove(record);
        if (this != null && bones != null && record.quadIndex >= 0 && record.quadIndex < bones.Length)
            bones[record.quadIndex] = transform;
        record.Clear();
        SpriteRoot client = record.Sprite;
        if (client != null && ReferenceEquals(client.spriteMesh, record))
            client.SpriteMesh = null;
        record.Sprite = null;
        freeQuads.Add(record);
        vertsChanged = true;
    }

    void ZeroVertex(int index)
    {
        if (index >= 0 && index < vertices.Length)
            vertices[index] = Vector3.zero;
    }

    public bool ContainsClient(SpriteRoot client)
    {
        if (!activeQuads.Rewind())
            return false;
        do
        {
            if (activeQuads.Current.Sprite == client)
                return true;
        } while (activeQuads.MoveNext());
        return false;
    }

    public SharedMeshQuad GetQuad(int index)
    {
        if (quads == null || index < 0 || index >= quads.Length)
            return null;
        return quads[index];
    }

    // The record from draw position 'from' goes to 'to'; the blocks between move one block towards its old
    // place.
    void MoveBlock(int from, int to)
    {
        SharedMeshQuad record = drawOrder[from];
        int p = 6 * from;
        int t0 = triangles[p], t1 = triangles[p + 1], t2 = triangles[p + 2];
        int t3 = triangles[p + 3], t4 = triangles[p + 4], t5 = triangles[p + 5];
        if (from < to)
        {
            System.Array.Copy(triangles, 6 * (from + 1), triangles, p, 6 * (to - from));
            for (int k = from; k < to; ++k)
                drawOrder[k] = drawOrder[k + 1];
        }
        else if (from > to)
        {
            System.Array.Copy(triangles, 6 * to, triangles, 6 * (to + 1), 6 * (from - to));
            for (int k = from; k > to; --k)
                drawOrder[k] = drawOrder[k - 1];
        }
        int q = 6 * to;
        triangles[q] = t0;
        triangles[q + 1] = t1;
        triangles[q + 2] = t2;
        triangles[q + 3] = t3;
        triangles[q + 4] = t4;
        triangles[q + 5] = t5;
        drawOrder[to] = record;
        vertCountChanged = true;
    }

    public void MoveToFront(SharedMeshQuad record)
    {
        int at = drawOrder.IndexOf(record);
        if (at < 0)
            return;
        int last = drawOrder.Count - 1;
        record.drawLayer = drawOrder[last].drawLayer + 1;
        MoveBlock(at, last);
    }

    public void MoveToBack(SharedMeshQuad record)
    {
        int at = drawOrder.IndexOf(record);
        if (at < 0)
            return;
        record.drawLayer = drawOrder[0].drawLayer - 1;
        MoveBlock(at, 0);
    }

    public void MoveInFrontOf(SharedMeshQuad record, SharedMeshQuad other)
    {
        int at = drawOrder.IndexOf(record);
        int target = drawOrder.IndexOf(other);
        if (at < 0 || target < 0 || at > target)
            return;
        record.drawLayer = other.drawLayer + 1;
        MoveBlock(at, target);
    }

    public void MoveBehind(SharedMeshQuad record, SharedMeshQuad other)
    {
        int at = drawOrder.IndexOf(record);
        int target = drawOrder.IndexOf(other);
        if (at < 0 || target < 0 || at < target)
            return;
        record.drawLayer = other.drawLayer - 1;
        MoveBlock(at, target);
    }

    // Ascending draw layer, as drawLayerComparer orders; equal layers by quad number, so the order does not
    // shuffle from one sort to the next. One keyed sort of plain numbers, no comparer calls.
    void SortByLayer()
    {
        int count = drawOrder.Count;
        if (sortKeys == null || sortKeys.Length != count)
        {
            sortKeys = new long[count];
            sortItems = new SharedMeshQuad[count];
        }
        for (int k = 0; k < count; ++k)
        {
            SharedMeshQuad record = drawOrder[k];
            sortKeys[k] = ((long)record.drawLayer << 32) | (uint)record.quadIndex;
            sortItems[k] = record;
        }
        System.Array.Sort(sortKeys, sortItems);
        for (int k = 0; k < count; ++k)
            drawOrder[k] = sortItems[k];
    }

    public void SortDrawOrder()
    {
        SortByLayer();
        int count = drawOrder.Count;
        if (triangles == null || triangles.Length < 6 * count)
            return;
        bool clockwise = winding != 0;
        for (int k = 0; k < count; ++k)
        {
            SharedMeshQuad record = drawOrder[k];
            int p = 6 * k;
            int a = record.vertexIndex0, b = record.vertexIndex1, c = record.vertexIndex2, d = record.vertexIndex3;
            if (clockwise)
            {
                triangles[p] = a;
                triangles[p + 1] = d;
                triangles[p + 2] = b;
                triangles[p + 3] = d;
                triangles[p + 4] = c;
                triangles[p + 5] = b;
            }
            else
            {
                triangles[p] = a;
                triangles[p + 1] = b;
                triangles[p + 2] = d;
                triangles[p + 3] = d;
                triangles[p + 4] = b;
                triangles[p + 5] = c;
            }
        }
        vertCountChanged = true;
    }

    public void UpdatePositions()
    {
        vertsChanged = true;
    }

    public void UpdateUVs()
    {
        uvsChanged = true;
    }

    public void UpdateColors()
    {
        colorsChanged = true;
    }

    public void UpdateBounds()
    {
        updateBounds = true;
    }

    public void ScheduleBoundsUpdate(float interval)
    {
        boundsUpdateInterval = interval;
        InvokeRepeating(BoundsUpdateMethod, interval, interval);
    }

    public void CancelBoundsUpdate()
    {
        CancelInvoke(BoundsUpdateMethod);
    }

    public bool IsInitialized()
    {
        return initialized;
    }

    public Vector2 PixelSizeToUVSize(Vector2 p)
    {
        if (texture == null)
            return Vector2.zero;
        return new Vector2(p.x / texture.width, p.y / texture.height);
    }

    public Vector2 PixelSizeToUVSize(int x, int y)
    {
        return PixelSizeToUVSize(new Vector2(x, y));
    }

    public Vector2 PixelPointToUVPoint(Vector2 p)
    {
        if (texture == null)
            return Vector2.zero;
        return new Vector2(p.x / (texture.width - 1), 1.0f - p.y / (texture.height - 1));
    }

    public Vector2 PixelPointToUVPoint(int x, int y)
    {
        return PixelPointToUVPoint(new Vector2(x, y));
    }

    // Second texture coordinates only go up when some sprite blends frames: the others never write them.
    bool AnyQuadUsesUV2()
    {
        if (!activeQuads.Rewind())
            return false;
        do
        {
            if (activeQuads.Current.UseUV2)
                return true;
        } while (activeQuads.MoveNext());
        return false;
    }

    void UploadUVs()
    {
        mesh.uv = uvs;
        if (AnyQuadUsesUV2())
            mesh.uv2 = uvs2;
    }

    void Rebuild()
    {
        vertCountChanged = false;
        vertsChanged = false;
        uvsChanged = false;
        colorsChanged = false;
        updateBounds = false;
        if (skinnedRenderer != null)
            skinnedRenderer.bones = bones;
        mesh.Clear();
        mesh.vertices = vertices;
        mesh.bindposes = bindPoses;
        mesh.boneWeights = boneWeights;
        UploadUVs();
        mesh.colors = colors;
        mesh.triangles = triangles;
    }

    public virtual void LateUpdate()
    {
        if (mesh == null)
            return;
        if (vertCountChanged)
        {
            Rebuild();
            mesh.RecalculateNormals();
            if (autoUpdateBounds)
                mesh.RecalculateBounds();
            return;
        }
        if (vertsChanged)
        {
            vertsChanged = false;
            if (autoUpdateBounds)
                updateBounds = true;
            mesh.vertices = vertices;
        }
        if (updateBounds)
        {
            mesh.RecalculateBounds();
            updateBounds = false;
        }
        if (colorsChanged)
        {
            colorsChanged = false;
            mesh.colors = colors;
        }
        if (uvsChanged)
        {
            uvsChanged = false;
            UploadUVs();
        }
    }

    // Edit time only: while the game runs the late update uploads.
    public virtual void Update()
    {
        if (Application.isPlaying || mesh == null)
            return;
        if (vertCountChanged)
        {
            Rebuild();
            return;
        }
        if (vertsChanged)
        {
            vertsChanged = false;
            updateBounds = true;
            mesh.vertices = vertices;
        }
        if (updateBounds)
        {
            mesh.RecalculateBounds();
            updateBounds = false;
        }
        if (colorsChanged)
        {
            colorsChanged = false;
            mesh.colors = colors;
        }
        if (uvsChanged)
        {
            uvsChanged = false;
            UploadUVs();
        }
    }

    public virtual void OnDrawGizmos()
    {
        if (drawBoundingBox)
            DrawBoundsGizmo();
    }

    public virtual void OnDrawGizmosSelected()
    {
        DrawBoundsGizmo();
    }

    void DrawBoundsGizmo()
    {
        if (Application.isPlaying || skinnedRenderer == null)
            return;
        Bounds box = skinnedRenderer.bounds;
        Vector3 centre = box.center;
        Vector3 size = box.size;
        float s = 0.015f * Mathf.Max(size.x, Mathf.Max(size.y, size.z));
        Gizmos.color = Color.yellow;
        Gizmos.DrawLine(centre - Vector3.up * s, centre + Vector3.up * s);
        Gizmos.DrawLine(centre - Vector3.right * s, centre + Vector3.right * s);
        Gizmos.DrawLine(centre - Vector3.forward * s, centre + Vector3.forward * s);
        Gizmos.DrawWireCube(centre, size);
    }

    // What tests and tools read of the shared mesh.
    public Mesh SharedMesh
    {
        get { return mesh; }
    }

    public int QuadCount
    {
        get { return quads != null ? quads.Length : 0; }
    }

    public int[] Triangles
    {
        get { return triangles; }
    }

    public Vector3[] Vertices
    {
        get { return vertices; }
    }

    public Vector2[] UVs2
    {
        get { return uvs2; }
    }

    public Transform[] Bones
    {
        get { return bones; }
    }

    public List<SharedMeshQuad> DrawOrder
    {
        get { return drawOrder; }
    }

    public SharedMeshQuad FirstFreeQuad
    {
        get { return freeQuads.First; }
    }
}
