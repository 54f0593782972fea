using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // What the game cases need of the host beyond frames (tests/Managed/GameHostServices.cpp and the game
    // case host).
    public static class GameHost
    {
        // A loopback server answering every request with 200 and a body of that many bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartServer(int bodyBytes);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ServerUrl(string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ServerRequests();
        // Waits for the running downloads and delivers their results to the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SettleDownloads();

        // The URLs the application opened, one a line.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearOpenedUrls();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string OpenedUrls();

        // The calls into the platform's services, one a line, since the trace started or was last taken.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartServiceTrace();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeServiceTrace();

        // The page side of the web view.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PostPageMessage(string message);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetWebView();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string WebViewUrl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WebViewCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTimeScale(float scale);

        // A text asset with these bytes under the resource path (the game case host only).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AddTextResource(string path, byte[] bytes);
    }
}
