using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // The platform's screen manager as the case host makes it (tests/Managed/ScreenHostServices.cpp).
    public static class ScreenHost
    {
        // Replaces the screen manager with a new one of this size.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Open(int width, int height);

        // Removes it: the engine then has no screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Close();

        // Its own answers, read natively.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Width();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Height();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int EnabledOrientations();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetOrientation(int orientation);

        // Sets or clears enabled-orientation bits natively, as the platform does at start-up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetOrientationEnabled(int bits, bool enabled);
    }
}
