using HalvoEngine;

// Boxed values the entry points put in tables, handed out again while they hold the same bits: a boxed
// vector or number cannot change, so tables may share one, and a start per spawned piece boxes nothing
// new for the values pieces repeat (the prefab's scale, the growth's duration). Main thread only.
public partial class PropertyTween
{
    const int KeptBoxes = 4;
    static readonly object[] vectorBoxes = new object[KeptBoxes];
    static readonly object[] numberBoxes = new object[KeptBoxes];
    static int nextVectorBox;
    static int nextNumberBox;

    // Equal and of the same sign, so a negative zero keeps a box of its own; a NaN is never kept.
    static bool SameBits(float a, float b)
    {
        return a == b && (a != 0F || 1F / a == 1F / b);
    }

    internal static object Boxed(Vector3 value)
    {
        for (int i = 0; i < KeptBoxes; ++i)
        {
            object kept = vectorBoxes[i];
            if (kept == null)
                continue;
            Vector3 held = (Vector3)kept;
            if (SameBits(held.x, value.x) && SameBits(held.y, value.y) && SameBits(held.z, value.z))
                return kept;
        }
        object box = value;
        vectorBoxes[nextVectorBox] = box;
        nextVectorBox = (nextVectorBox + 1) % KeptBoxes;
        return box;
    }

    internal static object Boxed(float value)
    {
        for (int i = 0; i < KeptBoxes; ++i)
        {
            object kept = numberBoxes[i];
            if (kept != null && SameBits((float)kept, value))
                return kept;
        }
        object box = value;
        numberBoxes[nextNumberBox] = box;
        nextNumberBox = (nextNumberBox + 1) % KeptBoxes;
        return box;
    }
}
