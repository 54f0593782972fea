// What tweens that have gone leave behind for later starts (tables, set-up arrays), kept by a length up to
// a limit and at most a few of each length; main thread only. The last one kept is taken first.
internal sealed class KeptByLength<T> where T : class
{
    readonly T[][] kept;
    readonly int[] counts;
    readonly int perLength;

    internal KeptByLength(int mostLength, int perLength)
    {
        kept = new T[mostLength + 1][];
        counts = new int[mostLength + 1];
        this.perLength = perLength;
    }

    internal int Count(int length)
    {
        return length >= 0 && length < counts.Length ? counts[length] : 0;
    }

    // The last one kept of the length, or null.
    internal T Take(int length)
    {
        if (Count(length) == 0)
            return null;
        T[] row = kept[length];
        int last = --counts[length];
        T item = row[last];
        row[last] = null;
        return item;
    }

    // False when the length is past the limit or as many as it keeps are kept already.
    internal bool Keep(int length, T item)
    {
        if (length < 0 || length >= counts.Length || counts[length] >= perLength)
            return false;
        T[] row = kept[length];
        if (row == null)
            kept[length] = row = new T[perLength];
        row[counts[length]++] = item;
        return true;
    }
}
