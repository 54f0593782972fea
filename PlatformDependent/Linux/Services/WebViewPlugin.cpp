/*
 * Keeps a stack of web-view records for the plug-in's C entry points. Installing pushes a hidden
 * record, and loading, visibility, margins, polling and posting all act on the last one pushed,
 * doing nothing while the stack is empty. Page messages travel through that record's own queue,
 * posted at the back and polled from the front. All of it hangs off one function-local state
 * object that only a reset empties.
 */
#include "PlatformDependent/Linux/Services/WebViewPlugin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct WebView
{
    WebViewRecord record;
    std::deque<std::string> pageMessages;
};

struct PluginState
{
    // Held by pointer so that a record keeps its address when a later install grows the vector;
    // GetPluginWebView hands that address out.
    std::vector<std::unique_ptr<WebView>> views;
};

PluginState& GetState()
{
    static PluginState state;
    return state;
}

WebView* CurrentView()
{
    PluginState& state = GetState();
    return state.views.empty() ? nullptr : state.views.back().get();
}

// The game view's frame in points; all zero when no game view has been laid out.
struct HostFrame
{
    float x, y, width, height, scale;
    bool exists;
};

HostFrame GetHostFrame()
{
    const ViewRecord& view = GetGameViewRecord();
    HostFrame frame;
    frame.exists = view.boundsWidth > 0.0f && view.boundsHeight > 0.0f;
    frame.x = frame.exists ? view.boundsX : 0.0f;
    frame.y = frame.exists ? view.boundsY : 0.0f;
    frame.width = frame.exists ? view.boundsWidth : 0.0f;
    frame.height = frame.exists ? view.boundsHeight : 0.0f;
    const float scale = GetDeviceProfile().scale;
    // A zero or broken scale would divide the margins into infinities.
    frame.scale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    return frame;
}
} // namespace

extern "C" void _WebViewPluginInstall()
{
    TraceServiceCall("WebViewPlugin::Install");
    std::unique_ptr<WebView> view(new WebView);
    // The frame is a snapshot: a game view laid out later reaches this record only through the
    // next SetMargins, which reads the frame afresh.
    const HostFrame host = GetHostFrame();
    view->record.x = host.x;
    view->record.y = host.y;
    view->record.width = host.width;
    view->record.height = host.height;
    view->record.hidden = true;
    GetState().views.push_back(std::move(view));
}

extern "C" void _WebViewPluginLoadUrl(const char* url)
{
    TraceServiceCall("WebViewPlugin::LoadUrl");
    WebView* view = CurrentView();
    if (view == nullptr)
        return;
    if (url == nullptr)
    {
        ErrorString("HalvoWebViewPlugin: no URL to load");
        return;
    }
    view->record.url = url;
}

extern "C" void _WebViewPluginSetVisibility(bool visible)
{
    TraceServiceCall("WebViewPlugin::SetVisibility");
    if (WebView* view = CurrentView())
        view->record.hidden = !visible;
}

extern "C" void _WebViewPluginSetMargins(int left, int top, int right, int bottom, bool swapped)
{
    TraceServiceCall("WebViewPlugin::SetMargins");
    WebView* view = CurrentView();
    if (view == nullptr)
        return;
    const HostFrame host = GetHostFrame();
    const float s = host.scale;
    float width, height;
    // Swapped exchanges the host's sides and drops the fractions: a 320 x 480.5 host gives 480 x
    // 320. Otherwise pixel margins are divided by the scale: at scale 2, left 20 and right 40 take
    // 30 points off, so 320 becomes 290.
    if (swapped)
    {
        width = std::trunc(host.height);
        height = std::trunc(host.width);
    }
    else
    {
        // Sums in double: margins are script input and int addition could overflow.
        width = static_cast<float>(host.width - (static_cast<double>(left) + right) / s);
        height = static_cast<float>(host.height - (static_cast<double>(top) + bottom) / s);
    }
    // The origin moves by the left and top margins in both cases, swapped or not.
    view->record.x = static_cast<float>(host.x + left / static_cast<double>(s));
    view->record.y = static_cast<float>(host.y + top / static_cast<double>(s));
    view->record.width = width;
    view->record.height = height;
}

extern "C" char* _WebViewPluginPollMessage()
{
    TraceServiceCall("WebViewPlugin::PollMessage");
    WebView* view = CurrentView();
    if (view == nullptr || view->pageMessages.empty())
        return nullptr;
    // Copied before the pop, which destroys the queue's own string.
    const std::string message = view->pageMessages.front();
    view->pageMessages.pop_front();
    // An empty message has been consumed by now, so a null answer does not prove that the queue is
    // empty.
    if (message.empty())
        return nullptr;
    ConsolePrintf("HalvoWebViewPlugin: %s\n", message.c_str());
    char* copy = static_cast<char*>(std::malloc(message.size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, message.c_str(), message.size() + 1);
    return copy;
}

// The plug-in keeps ownership; the pointer dangles after ResetWebViewPlugin, and a later install
// makes another record the current one.
WebViewRecord* GetPluginWebView()
{
    WebView* view = CurrentView();
    return view != nullptr ? &view->record : nullptr;
}

int GetPluginWebViewCount()
{
    return static_cast<int>(GetState().views.size());
}

// The message belongs to the view that is newest now; once another is installed, polling no longer
// reaches this queue.
void PostWebViewPageMessage(const std::string& message)
{
    if (WebView* view = CurrentView())
        view->pageMessages.push_back(message);
}

void ResetWebViewPlugin()
{
    GetState().views.clear();
}
