using System.Runtime.InteropServices;
using HalvoEngine;

// The bridge to the native web view over the game. Requests made between two frames coalesce: the
// component hands only the last visibility and the last URL to the plug-in, once per frame.
public class WebMediator : MonoBehaviour
{
    public string url;
    public bool loadRequested;
    public bool visibility;
    public int leftMargin;
    public int topMargin;
    public int rightMargin;
    public int bottomMargin;
    public bool swapAxes;

    static WebMediator mediatorInstance;
    static bool appliedVisibility;

    [DllImport("__Internal")]
    static extern void _WebViewPluginInstall();
    [DllImport("__Internal")]
    static extern void _WebViewPluginLoadUrl(string url);
    [DllImport("__Internal")]
    static extern void _WebViewPluginSetVisibility(bool visible);
    [DllImport("__Internal")]
    static extern void _WebViewPluginSetMargins(int left, int top, int right, int bottom, bool swap);
    [DllImport("__Internal")]
    static extern string _WebViewPluginPollMessage();

    public WebMediator()
    {
        visibility = false;
    }

    public static void Install()
    {
        if (mediatorInstance != null)
            return;
        GameObject holder = new GameObject(DialectTexts.WebMediatorObjectName);
        DontDestroyOnLoad(holder);
        mediatorInstance = holder.AddComponent<WebMediator>();
        _WebViewPluginInstall();
    }

    public static void SetMargins(int left, int top, int right, int bottom, bool swap)
    {
        WebMediator mediator = mediatorInstance;
        mediator.leftMargin = left;
        mediator.topMargin = top;
        mediator.rightMargin = right;
        mediator.bottomMargin = bottom;
        mediator.swapAxes = swap;
        _WebViewPluginSetMargins(mediator.leftMargin, mediator.topMargin, mediator.rightMargin,
                                 mediator.bottomMargin, mediator.swapAxes);
    }

    public static void Show()
    {
        mediatorInstance.visibility = true;
    }

    public static void Hide()
    {
        mediatorInstance.visibility = false;
    }

    public static bool IsVisible()
    {
        return mediatorInstance.visibility;
    }

    public static void LoadUrl(string url)
    {
        WebMediator mediator = mediatorInstance;
        mediator.url = url;
        mediator.loadRequested = true;
    }

    public static WebMediatorMessage PollMessage()
    {
        string text = _WebViewPluginPollMessage();
        if (string.IsNullOrEmpty(text))
            return null;
        return new WebMediatorMessage(text);
    }

    public virtual void Update()
    {
        ApplyPlatformState();
        loadRequested = false;
    }

    public virtual void ApplyPlatformState()
    {
        if (appliedVisibility != visibility)
        {
            appliedVisibility = visibility;
            _WebViewPluginSetVisibility(appliedVisibility);
        }
        if (loadRequested)
        {
            loadRequested = false;
            _WebViewPluginLoadUrl(url);
        }
    }

    public virtual void Main()
    {
    }
}
