using System;
using System.Runtime.InteropServices;
using HalvoEngine;

// Calls the five web-view entry points the way a web-view script imports them, and says what each did.
public class PlatformWebViewProbe : MonoBehaviour
{
    [DllImport("__Internal")]
    static extern void _WebViewPluginInstall();
    [DllImport("__Internal")]
    static extern void _WebViewPluginLoadUrl(string url);
    [DllImport("__Internal")]
    static extern void _WebViewPluginSetVisibility(bool visibility);
    [DllImport("__Internal")]
    static extern void _WebViewPluginSetMargins(int left, int top, int right, int bottom, bool swapped);
    [DllImport("__Internal")]
    static extern string _WebViewPluginPollMessage();

    void Start()
    {
        try
        {
            // Before an install the other entries act on no web view.
            Debug.Log("PlatformWebViewProbe: poll before install " + (_WebViewPluginPollMessage() == null ? "null" : "text"));
            _WebViewPluginInstall();
            _WebViewPluginLoadUrl("http://127.0.0.1/page.html");
            _WebViewPluginSetVisibility(true);
            _WebViewPluginSetMargins(20, 40, 20, 40, false);
            string message = _WebViewPluginPollMessage();
            Debug.Log("PlatformWebViewProbe: all five called; poll " + (message == null ? "null" : "\"" + message + "\""));
        }
        catch (Exception e)
        {
            Debug.Log("PlatformWebViewProbe: " + e.GetType().Name + ": " + e.Message);
        }
    }
}
