using System;
using HalvoEngine;
using Object = HalvoEngine.Object;

// One partition of a layer: its tile ids (none while it holds no tile) and the objects that draw it.
[Serializable]
public class SpriteChunk
{
    public int[] spriteIds = new int[0];
    public GameObject chunkObject;
    public Mesh renderMesh;
    public MeshCollider meshCollider;
    public Mesh colliderMesh;
    public bool dirty;

    public bool IsEmpty
    {
        get { return spriteIds == null || spriteIds.Length == 0; }
    }

    public bool HasGameData
    {
        get { return chunkObject != null || renderMesh != null || meshCollider != null || colliderMesh != null; }
    }

    public void DestroyGameData(ProceduralColliderMesh map)
    {
        if (renderMesh != null)
            map.DestroyMesh(renderMesh);
        if (chunkObject != null)
            Object.DestroyImmediate(chunkObject);
        renderMesh = null;
        chunkObject = null;
        DestroyColliderData(map);
    }

    public void DestroyColliderData(ProceduralColliderMesh map)
    {
        if (colliderMesh != null)
            map.DestroyMesh(colliderMesh);
        if (meshCollider != null)
        {
            Mesh shared = meshCollider.sharedMesh;
            if (shared != null && shared != colliderMesh)
                map.DestroyMesh(shared);
            Object.DestroyImmediate(meshCollider);
        }
        colliderMesh = null;
        meshCollider = null;
    }
}

// The partition table of a layer, row-major.
[Serializable]
public class SpriteChunkSet
{
    public SpriteChunk[] chunks = new SpriteChunk[0];
}

// The tiles of one layer, split into partitions.
[Serializable]
public class TileLayer
{
    public SpriteChunkSet chunkSet;
    public GameObject layerObject;
    public int hash;
    public int width;
    public int height;
    public int numColumns;
    public int numRows;
    public int partitionSizeX;
    public int partitionSizeY;

    public TileLayer()
    {
        chunkSet = new SpriteChunkSet();
    }

    public TileLayer(int hash, int width, int height, int partitionSizeX, int partitionSizeY)
    {
        chunkSet = new SpriteChunkSet();
        Init(hash, width, height, partitionSizeX, partitionSizeY);
    }

    // Partitions needed to cover count tiles; none for a size below 1, which the build refuses.
    internal static int PartitionsFor(int count, int partitionSize)
    {
        if (count < 1 || partitionSize < 1)
            return 0;
        return (int)(((long)count + partitionSize - 1) / partitionSize);
    }

    public void Init(int hash, int width, int height, int partitionSizeX, int partitionSizeY)
    {
        this.hash = hash;
        this.width = width;
        this.height = height;
        this.partitionSizeX = partitionSizeX;
        this.partitionSizeY = partitionSizeY;
        numColumns = PartitionsFor(width, partitionSizeX);
        numRows = PartitionsFor(height, partitionSizeY);
        Create();
    }

    public bool IsEmpty
    {
        get { return chunkSet == null || chunkSet.chunks == null || chunkSet.chunks.Length == 0; }
    }

    public void Create()
    {
        if (chunkSet == null)
            chunkSet = new SpriteChunkSet();
        SpriteChunk[] chunks = new SpriteChunk[numColumns * numRows];
        for (int i = 0; i < chunks.Length; ++i)
            chunks[i] = new SpriteChunk();
        chunkSet.chunks = chunks;
    }

    // Null for a partition outside the table (or a table that stored data left short).
    public SpriteChunk GetChunk(int cx, int cy)
    {
        if (IsEmpty || cx < 0 || cy < 0 || cx >= numColumns || cy >= numRows)
            return null;
        int index = cy * numColumns + cx;
        return index < chunkSet.chunks.Length ? chunkSet.chunks[index] : null;
    }

    public int[] GetChunkIds(int cx, int cy)
    {
        SpriteChunk chunk = GetChunk(cx, cy);
        return chunk != null ? chunk.spriteIds : null;
    }

    // The partition and offset of tile (x, y); false outside the map, whose tiles have no storage.
    public bool FindChunkAndCoordinate(int x, int y, out SpriteChunk chunk, out int offset)
    {
        chunk = null;
        offset = 0;
        if (x < 0 || y < 0 || x >= width || y >= height || partitionSizeX < 1 || partitionSizeY < 1)
            return false;
        int cx = x / partitionSizeX;
        int cy = y / partitionSizeY;
        chunk = GetChunk(cx, cy);
        offset = (y - cy * partitionSizeY) * partitionSizeX + (x - cx * partitionSizeX);
        return chunk != null;
    }

    public void SetTile(int x, int y, int id)
    {
        SpriteChunk chunk;
        int offset;
        if (!FindChunkAndCoordinate(x, y, out chunk, out offset))
        {
            Debug.LogWarning(TileMapTexts.TileOutsideText + x + ", " + y);
            return;
        }
        InitChunk(chunk);
        chunk.spriteIds[offset] = id;
        chunk.dirty = true;
    }

    public int GetTile(int x, int y)
    {
        SpriteChunk chunk;
        int offset;
        if (!FindChunkAndCoordinate(x, y, out chunk, out offset) || chunk.IsEmpty || offset >= chunk.spriteIds.Length)
            return -1;
        return chunk.spriteIds[offset];
    }

    public void InitChunk(SpriteChunk chunk)
    {
        int count = partitionSizeX * partitionSizeY;
        // A stored partition of the wrong length is replaced as well, so every offset is in range.
        if (chunk.spriteIds != null && chunk.spriteIds.Length == count)
            return;
        int[] ids = new int[count];
        for (int i = 0; i < count; ++i)
            ids[i] = -1;
        chunk.spriteIds = ids;
    }

    public void OptimizeChunk(SpriteChunk chunk)
    {
        if (chunk.spriteIds != null)
        {
            for (int i = 0; i < chunk.spriteIds.Length; ++i)
            {
                if (chunk.spriteIds[i] != -1)
                    return;
            }
        }
        chunk.spriteIds = new int[0];
    }

    public void OptimizeAll()
    {
        if (IsEmpty)
            return;
        foreach (SpriteChunk chunk in chunkSet.chunks)
        {
            if (chunk != null)
                OptimizeChunk(chunk);
        }
    }

    public void OptimizeDirty()
    {
        if (IsEmpty)
            return;
        foreach (SpriteChunk chunk in chunkSet.chunks)
        {
            if (chunk != null && chunk.dirty)
                OptimizeChunk(chunk);
        }
    }

    public void ClearDirty()
    {
        if (IsEmpty)
            return;
        foreach (SpriteChunk chunk in chunkSet.chunks)
        {
            if (chunk != null)
                chunk.dirty = false;
        }
    }

    public int NumActiveChunks()
    {
        if (IsEmpty)
            return 0;
        int count = 0;
        foreach (SpriteChunk chunk in chunkSet.chunks)
        {
            if (chunk != null && !chunk.IsEmpty)
                ++count;
        }
        return count;
    }
}
