using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // What the native case host does for a case: the engine's frame loop and its queued services.
    public static class Host
    {
        // One frame in the player's order: updates, delayed calls, late updates, end of frame, then the
        // releases queued for the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Frame();
    }
}
