using System;
using System.Collections.Generic;
using HalvoEngine;

// Orders vertex indices by the positions they name (CompareVertices).
public class VertexOrderComparer : IComparer<int>
{
    readonly Vector3[] vertices;

    public VertexOrderComparer(Vector3[] vertices)
    {
        this.vertices = vertices;
    }

    public int Compare(int a, int b)
    {
        return ProceduralColliderMesh.CompareVertices(vertices[a], vertices[b]);
    }
}

// Orders triangle starts by their sorted vertex keys (CompareTriangles).
public class TriangleOrderComparer : IComparer<int>
{
    readonly int[] keys;

    public TriangleOrderComparer(int[] keys)
    {
        this.keys = keys;
    }

    public int Compare(int a, int b)
    {
        return ProceduralColliderMesh.CompareTriangles(keys, a, b);
    }
}

// The partition colliders: the collider shapes of a partition's tiles, welded and without repeated
// triangles.
public partial class ProceduralColliderMesh
{
    const float WeldTolerance = 0.01f;

    void BuildColliders()
    {
        TileLayerInfo[] infos = tileMapData.GetLayerInfos();
        for (int i = 0; i < tileLayers.Length; ++i)
        {
            TileLayer layer = tileLayers[i];
            if (layer.IsEmpty || infos[i] == null || !infos[i].generateCollider)
                continue;
            for (int cy = 0; cy < layer.numRows; ++cy)
            {
                for (int cx = 0; cx < layer.numColumns; ++cx)
                {
                    SpriteChunk chunk = layer.GetChunk(cx, cy);
                    if (chunk != null && !chunk.IsEmpty)
                        BuildChunkCollider(chunk);
                }
            }
        }
    }

    void BuildChunkCollider(SpriteChunk chunk)
    {
        Vector3[] vertices;
        int[] indices;
        GenerateColliderGeometry(chunk, out vertices, out indices);
        if (indices.Length > 6)
        {
            vertices = WeldVertices(vertices, ref indices);
            indices = RemoveDuplicateTriangles(indices);
        }
        if (vertices.Length == 0)
        {
            chunk.DestroyColliderData(this);
            return;
        }
        if (chunk.colliderMesh != null)
            DestroyImmediate(chunk.colliderMesh);
        chunk.colliderMesh = null;
        if (chunk.meshCollider == null && chunk.chunkObject != null)
        {
            chunk.meshCollider = chunk.chunkObject.GetComponent<MeshCollider>();
            if (chunk.meshCollider == null)
                chunk.meshCollider = chunk.chunkObject.AddComponent<MeshCollider>();
        }
        chunk.colliderMesh = CreateMesh();
        chunk.colliderMesh.vertices = vertices;
        chunk.colliderMesh.triangles = indices;
        chunk.colliderMesh.RecalculateBounds();
        if (chunk.meshCollider != null)
            chunk.meshCollider.sharedMesh = chunk.colliderMesh;
    }

    internal void GenerateColliderGeometry(SpriteChunk chunk, out Vector3[] vertices, out int[] indices)
    {
        List<Vector3> gathered = new List<Vector3>();
        List<int> triangles = new List<int>();
        int definitions = DefinitionCount;
        int[] ids = chunk.spriteIds;
        Vector3[] corners = new Vector3[8];
        for (int ly = 0; ly < partitionSizeY; ++ly)
        {
            for (int lx = 0; lx < partitionSizeX; ++lx)
            {
                int at = ly * partitionSizeX + lx;
                int id = at < ids.Length ? ids[at] : -1;
                if (id < 0 || id >= definitions || IsPrefabTile(id))
                    continue;
                SpriteDefinition2D d = spriteSheet.definitions[id];
                if (d == null || d.colliderVertices == null)
                    continue;
                Vector3 origin = TilePosition(lx, ly);
                int b = gathered.Count;
                if (d.colliderKind == ColliderKind2D.BoxShape)
                {
                    if (d.colliderVertices.Length < 2)
                        continue;
                    SpriteBoxTables.Corners(new Vector3Box(d.colliderVertices[0] + origin, d.colliderVertices[1]),
                                            corners, 0);
                    gathered.AddRange(corners);
                    foreach (int e in SpriteBoxTables.Plain)
                        triangles.Add(b + e);
                }
                else if (d.colliderKind == ColliderKind2D.MeshShape)
                {
                    if (d.colliderIndices == null || !IndicesWithin(d.colliderIndices, d.colliderVertices.Length))
                        continue;
                    foreach (Vector3 v in d.colliderVertices)
                        gathered.Add(v + origin);
                    foreach (int e in d.colliderIndices)
                        triangles.Add(b + e);
                }
            }
        }
        vertices = gathered.ToArray();
        indices = triangles.ToArray();
    }

    internal static bool IndicesWithin(int[] indices, int count)
    {
        foreach (int e in indices)
        {
            if (e < 0 || e >= count)
                return false;
        }
        return indices.Length % 3 == 0;
    }

    public static int CompareVertices(Vector3 a, Vector3 b)
    {
        float d = a.x - b.x;
        if (Math.Abs(d) > WeldTolerance)
            return (int)Mathf.Sign(d);
        d = a.y - b.y;
        if (Math.Abs(d) > WeldTolerance)
            return (int)Mathf.Sign(d);
        d = a.z - b.z;
        if (Math.Abs(d) > WeldTolerance)
            return (int)Mathf.Sign(d);
        return 0;
    }

    static bool IsFinite(Vector3 v)
    {
        return !float.IsNaN(v.x) && !float.IsNaN(v.y) && !float.IsNaN(v.z) && !float.IsInfinity(v.x) &&
               !float.IsInfinity(v.y) && !float.IsInfinity(v.z);
    }

    // Merges each vertex, in sorted order, into the last vertex kept before it when it lies within the
    // tolerance of it on every axis. The sort is a stable merge sort, so the same input always welds the
    // same way although the comparison is not transitive; a vertex with a NaN or infinite coordinate is
    // never merged. Triangles that welding makes degenerate are dropped from indices.
    public static Vector3[] WeldVertices(Vector3[] vertices, ref int[] indices)
    {
        int n = vertices.Length;
        if (n == 0)
            return new Vector3[0];
        int[] order = new int[n];
        for (int i = 0; i < n; ++i)
            order[i] = i;
        StableSort(order, new VertexOrderComparer(vertices));
        var kept = new Vector3[n];
        int keptCount = 0;
        int[] remap = new int[n];
        Vector3 last = vertices[order[0]];
        kept[keptCount++] = last;
        remap[order[0]] = 0;
        for (int k = 1; k < n; ++k)
        {
            Vector3 v = vertices[order[k]];
            if (!IsFinite(v) || !IsFinite(last) || CompareVertices(v, last) != 0)
            {
                kept[keptCount++] = v;
                last = v;
            }
            remap[order[k]] = keptCount - 1;
        }
        var rewritten = new int[indices.Length - indices.Length % 3];
        int written = 0;
        for (int t = 0; t + 2 < indices.Length; t += 3)
        {
            if (!IndexWithin(indices[t], n) || !IndexWithin(indices[t + 1], n) || !IndexWithin(indices[t + 2], n))
                continue;
            int a = remap[indices[t]];
            int b = remap[indices[t + 1]];
            int c = remap[indices[t + 2]];
            if (a == b || b == c || a == c)
                continue;
            rewritten[written++] = a;
            rewritten[written++] = b;
            rewritten[written++] = c;
        }
        if (written != rewritten.Length)
            Array.Resize(ref rewritten, written);
        indices = rewritten;
        if (keptCount != n)
            Array.Resize(ref kept, keptCount);
        return kept;
    }

    static bool IndexWithin(int index, int count)
    {
        return index >= 0 && index < count;
    }

    public static int CompareTriangles(int[] keys, int a, int b)
    {
        for (int j = 0; j < 3; ++j)
        {
            int d = keys[a + j] - keys[b + j];
            if (d != 0)
                return d < 0 ? -1 : 1;
        }
        return 0;
    }

    public static int[] RemoveDuplicateTriangles(int[] indices)
    {
        int m = indices.Length / 3;
        int[] keys = new int[m * 3];
        for (int t = 0; t < m; ++t)
        {
            int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
            if (a > b) { int s = a; a = b; b = s; }
            if (b > c) { int s = b; b = c; c = s; }
            if (a > b) { int s = a; a = b; b = s; }
            keys[3 * t] = a;
            keys[3 * t + 1] = b;
            keys[3 * t + 2] = c;
        }
        int[] starts = new int[m];
        for (int t = 0; t < m; ++t)
            starts[t] = 3 * t;
        TriangleOrderComparer comparer = new TriangleOrderComparer(keys);
        StableSort(starts, comparer);
        var kept = new int[m * 3];
        int written = 0;
        for (int k = 0; k < m; ++k)
        {
            if (k + 1 < m && comparer.Compare(starts[k], starts[k + 1]) == 0)
                continue;
            int s = starts[k];
            kept[written++] = indices[s];
            kept[written++] = indices[s + 1];
            kept[written++] = indices[s + 2];
        }
        if (written != kept.Length)
            Array.Resize(ref kept, written);
        return kept;
    }

    // Bottom-up merge sort: stable, and it terminates whatever the comparison answers.
    internal static void StableSort(int[] items, IComparer<int> comparer)
    {
        int n = items.Length;
        if (n < 2)
            return;
        int[] from = items;
        int[] to = new int[n];
        for (int run = 1; run < n; run *= 2)
        {
            for (int lo = 0; lo < n; lo += 2 * run)
            {
                int mid = Math.Min(lo + run, n);
                int hi = Math.Min(lo + 2 * run, n);
                int i = lo, j = mid, o = lo;
                while (i < mid && j < hi)
                    to[o++] = comparer.Compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
                while (i < mid)
                    to[o++] = from[i++];
                while (j < hi)
                    to[o++] = from[j++];
            }
            int[] swap = from;
            from = to;
            to = swap;
        }
        if (!ReferenceEquals(from, items))
            Array.Copy(from, items, n);
    }
}
