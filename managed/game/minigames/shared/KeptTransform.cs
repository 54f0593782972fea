using HalvoEngine;

// A game object's transform kept between frames: one looked up afresh every frame is a new wrapper each time
// the collector took the last one. It is taken again whenever it is asked for another object than the one
// it came from; a game object's transform never changes.
public static class KeptTransform
{
    // SOURCE's transform, through the pair FROM and KEPT that the caller holds. A null SOURCE fails as
    // SOURCE.transform does.
    public static Transform Of(GameObject source, ref GameObject from, ref Transform kept)
    {
        if (!ReferenceEquals(source, from) || ReferenceEquals(source, null))
        {
            from = source;
            kept = source.transform;
        }
        return kept;
    }
}
