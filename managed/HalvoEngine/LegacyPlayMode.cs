namespace HalvoEngine
{
    // The play modes of the older Play overloads, with the same numbers as PlayMode.
    public enum LegacyPlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }
}
