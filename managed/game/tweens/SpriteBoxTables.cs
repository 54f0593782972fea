// The triangles of a box collider shape over its eight corners, for the sprite batch and the tile map.
//
// Corner k of a box is (bit 1 of k ? hi.x : lo.x, bit 2 ? hi.y : lo.y, bit 0 ? hi.z : lo.z), the order in
// which both builders write them. Sprites are flat and their bodies meet along x and y only, so the table
// holds the four side faces (-x, +x, -y, +y) and leaves the two z caps out: a cap would only add
// triangles that no 2D contact reaches. Every triangle (a, b, c) of the plain table has its normal
// cross(b - a, c - a) pointing out of the box. A mirrored placement (an odd number of negative scale
// components) turns that normal inward, so the mirrored table holds the same triangles with their last
// two corners swapped, which points them outward again.
public static class SpriteBoxTables
{
    public static readonly int[] Plain =
    {
        0, 1, 5, 0, 5, 4, // -x
        2, 6, 7, 2, 7, 3, // +x
        0, 2, 3, 0, 3, 1, // -y
        4, 5, 7, 4, 7, 6  // +y
    };

    public static readonly int[] Mirrored =
    {
        0, 5, 1, 0, 4, 5,
        2, 7, 6, 2, 3, 7,
        0, 3, 2, 0, 1, 3,
        4, 7, 5, 4, 6, 7
    };

    // The eight corners of the box lo..hi in the table's corner order.
    public static void Corners(Vector3Box box, HalvoEngine.Vector3[] into, int at)
    {
        HalvoEngine.Vector3 lo = box.lo;
        HalvoEngine.Vector3 hi = box.hi;
        into[at + 0] = new HalvoEngine.Vector3(lo.x, lo.y, lo.z);
        into[at + 1] = new HalvoEngine.Vector3(lo.x, lo.y, hi.z);
        into[at + 2] = new HalvoEngine.Vector3(hi.x, lo.y, lo.z);
        into[at + 3] = new HalvoEngine.Vector3(hi.x, lo.y, hi.z);
        into[at + 4] = new HalvoEngine.Vector3(lo.x, hi.y, lo.z);
        into[at + 5] = new HalvoEngine.Vector3(lo.x, hi.y, hi.z);
        into[at + 6] = new HalvoEngine.Vector3(hi.x, hi.y, lo.z);
        into[at + 7] = new HalvoEngine.Vector3(hi.x, hi.y, hi.z);
    }
}

// The two opposite corners of a box.
public struct Vector3Box
{
    public HalvoEngine.Vector3 lo;
    public HalvoEngine.Vector3 hi;

    public Vector3Box(HalvoEngine.Vector3 centre, HalvoEngine.Vector3 halfExtents)
    {
        lo = centre - halfExtents;
        hi = centre + halfExtents;
    }
}
