namespace HalvoEngine
{
    // When a queued state starts: after the others of its layer have finished, or at once.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }
}
