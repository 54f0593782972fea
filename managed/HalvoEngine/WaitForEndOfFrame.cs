namespace HalvoEngine
{
    // Recognised by its class: the coroutine resumes at the end of the current frame.
    public sealed class WaitForEndOfFrame
    {
    }
}
