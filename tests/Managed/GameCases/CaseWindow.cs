using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // The render window's size, which cameras measure their pixels from.
    public static class CaseWindow
    {
        public const int HostWidth = 768;
        public const int HostHeight = 1024;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetSize(int width, int height);
    }
}
