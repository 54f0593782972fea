using System.Runtime.InteropServices;

namespace HalvoServicesTests
{
    // The game's web mediator: drives the web-view plug-in through the executable's "__Internal" symbols.
    public static class WebMediator
    {
        [DllImport("__Internal")]
        static extern void _WebViewPluginInstall();
        [DllImport("__Internal")]
        static extern void _WebViewPluginLoadUrl(string url);
        [DllImport("__Internal")]
        static extern void _WebViewPluginSetVisibility(bool visible);
        [DllImport("__Internal")]
        static extern void _WebViewPluginSetMargins(int left, int top, int right, int bottom, bool swapped);
        [DllImport("__Internal")]
        static extern string _WebViewPluginPollMessage();

        public static void Install() { _WebViewPluginInstall(); }
        public static void LoadUrl(string url) { _WebViewPluginLoadUrl(url); }
        public static void SetVisibility(bool visible) { _WebViewPluginSetVisibility(visible); }
        public static void SetMargins(int left, int top, int right, int bottom, bool swapped)
        {
            _WebViewPluginSetMargins(left, top, right, bottom, swapped);
        }
        public static string PollMessage() { return _WebViewPluginPollMessage(); }
    }
}
