namespace HalvoEngine
{
    // Which states a play request stops: those of the played state's layer, or those of every layer.
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }
}
