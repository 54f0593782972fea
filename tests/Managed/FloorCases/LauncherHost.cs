using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // What the start-up and menu cases need of their host (tests/Managed/FloorCases/LauncherHostServices.cpp).
    public static class LauncherHost
    {
        // A loopback server answering each served path with its body, others with 404.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartServer();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Serve(string path, string body);
        // A PNG picture of that size under the path; answers its byte count.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ServePicture(string path, int width, int height);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ServerUrl(string path);
        // The request targets (path and query), one a line.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Requests();

        // The on-screen keyboard's appearance and disappearance as the platform posts them, and typing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ShowKeyboard();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void HideKeyboard();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TypeKeyboardText(string text);
    }
}
