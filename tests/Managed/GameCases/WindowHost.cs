using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // The game case host's window, whose size the cameras' pixel sizes follow.
    public static class WindowHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSize(int width, int height);
    }
}
