namespace HalvoEngine
{
    // Passed to the engine, which accepts either value and behaves the same.
    public enum SendMessageOptions
    {
        ReceiverRequired = 0,
        ReceiverOptional = 1,
    }
}
