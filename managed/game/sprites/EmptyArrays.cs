// One empty array per element type: an empty array holds nothing to change, so every sprite, definition and
// animation that starts out (or stays) empty shares it instead of making its own at each construction.
internal static class EmptyArrays<T>
{
    internal static readonly T[] Value = new T[0];
}
