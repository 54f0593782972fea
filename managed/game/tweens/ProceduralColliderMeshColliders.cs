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

    // Working arrays of the weld and the triangle reduction, kept between partitions: a large array made
    // per call would drive a collection per partition. Main thread only, as all the map's code.
    static int[] scratchOrder = new int[0];
    static int[] scratchMerge = new int[0];
    static int[] scratchRemap = new int[0];
    static int[] weldScratchIndices = new int[0];
    static float[] scratchX = new float[0];
    static float[] scratchY = new float[0];
    static float[] scratchZ = new float[0];
    static Vector3[] scratchKept = new Vector3[0];
    static long[] scratchPacked = new long[0];

    static T[] AtLeast<T>(ref T[] scratch, int count)
    {
        if (scratch.Length < count)
            scratch = new T[Math.Max(count, scratch.Length * 2)];
        return scratch;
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
        int[] order = AtLeast(ref scratchOrder, n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        SortVertexOrder(order, vertices);
        Vector3[] kept = AtLeast(ref scratchKept, n);
        int keptCount = 0;
        int[] remap = AtLeast(ref scratchRemap, n);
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
        int[] rewritten = AtLeast(ref weldScratchIndices, indices.Length);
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
        indices = new int[written];
        Array.Copy(rewritten, indices, written);
        var welded = new Vector3[keptCount];
        Array.Copy(kept, welded, keptCount);
        return welded;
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
        // The sorted keys go to a comparer, which outlives the call: they get an array of their own.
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
        int[] starts = AtLeast(ref scratchOrder, m);
        for (int t = 0; t < m; ++t)
            starts[t] = 3 * t;
        TriangleOrderComparer comparer = new TriangleOrderComparer(keys);
        SortTriangleStarts(starts, m, keys, comparer);
        int[] kept = AtLeast(ref weldScratchIndices, m * 3);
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
        var result = new int[written];
        Array.Copy(kept, result, written);
        return result;
    }

    // The stable sort of WeldVertices with VertexOrderComparer's order, on the coordinates laid out flat.
    static void SortVertexOrder(int[] order, Vector3[] vertices)
    {
        int n = vertices.Length;
        float[] xs = AtLeast(ref scratchX, n);
        float[] ys = AtLeast(ref scratchY, n);
        float[] zs = AtLeast(ref scratchZ, n);
        for (int i = 0; i < n; ++i)
        {
            xs[i] = vertices[i].x;
            ys[i] = vertices[i].y;
            zs[i] = vertices[i].z;
        }
        int[] from = order;
        int[] to = AtLeast(ref scratchMerge, n);
        for (int run = 1; run < n; run *= 2)
        {
            for (int lo = 0; lo < n; lo += 2 * run)
            {
                int mid = Math.Min(lo + run, n);
                int hi = Math.Min(lo + 2 * run, n);
                int i = lo, j = mid, o = lo;
                while (i < mid && j < hi)
                {
                    // CompareFlat (from[j], from[i]) < 0, written out: the sort's inner loop.
                    int a = from[j];
                    int b = from[i];
                    float d = xs[a] - xs[b];
                    bool before;
                    if (d > WeldTolerance || d < -WeldTolerance)
                        before = d < 0.0f;
                    else
                    {
                        d = ys[a] - ys[b];
                        if (d > WeldTolerance || d < -WeldTolerance)
                            before = d < 0.0f;
                        else
                        {
                            d = zs[a] - zs[b];
                            before = (d > WeldTolerance || d < -WeldTolerance) && d < 0.0f;
                        }
                    }
                    if (before)
                    {
                        to[o++] = a;
                        ++j;
                    }
                    else
                    {
                        to[o++] = b;
                        ++i;
                    }
                }
                while (i < mid)
                    to[o++] = from[i++];
                while (j < hi)
                    to[o++] = from[j++];
            }
            int[] swap = from;
            from = to;
            to = swap;
        }
        if (!ReferenceEquals(from, order))
            Array.Copy(from, order, n);
    }

    // CompareVertices on flat coordinates: |d| > t is d > t or d < -t, false for NaN.
    static int CompareFlat(float[] xs, float[] ys, float[] zs, int a, int b)
    {
        float d = xs[a] - xs[b];
        if (d > WeldTolerance || d < -WeldTolerance)
            return d >= 0.0f ? 1 : -1;
        d = ys[a] - ys[b];
        if (d > WeldTolerance || d < -WeldTolerance)
            return d >= 0.0f ? 1 : -1;
        d = zs[a] - zs[b];
        if (d > WeldTolerance || d < -WeldTolerance)
            return d >= 0.0f ? 1 : -1;
        return 0;
    }

    // The stable sort of triangle starts in CompareTriangles' order. While the three keys and the
    // triangle's number fit in 63 bits, each triangle is one number (keys first, its number last, so equal
    // keys keep their order) and the class library's sort of numbers does it; the comparer otherwise.
    static void SortTriangleStarts(int[] starts, int m, int[] keys, TriangleOrderComparer comparer)
    {
        int largest = 0;
        foreach (int key in keys)
        {
            if (key < 0)
            {
                SortStartsWithComparer(starts, m, comparer);
                return;
            }
            largest = Math.Max(largest, key);
        }
        int keyBits = BitsFor(largest);
        int numberBits = BitsFor(m);
        if (3 * keyBits + numberBits > 63)
        {
            SortStartsWithComparer(starts, m, comparer);
            return;
        }
        long[] packed = AtLeast(ref scratchPacked, m);
        for (int t = 0; t < m; ++t)
        {
            long k = ((long)keys[3 * t] << (2 * keyBits)) | ((long)keys[3 * t + 1] << keyBits) | (long)keys[3 * t + 2];
            packed[t] = (k << numberBits) | (long)t;
        }
        Array.Sort(packed, 0, m);
        long numberMask = (1L << numberBits) - 1;
        for (int t = 0; t < m; ++t)
            starts[t] = 3 * (int)(packed[t] & numberMask);
    }

    static void SortStartsWithComparer(int[] starts, int m, TriangleOrderComparer comparer)
    {
        var part = new int[m];
        Array.Copy(starts, part, m);
        StableSort(part, comparer);
        Array.Copy(part, starts, m);
    }

    static int BitsFor(int value)
    {
        int bits = 1;
        while (bits < 31 && (1 << bits) <= value)
            ++bits;
        return bits;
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
