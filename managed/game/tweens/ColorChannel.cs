using System;
using HalvoEngine;

// The vertex colours of one partition: none while it holds only the clear colour.
[Serializable]
public class ColorChunk
{
    public Color32[] colors = new Color32[0];
    public bool dirty;

    public bool IsEmpty
    {
        get { return colors == null || colors.Length == 0; }
    }
}

// Per-vertex colours of a tile map, split into the layers' partitions. A vertex on a partition border is
// held by both partitions, so each partition's mesh reads its own chunk only.
[Serializable]
public class ColorChannel
{
    public ColorChunk[] chunks = new ColorChunk[0];
    public Color clearColor = new Color(1.0f, 1.0f, 1.0f, 1.0f);
    public int numColumns;
    public int numRows;
    public int partitionSizeX;
    public int partitionSizeY;

    public ColorChannel()
    {
    }

    public ColorChannel(int width, int height, int partitionSizeX, int partitionSizeY)
    {
        Init(width, height, partitionSizeX, partitionSizeY);
    }

    public void Init(int width, int height, int partitionSizeX, int partitionSizeY)
    {
        numColumns = TileLayer.PartitionsFor(width, partitionSizeX);
        numRows = TileLayer.PartitionsFor(height, partitionSizeY);
        this.partitionSizeX = partitionSizeX;
        this.partitionSizeY = partitionSizeY;
        chunks = new ColorChunk[0];
    }

    public bool IsEmpty
    {
        get { return chunks == null || chunks.Length == 0; }
    }

    public void Create()
    {
        ColorChunk[] made = new ColorChunk[numColumns * numRows];
        for (int i = 0; i < made.Length; ++i)
            made[i] = new ColorChunk();
        chunks = made;
    }

    public void Delete()
    {
        chunks = new ColorChunk[0];
    }

    // The channel keeps no map size: vertices are those of the partition table, 0 to
    // numColumns * partitionSizeX across and 0 to numRows * partitionSizeY up.
    bool HoldsVertex(int x, int y)
    {
        return partitionSizeX >= 1 && partitionSizeY >= 1 && x >= 0 && y >= 0 &&
               (long)x <= (long)numColumns * partitionSizeX && (long)y <= (long)numRows * partitionSizeY &&
               numColumns > 0 && numRows > 0;
    }

    // The chunk and offset that hold vertex (x, y) for lookups: a border vertex belongs to the lower
    // partition, vertex 0 to partition 0. False outside the partition table.
    public bool FindChunkAndCoordinate(int x, int y, out ColorChunk chunk, out int offset)
    {
        chunk = null;
        offset = 0;
        if (!HoldsVertex(x, y))
            return false;
        int cx = Math.Max(x - 1, 0) / partitionSizeX;
        int cy = Math.Max(y - 1, 0) / partitionSizeY;
        chunk = GetChunk(cx, cy);
        offset = (y - cy * partitionSizeY) * (partitionSizeX + 1) + (x - cx * partitionSizeX);
        return chunk != null;
    }

    public Color GetColor(int x, int y)
    {
        ColorChunk chunk;
        int offset;
        if (IsEmpty || !FindChunkAndCoordinate(x, y, out chunk, out offset) || chunk.IsEmpty ||
            offset >= chunk.colors.Length)
            return clearColor;
        return chunk.colors[offset];
    }

    public void SetColor(int x, int y, Color color)
    {
        if (!HoldsVertex(x, y))
        {
            Debug.LogWarning(TileMapTexts.VertexOutsideText + x + ", " + y);
            return;
        }
        if (IsEmpty)
            Create();
        int px = partitionSizeX;
        int py = partitionSizeY;
        int cx = Math.Max(x - 1, 0) / px;
        int cy = Math.Max(y - 1, 0) / py;
        Color32 stored = color;
        Store(cx, cy, (y - cy * py) * (px + 1) + (x - cx * px), stored);
        bool right = x != 0 && x % px == 0 && cx + 1 < numColumns;
        bool up = y != 0 && y % py == 0 && cy + 1 < numRows;
        if (right)
            Store(cx + 1, cy, (y - cy * py) * (px + 1) + (x - (cx + 1) * px), stored);
        if (up)
            Store(cx, cy + 1, (y - (cy + 1) * py) * (px + 1) + (x - cx * px), stored);
        if (right && up)
            Store(cx + 1, cy + 1, (y - (cy + 1) * py) * (px + 1) + (x - (cx + 1) * px), stored);
    }

    // Every chunk that receives the colour is marked, the neighbours' border copies too: their meshes
    // show it.
    void Store(int cx, int cy, int offset, Color32 color)
    {
        ColorChunk chunk = GetChunk(cx, cy);
        if (chunk == null)
            return;
        InitChunk(chunk);
        chunk.colors[offset] = color;
        chunk.dirty = true;
    }

    public ColorChunk GetChunk(int cx, int cy)
    {
        if (IsEmpty || cx < 0 || cy < 0 || cx >= numColumns || cy >= numRows)
            return null;
        int index = cy * numColumns + cx;
        return index < chunks.Length ? chunks[index] : null;
    }

    public void InitChunk(ColorChunk chunk)
    {
        int count = (partitionSizeX + 1) * (partitionSizeY + 1);
        if (chunk.colors != null && chunk.colors.Length == count)
            return;
        Color32 clear = clearColor;
        Color32[] colors = new Color32[count];
        for (int i = 0; i < count; ++i)
            colors[i] = clear;
        chunk.colors = colors;
    }

    public void FillChunk(ColorChunk chunk)
    {
        if (chunk.colors == null)
            return;
        Color32 clear = clearColor;
        for (int i = 0; i < chunk.colors.Length; ++i)
            chunk.colors[i] = clear;
    }

    public void Clear(Color color)
    {
        clearColor = color;
        if (chunks != null)
        {
            foreach (ColorChunk chunk in chunks)
            {
                if (chunk != null)
                    FillChunk(chunk);
            }
        }
        OptimizeAll();
    }

    public void OptimizeChunk(ColorChunk chunk)
    {
        if (chunk.colors == null)
        {
            chunk.colors = new Color32[0];
            return;
        }
        Color32 clear = clearColor;
        for (int i = 0; i < chunk.colors.Length; ++i)
        {
            Color32 c = chunk.colors[i];
            if (c.r != clear.r || c.g != clear.g || c.b != clear.b || c.a != clear.a)
                return;
        }
        chunk.colors = new Color32[0];
    }

    public void OptimizeAll()
    {
        if (chunks == null)
            return;
        foreach (ColorChunk chunk in chunks)
        {
            if (chunk != null)
                OptimizeChunk(chunk);
        }
    }

    public void ClearDirty()
    {
        if (chunks == null)
            return;
        foreach (ColorChunk chunk in chunks)
        {
            if (chunk != null)
                chunk.dirty = false;
        }
    }

    public int NumActiveChunks()
    {
        if (chunks == null)
            return 0;
        int count = 0;
        foreach (ColorChunk chunk in chunks)
        {
            if (chunk != null && !chunk.IsEmpty)
                ++count;
        }
        return count;
    }
}
