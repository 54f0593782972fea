using System;
using System.Collections.Generic;
using HalvoEngine;
using Object = HalvoEngine.Object;

// Turns a tile map into game objects: a root, one object per layer and one per partition that holds
// tiles, each with a mesh of one submesh per sheet material in use, a mesh collider and the prefab
// instances of prefab tiles.
public partial class ProceduralColliderMesh : MonoBehaviour, ISpriteSheetUser
{
    public const int BuildEditMode = 1;
    public const int BuildForce = 2;

    // The engine's platform codes that build as the authoring tools do.
    const int EditorPlatform = 0;
    const int EditorPlatformAlt = 7;

    public TileMapData tileMapData;
    public GameObject renderData;
    public SpriteSheet2D spriteSheet;
    [SerializeField] TileLayer[] tileLayers;
    [SerializeField] ColorChannel tileColors;
    public int builtSheetKey;
    public int width = 128;
    public int height = 128;
    public int partitionSizeX = 32;
    public int partitionSizeY = 32;
    public int buildKey;
    [SerializeField] bool buildAtStart;
    public bool recalculateNormals;

    [NonSerialized] Vector3[] scratchVertices;
    [NonSerialized] Vector2[] scratchUvs;
    [NonSerialized] Color[] scratchColors;
    [NonSerialized] int[][] scratchIndices;

    public TileLayer[] layers
    {
        get { return tileLayers; }
        set { tileLayers = value; }
    }

    public ColorChannel colorChannel
    {
        get { return tileColors; }
        set { tileColors = value; }
    }

    public bool buildOnStart
    {
        get { return buildAtStart; }
    }

    // For authoring and the cases.
    internal void SetBuildOnStart(bool value)
    {
        buildAtStart = value;
    }

    public bool UsesSpriteSheet(SpriteSheet2D sheet)
    {
        return spriteSheet == sheet;
    }

    public void ForceBuild()
    {
        Build(BuildForce);
    }

    void Start()
    {
        bool upToDate = !(spriteSheet != null && spriteSheet.versionKey != builtSheetKey);
        int platform = (int)Application.platform;
        if (platform == EditorPlatform || platform == EditorPlatformAlt)
        {
            if (Application.isPlaying && buildOnStart)
                Build(BuildForce);
            else if (!upToDate)
                Build(BuildForce);
            return;
        }
        if (buildOnStart)
        {
            Debug.LogError(TileMapTexts.RuntimeBuildText + name + TileMapTexts.RuntimeBuildTailText);
            Build(BuildForce);
        }
        else if (!upToDate)
        {
            Debug.LogError(TileMapTexts.SheetChangedText + name + TileMapTexts.SheetChangedTailText);
        }
    }

    public Mesh CreateMesh()
    {
        return new Mesh();
    }

    public void DestroyMesh(Mesh mesh)
    {
        DestroyImmediate(mesh);
    }

    int DefinitionCount
    {
        get { return spriteSheet != null && spriteSheet.definitions != null ? spriteSheet.definitions.Length : 0; }
    }

    public void Build()
    {
        Build(0);
    }

    public void Build(int flags)
    {
        if (tileMapData == null)
            return;
        // The prefab slots follow the sheet's definitions, so nothing builds without one.
        if (spriteSheet == null)
        {
            Debug.LogError(TileMapTexts.NoSheetText + name);
            return;
        }
        if (width < 1 || height < 1 || partitionSizeX < 1 || partitionSizeY < 1)
        {
            Debug.LogError(TileMapTexts.BadSizeText + name);
            return;
        }
        int definitions = DefinitionCount;
        if (tileMapData.prefabs == null)
            tileMapData.prefabs = new Object[definitions];
        else if (tileMapData.prefabs.Length != definitions)
        {
            Object[] slots = new Object[definitions];
            Array.Copy(tileMapData.prefabs, slots, Math.Min(definitions, tileMapData.prefabs.Length));
            tileMapData.prefabs = slots;
        }
        SyncLayers();
        spriteSheet.AssignMaterialNumbers();
        bool editMode = (flags & BuildEditMode) != 0;
        bool force = (flags & BuildForce) != 0 || spriteSheet.versionKey != builtSheetKey;
        BuildLayerGameObjects(editMode);
        BuildMeshes(editMode, force);
        if (!editMode)
        {
            BuildColliders();
            BuildPrefabs();
        }
        foreach (TileLayer layer in tileLayers)
            layer.ClearDirty();
        if (tileColors != null)
            tileColors.ClearDirty();
        buildKey = HalvoEngine.Random.Range(0, int.MaxValue);
        builtSheetKey = spriteSheet.versionKey;
    }

    TileLayer NewLayer(int hash)
    {
        return new TileLayer(hash, width, height, partitionSizeX, partitionSizeY);
    }

    void SyncLayers()
    {
        int count = tileMapData.NumLayers;
        TileLayerInfo[] infos = tileMapData.GetLayerInfos();
        TileLayer[] synced = new TileLayer[count];
        for (int i = 0; i < count; ++i)
        {
            TileLayer found = null;
            if (tileLayers != null)
            {
                foreach (TileLayer layer in tileLayers)
                {
                    if (layer != null && infos[i] != null && layer.hash == infos[i].hash)
                    {
                        found = layer;
                        break;
                    }
                }
            }
            synced[i] = found ?? NewLayer(infos[i] != null ? infos[i].hash : 0);
        }
        tileLayers = synced;
        if (tileColors == null)
            tileColors = new ColorChannel(width, height, partitionSizeX, partitionSizeY);
    }

    public Vector3 TilePosition(int x, int y)
    {
        Vector3 size = tileMapData.tileSize;
        return new Vector3(x * size.x, y * size.y, 0.0f);
    }

    void BuildLayerGameObjects(bool editMode)
    {
        if (renderData == null)
            renderData = new GameObject(name + TileMapTexts.RenderDataSuffixText);
        renderData.transform.position = transform.position;
        TileLayerInfo[] infos = tileMapData.GetLayerInfos();
        float z = 0.0f;
        for (int i = 0; i < tileLayers.Length; ++i)
        {
            TileLayer layer = tileLayers[i];
            TileLayerInfo info = infos[i] ?? new TileLayerInfo();
            if (i > 0)
                z = z - info.z;
            if (layer.IsEmpty)
            {
                if (layer.layerObject != null)
                    DestroyImmediate(layer.layerObject);
                layer.layerObject = null;
                continue;
            }
            if (layer.layerObject == null)
            {
                layer.layerObject = new GameObject("");
                layer.layerObject.transform.parent = renderData.transform;
            }
            GameObject layerObject = layer.layerObject;
            layerObject.name = info.name;
            layerObject.transform.localPosition = new Vector3(0.0f, 0.0f, z);
            layerObject.transform.localRotation = Quaternion.identity;
            layerObject.transform.localScale = new Vector3(1.0f, 1.0f, 1.0f);
            layerObject.layer = info.objectLayer;

            float bias = 0.0f;
            int x0, x1, dx, y0, y1, dy;
            TileMapData.GetIterationRange(tileMapData.sortOrder, layer.numColumns, layer.numRows, out x0, out x1,
                                          out dx, out y0, out y1, out dy);
            for (int cy = y0; cy != y1; cy += dy)
            {
                for (int cx = x0; cx != x1; cx += dx)
                {
                    SpriteChunk chunk = layer.GetChunk(cx, cy);
                    if (chunk != null)
                        PlaceChunkObject(chunk, layer, info, cx, cy, bias, editMode);
                    bias = bias - 0.000001f;
                }
            }
        }
    }

    void PlaceChunkObject(SpriteChunk chunk, TileLayer layer, TileLayerInfo info, int cx, int cy, float bias,
                          bool editMode)
    {
        if (chunk.IsEmpty && chunk.HasGameData)
            chunk.DestroyGameData(this);
        if (!chunk.IsEmpty && chunk.chunkObject == null)
        {
            GameObject made = new GameObject(TileMapTexts.ChunkNamePrefixText + cy + TileMapTexts.NameSeparatorText + cx);
            made.transform.parent = layer.layerObject.transform;
            MeshFilter filter = made.AddComponent<MeshFilter>();
            made.AddComponent("MeshRenderer");
            chunk.renderMesh = CreateMesh();
            filter.mesh = chunk.renderMesh;
            chunk.meshCollider = made.AddComponent<MeshCollider>();
            if (chunk.meshCollider != null)
                chunk.meshCollider.sharedMesh = null;
            chunk.colliderMesh = null;
            chunk.chunkObject = made;
        }
        if (chunk.chunkObject != null)
        {
            Transform placed = chunk.chunkObject.transform;
            Vector3 position = TilePosition(cx * partitionSizeX, cy * partitionSizeY);
            position.z = bias;
            placed.localPosition = position;
            placed.localRotation = Quaternion.identity;
            placed.localScale = new Vector3(1.0f, 1.0f, 1.0f);
            chunk.chunkObject.layer = info.objectLayer;
            if (editMode && chunk.colliderMesh != null)
                chunk.DestroyColliderData(this);
        }
    }

    void BuildMeshes(bool editMode, bool force)
    {
        TileLayerInfo[] infos = tileMapData.GetLayerInfos();
        bool channelHasPartitions = tileColors != null && !tileColors.IsEmpty;
        for (int i = 0; i < tileLayers.Length; ++i)
        {
            TileLayer layer = tileLayers[i];
            if (layer.IsEmpty)
                continue;
            bool useColor = channelHasPartitions && infos[i] != null && infos[i].useColor;
            for (int cy = 0; cy < layer.numRows; ++cy)
            {
                for (int cx = 0; cx < layer.numColumns; ++cx)
                {
                    SpriteChunk chunk = layer.GetChunk(cx, cy);
                    if (chunk == null)
                        continue;
                    ColorChunk colorChunk = tileColors != null ? tileColors.GetChunk(cx, cy) : null;
                    if (!force && !chunk.dirty && !(colorChunk != null && colorChunk.dirty))
                        continue;
                    if (chunk.renderMesh != null)
                        chunk.renderMesh.Clear();
                    if (!chunk.IsEmpty)
                        BuildChunkMesh(chunk, colorChunk, useColor, !editMode);
                }
            }
        }
    }

    bool IsPrefabTile(int id)
    {
        Object[] prefabs = tileMapData.prefabs;
        return prefabs != null && id >= 0 && id < prefabs.Length && prefabs[id] != null;
    }

    // The definition a tile draws, or null for a tile the mesh leaves out.
    SpriteDefinition2D DrawnDefinition(int id, int definitions, int materialCount, bool skipPrefabTiles)
    {
        if (id < 0 || id >= definitions || (skipPrefabTiles && IsPrefabTile(id)))
            return null;
        SpriteDefinition2D d = spriteSheet.definitions[id];
        if (d == null || d.positions == null || d.uvs == null || d.indices == null || d.materialId < 0 ||
            d.materialId >= materialCount)
            return null;
        return d;
    }

    // The colours of a tile's vertices, from the four corners of its cell (first at the lower left).
    static void InterpolateColours(Color32[] cells, int first, int stride, SpriteDefinition2D d, Vector3 halfTile,
                                   Vector3 tileSize, Color[] colors, int b)
    {
        Color c00 = cells[first];
        Color c10 = cells[first + 1];
        Color c01 = cells[first + stride];
        Color c11 = cells[first + stride + 1];
        Vector3 centre = d.bounds != null && d.bounds.Length > 0 ? d.bounds[0] : new Vector3(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < d.positions.Length; ++k)
        {
            Vector3 q = d.positions[k] - centre + halfTile;
            float u = Mathf.Clamp01(q.x / tileSize.x);
            float v = Mathf.Clamp01(q.y / tileSize.y);
            colors[b + k] = Color.Lerp(Color.Lerp(c00, c10, u), Color.Lerp(c01, c11, u), v);
        }
    }

    void BuildChunkMesh(SpriteChunk chunk, ColorChunk colorChunk, bool useColor, bool skipPrefabTiles)
    {
        Color clear = useColor && tileColors != null ? tileColors.clearColor : Color.white;
        Color clearShown = (Color32)clear;
        if (colorChunk == null || colorChunk.IsEmpty)
            useColor = false;
        int stride = partitionSizeX + 1;
        // A stored colour chunk of another size cannot be read by this partition's offsets.
        if (useColor && colorChunk.colors.Length != stride * (partitionSizeY + 1))
            useColor = false;

        Material[] materials = spriteSheet.materials ?? new Material[0];
        int definitions = DefinitionCount;
        int[] ids = chunk.spriteIds;
        int tiles = Math.Min(ids.Length, partitionSizeX * partitionSizeY);
        // Counted first, so the arrays are made once at their size.
        int vertexCount = 0;
        int[] indexCounts = new int[materials.Length];
        for (int at = 0; at < tiles; ++at)
        {
            SpriteDefinition2D d = DrawnDefinition(ids[at], definitions, materials.Length, skipPrefabTiles);
            if (d == null)
                continue;
            vertexCount += d.positions.Length;
            indexCounts[d.materialId] += d.indices.Length;
        }
        // The meshes copy what they are given, so partitions of one size share the arrays: a new large array
        // per partition would drive a collection per partition.
        if (scratchVertices == null || scratchVertices.Length != vertexCount)
        {
            scratchVertices = new Vector3[vertexCount];
            scratchUvs = new Vector2[vertexCount];
            scratchColors = new Color[vertexCount];
        }
        Vector3[] vertices = scratchVertices;
        Vector2[] uvs = scratchUvs;
        Color[] colors = scratchColors;
        if (scratchIndices == null || scratchIndices.Length != materials.Length)
            scratchIndices = new int[materials.Length][];
        int[][] lists = scratchIndices;
        var filled = new int[materials.Length];
        for (int m = 0; m < lists.Length; ++m)
        {
            if (lists[m] == null || lists[m].Length != indexCounts[m])
                lists[m] = new int[indexCounts[m]];
        }
        Vector3 tileSize = tileMapData.tileSize;
        Vector3 halfTile = tileSize * 0.5f;

        int x0, x1, dx, y0, y1, dy;
        TileMapData.GetIterationRange(tileMapData.sortOrder, partitionSizeX, partitionSizeY, out x0, out x1, out dx,
                                      out y0, out y1, out dy);
        int b = 0;
        for (int ly = y0; ly != y1; ly += dy)
        {
            for (int lx = x0; lx != x1; lx += dx)
            {
                int at = ly * partitionSizeX + lx;
                SpriteDefinition2D d = at < tiles ? DrawnDefinition(ids[at], definitions, materials.Length, skipPrefabTiles)
                                                  : null;
                if (d == null)
                    continue;
                var origin = new Vector3(lx * tileSize.x, ly * tileSize.y, 0.0f);
                Vector3[] positions = d.positions;
                Vector2[] spriteUvs = d.uvs;
                int shared = Math.Min(positions.Length, spriteUvs.Length);
                for (int k = 0; k < positions.Length; ++k)
                {
                    vertices[b + k] = origin + positions[k];
                    colors[b + k] = clearShown;
                }
                Array.Copy(spriteUvs, 0, uvs, b, shared);
                if (useColor)
                    InterpolateColours(colorChunk.colors, ly * stride + lx, stride, d, halfTile, tileSize, colors, b);
                int[] list = lists[d.materialId];
                int f = filled[d.materialId];
                foreach (int e in d.indices)
                    list[f++] = b + e;
                filled[d.materialId] = f;
                b += positions.Length;
            }
        }

        if (chunk.renderMesh == null)
            chunk.renderMesh = CreateMesh();
        Mesh mesh = chunk.renderMesh;
        mesh.vertices = vertices;
        mesh.uv = uvs;
        mesh.colors = colors;
        int usedCount = 0;
        foreach (int count in indexCounts)
            usedCount += count > 0 ? 1 : 0;
        if (usedCount > 0)
        {
            var used = new Material[usedCount];
            int j = 0;
            for (int m = 0; m < lists.Length; ++m)
            {
                if (indexCounts[m] > 0)
                    used[j++] = materials[m];
            }
            mesh.subMeshCount = usedCount;
            Renderer shown = chunk.chunkObject != null ? chunk.chunkObject.renderer : null;
            if (shown != null)
                shown.materials = used;
            j = 0;
            for (int m = 0; m < lists.Length; ++m)
            {
                if (indexCounts[m] > 0)
                    mesh.SetTriangles(lists[m], j++);
            }
        }
        mesh.RecalculateBounds();
        if (recalculateNormals)
            mesh.RecalculateNormals();
        MeshFilter filter = chunk.chunkObject != null ? chunk.chunkObject.GetComponent<MeshFilter>() : null;
        if (filter != null)
            filter.sharedMesh = mesh;
    }

    void BuildPrefabs()
    {
        foreach (TileLayer layer in tileLayers)
        {
            if (layer.IsEmpty)
                continue;
            for (int cy = 0; cy < layer.numRows; ++cy)
            {
                for (int cx = 0; cx < layer.numColumns; ++cx)
                {
                    SpriteChunk chunk = layer.GetChunk(cx, cy);
                    if (chunk != null && !chunk.IsEmpty)
                        BuildChunkPrefabs(chunk);
                }
            }
        }
    }

    void BuildChunkPrefabs(SpriteChunk chunk)
    {
        Object[] prefabs = tileMapData.prefabs;
        int[] counters = new int[prefabs.Length];
        int[] ids = chunk.spriteIds;
        for (int ly = 0; ly < partitionSizeY; ++ly)
        {
            for (int lx = 0; lx < partitionSizeX; ++lx)
            {
                int at = ly * partitionSizeX + lx;
                int id = at < ids.Length ? ids[at] : -1;
                if (id < 0 || id >= prefabs.Length || prefabs[id] == null)
                    continue;
                counters[id] += 1;
                GameObject instance = Instantiate(prefabs[id], new Vector3(0, 0, 0), Quaternion.identity) as GameObject;
                if (instance == null)
                    continue;
                instance.name = prefabs[id].name + TileMapTexts.NameSeparatorText + counters[id];
                if (chunk.chunkObject != null)
                    instance.transform.parent = chunk.chunkObject.transform;
                instance.transform.localPosition = TilePosition(lx, ly);
                instance.transform.localRotation = Quaternion.identity;
                instance.transform.localScale = new Vector3(1.0f, 1.0f, 1.0f);
            }
        }
    }

    public void ClearRenderData()
    {
        if (renderData == null)
            return;
        List<Transform> walked = new List<Transform>();
        walked.Add(renderData.transform);
        for (int i = 0; i < walked.Count; ++i)
        {
            Transform at = walked[i];
            int children = at.childCount;
            for (int c = 0; c < children; ++c)
                walked.Add(at.GetChild(c));
        }
        for (int i = walked.Count - 1; i >= 1; --i)
        {
            GameObject held = walked[i].gameObject;
            MeshFilter filter = held.GetComponent<MeshFilter>();
            if (filter != null)
            {
                Mesh taken = filter.sharedMesh;
                filter.sharedMesh = null;
                if (taken != null)
                    DestroyMesh(taken);
            }
            MeshCollider meshCollider = held.GetComponent<MeshCollider>();
            if (meshCollider != null)
            {
                Mesh taken = meshCollider.sharedMesh;
                meshCollider.sharedMesh = null;
                if (taken != null)
                    DestroyMesh(taken);
            }
            DestroyImmediate(held);
        }
        buildKey += 1;
    }

    // Map coordinates in the component's local space, before they are turned into tiles.
    bool LocalTile(Vector3 position, out Vector3 local, out int x, out int y)
    {
        local = transform.worldToLocalMatrix.MultiplyPoint(position);
        Vector3 size = tileMapData != null ? tileMapData.tileSize : new Vector3(0, 0, 0);
        Vector3 origin = tileMapData != null ? tileMapData.tileOrigin : new Vector3(0, 0, 0);
        // Floor, not truncation: a point left of or below the map lies outside it.
        x = FloorToTile((local.x - origin.x) / size.x);
        y = FloorToTile((local.y - origin.y) / size.y);
        return x >= 0 && x < width && y >= 0 && y < height;
    }

    static int FloorToTile(float value)
    {
        double floored = Math.Floor(value);
        // NaN and values beyond the integers land outside every map.
        if (!(floored >= int.MinValue && floored <= int.MaxValue))
            return int.MinValue;
        return (int)floored;
    }

    public bool WorldToTile(Vector3 position, out int x, out int y)
    {
        Vector3 local;
        return LocalTile(position, out local, out x, out y);
    }

    public Vector3 TileToWorld(int x, int y)
    {
        Vector3 size = tileMapData != null ? tileMapData.tileSize : new Vector3(0, 0, 0);
        Vector3 origin = tileMapData != null ? tileMapData.tileOrigin : new Vector3(0, 0, 0);
        return transform.localToWorldMatrix.MultiplyPoint(
            new Vector3(x * size.x + origin.x, y * size.y + origin.y, 0.0f));
    }

    public int GetTileAtPosition(Vector3 position, int layerIndex)
    {
        if (tileLayers == null || layerIndex < 0 || layerIndex >= tileLayers.Length || tileLayers[layerIndex] == null)
            return -1;
        int x, y;
        if (!WorldToTile(position, out x, out y))
            return -1;
        return tileLayers[layerIndex].GetTile(x, y);
    }

    public TileInfo GetTileInfoForTile(int id)
    {
        return tileMapData != null ? tileMapData.GetTileInfo(id) : null;
    }

    public Color GetInterpolatedColorAtPosition(Vector3 position)
    {
        Vector3 local;
        int x, y;
        bool inside = LocalTile(position, out local, out x, out y);
        if (tileColors == null || tileColors.IsEmpty)
            return Color.white;
        if (!inside || partitionSizeX < 1 || partitionSizeY < 1)
            return tileColors.clearColor;
        int cx = x / partitionSizeX;
        int cy = y / partitionSizeY;
        int lx = x - cx * partitionSizeX;
        int ly = y - cy * partitionSizeY;
        ColorChunk chunk = tileColors.GetChunk(cx, cy);
        int stride = partitionSizeX + 1;
        if (chunk == null || chunk.IsEmpty || chunk.colors.Length != stride * (partitionSizeY + 1))
            return tileColors.clearColor;
        Color c00 = chunk.colors[ly * stride + lx];
        Color c10 = chunk.colors[ly * stride + lx + 1];
        Color c01 = chunk.colors[(ly + 1) * stride + lx];
        Color c11 = chunk.colors[(ly + 1) * stride + lx + 1];
        Vector3 size = tileMapData.tileSize;
        Vector3 origin = tileMapData.tileOrigin;
        float u = (local.x - (x * size.x + origin.x)) / size.x;
        float v = (local.y - (y * size.y + origin.y)) / size.y;
        return Color.Lerp(Color.Lerp(c00, c10, u), Color.Lerp(c01, c11, u), v);
    }
}
