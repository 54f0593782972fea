using System.Collections.Generic;
using HalvoEngine;

// Draws many sprites of one sheet as a single static mesh, one submesh per run of sprites that share a
// material, and gives the object a mesh collider made from the sprites' collider shapes.
public class ProceduralMeshBase : MonoBehaviour, ISpriteSheetUser
{
    // The most vertices the engine takes into one mesh (Mesh.vertices refuses more).
    const int MaxVertices = 65000;
    const int OpaqueQueue = 2000;

    public BatchedSprite2D[] batchedSprites;
    public SpriteSheet2D spriteSheet;
    public Mesh renderMesh;
    public Mesh colliderMesh;
    public int dataVersion;
    public Vector3 batchScale = new Vector3(1.0f, 1.0f, 1.0f);

    public static int CurrentDataVersion = 1;

    [System.NonSerialized] Vector3[] scratchVertices;
    [System.NonSerialized] Color[] scratchColors;
    [System.NonSerialized] Vector2[] scratchUvs;

    public bool UsesSpriteSheet(SpriteSheet2D sheet)
    {
        return spriteSheet == sheet;
    }

    public void ForceBuild()
    {
        Build();
    }

    void Start()
    {
        renderMesh = new Mesh();
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
            filter.mesh = renderMesh;
        Build();
    }

    public bool UpgradeData()
    {
        if (dataVersion == CurrentDataVersion)
            return false;
        if (batchScale == new Vector3(0.0f, 0.0f, 0.0f))
            batchScale = new Vector3(1.0f, 1.0f, 1.0f);
        dataVersion = CurrentDataVersion;
        return true;
    }

    public void Build()
    {
        UpgradeData();
        if (renderMesh != null)
            renderMesh.Clear();
        if (colliderMesh != null)
        {
            Destroy(colliderMesh);
            colliderMesh = null;
        }
        if (spriteSheet != null && batchedSprites != null && batchedSprites.Length > 0)
        {
            if (BuildRenderMesh())
                BuildCollider();
        }
    }

    // The record's definition, or null for a record the sheet cannot draw.
    SpriteDefinition2D DefinitionOf(BatchedSprite2D record)
    {
        SpriteDefinition2D[] definitions = spriteSheet.definitions;
        if (record == null || definitions == null || record.spriteId < 0 || record.spriteId >= definitions.Length)
            return null;
        SpriteDefinition2D d = definitions[record.spriteId];
        if (d == null || d.positions == null || d.uvs == null || d.indices == null || d.uvs.Length < d.positions.Length ||
            !ProceduralColliderMesh.IndicesWithin(d.indices, d.positions.Length))
            return null;
        return d;
    }

    Vector3 Place(Vector3 p, BatchedSprite2D record)
    {
        Vector3 q = Vector3.Scale(p, record.scale);
        q = record.rotation * q;
        q = q + record.position;
        return Vector3.Scale(q, batchScale);
    }

    void SortByRenderQueue()
    {
        List<BatchedSprite2D> opaque = new List<BatchedSprite2D>(batchedSprites.Length);
        List<BatchedSprite2D> others = new List<BatchedSprite2D>();
        foreach (BatchedSprite2D record in batchedSprites)
        {
            SpriteDefinition2D d = DefinitionOf(record);
            if (d != null && d.material != null && d.material.renderQueue == OpaqueQueue)
                opaque.Add(record);
            else
                others.Add(record);
        }
        opaque.AddRange(others);
        batchedSprites = opaque.ToArray();
    }

    // False when the batch cannot be drawn at all; the mesh then stays cleared.
    bool BuildRenderMesh()
    {
        long count = 0;
        BatchedSprite2D badRecord = null;
        foreach (BatchedSprite2D record in batchedSprites)
        {
            SpriteDefinition2D d = DefinitionOf(record);
            if (d == null)
            {
                badRecord = badRecord ?? record ?? new BatchedSprite2D {spriteId = -1};
                continue;
            }
            count += d.positions.Length;
        }
        if (badRecord != null)
            Debug.LogError(TileMapTexts.BatchSpriteIdText + badRecord.spriteId + " in " + name);
        if (count > MaxVertices)
        {
            Debug.LogError(TileMapTexts.BatchTooManyVerticesText + name + " (" + count + ")");
            return false;
        }
        int n = (int)count;
        // The mesh copies what it is given: a rebuild of the same size reuses the arrays.
        if (scratchVertices == null || scratchVertices.Length != n)
        {
            scratchVertices = new Vector3[n];
            scratchColors = new Color[n];
            scratchUvs = new Vector2[n];
        }
        Vector3[] vertices = scratchVertices;
        Color[] colors = scratchColors;
        Vector2[] uvs = scratchUvs;
        SortByRenderQueue();

        List<Material> materials = new List<Material>();
        List<int[]> submeshes = new List<int[]>();
        Material current = null;
        List<int> currentList = null;
        bool premultiply = spriteSheet.premultipliedAlpha;
        int b = 0;
        foreach (BatchedSprite2D record in batchedSprites)
        {
            SpriteDefinition2D d = DefinitionOf(record);
            if (d == null)
                continue;
            if (currentList == null || d.material != current)
            {
                if (currentList != null)
                {
                    materials.Add(current);
                    submeshes.Add(currentList.ToArray());
                }
                current = d.material;
                currentList = new List<int>();
            }
            Color c = record.color;
            if (premultiply)
            {
                c.r = c.r * c.a;
                c.g = c.g * c.a;
                c.b = c.b * c.a;
            }
            foreach (int k in d.indices)
                currentList.Add(b + k);
            for (int i = 0; i < d.positions.Length; ++i)
            {
                vertices[b + i] = Place(d.positions[i], record);
                uvs[b + i] = d.uvs[i];
                colors[b + i] = c;
            }
            b += d.positions.Length;
        }
        if (currentList != null)
        {
            materials.Add(current);
            submeshes.Add(currentList.ToArray());
        }
        if (renderMesh != null)
        {
            renderMesh.vertices = vertices;
            renderMesh.uv = uvs;
            renderMesh.colors = colors;
            renderMesh.subMeshCount = submeshes.Count;
            for (int i = 0; i < submeshes.Count; ++i)
                renderMesh.SetTriangles(submeshes[i], i);
            renderMesh.RecalculateBounds();
        }
        Renderer shown = renderer;
        if (shown != null)
            shown.sharedMaterials = materials.ToArray();
        return true;
    }

    static bool IsMirrored(Vector3 scale)
    {
        float product = scale.x * scale.y * scale.z;
        return !(product >= 0.0f);
    }

    // The collider triangles of a mesh-shaped definition for this placement; null when unusable.
    static int[] MeshColliderIndices(SpriteDefinition2D d, bool mirrored)
    {
        int[] chosen = mirrored ? d.colliderIndicesFlipped : d.colliderIndices;
        if (chosen == null || d.colliderVertices == null ||
            !ProceduralColliderMesh.IndicesWithin(chosen, d.colliderVertices.Length))
            return null;
        return chosen;
    }

    void BuildCollider()
    {
        MeshCollider meshCollider = GetComponent<MeshCollider>();
        if (meshCollider != null && collider != meshCollider)
            return;
        int vertexCount = 0;
        int indexCount = 0;
        foreach (BatchedSprite2D record in batchedSprites)
        {
            SpriteDefinition2D d = DefinitionOf(record);
            if (d == null || d.colliderVertices == null)
                continue;
            if (d.colliderKind == ColliderKind2D.BoxShape && d.colliderVertices.Length >= 2)
            {
                vertexCount += 8;
                indexCount += 24;
            }
            else if (d.colliderKind == ColliderKind2D.MeshShape)
            {
                int[] chosen = MeshColliderIndices(d, IsMirrored(record.scale));
                if (chosen == null)
                    continue;
                vertexCount += d.colliderVertices.Length;
                indexCount += chosen.Length;
            }
        }
        if (vertexCount > MaxVertices)
        {
            Debug.LogError(TileMapTexts.BatchColliderTooManyVerticesText + name + " (" + vertexCount + ")");
            indexCount = 0;
        }
        if (indexCount == 0)
        {
            if (colliderMesh != null)
                Destroy(colliderMesh);
            colliderMesh = null;
            return;
        }
        if (meshCollider == null)
            meshCollider = gameObject.AddComponent<MeshCollider>();
        if (colliderMesh == null)
            colliderMesh = new Mesh();
        colliderMesh.Clear();
        Vector3[] vertices = new Vector3[vertexCount];
        int[] indices = new int[indexCount];
        Vector3[] corners = new Vector3[8];
        int b = 0;
        int t = 0;
        foreach (BatchedSprite2D record in batchedSprites)
        {
            SpriteDefinition2D d = DefinitionOf(record);
            if (d == null || d.colliderVertices == null)
                continue;
            bool mirrored = IsMirrored(record.scale);
            if (d.colliderKind == ColliderKind2D.BoxShape && d.colliderVertices.Length >= 2)
            {
                Vector3 centre = Vector3.Scale(d.colliderVertices[0], record.scale);
                Vector3 extents = Vector3.Scale(d.colliderVertices[1], record.scale);
                SpriteBoxTables.Corners(new Vector3Box(centre, extents), corners, 0);
                for (int i = 0; i < 8; ++i)
                    vertices[b + i] = Vector3.Scale(record.rotation * corners[i] + record.position, batchScale);
                int[] table = mirrored ? SpriteBoxTables.Mirrored : SpriteBoxTables.Plain;
                for (int j = 0; j < 24; ++j)
                    indices[t + j] = b + table[j];
                t += 24;
                b += 8;
            }
            else if (d.colliderKind == ColliderKind2D.MeshShape)
            {
                int[] chosen = MeshColliderIndices(d, mirrored);
                if (chosen == null)
                    continue;
                for (int i = 0; i < d.colliderVertices.Length; ++i)
                    vertices[b + i] = Place(d.colliderVertices[i], record);
                for (int j = 0; j < chosen.Length; ++j)
                    indices[t + j] = b + chosen[j];
                t += chosen.Length;
                b += d.colliderVertices.Length;
            }
        }
        colliderMesh.vertices = vertices;
        colliderMesh.triangles = indices;
        if (meshCollider != null)
            meshCollider.sharedMesh = colliderMesh;
    }
}
