namespace HalvoEngine
{
    // Recognised by its class: the coroutine resumes after the next fixed step.
    public sealed class WaitForFixedUpdate
    {
    }
}
