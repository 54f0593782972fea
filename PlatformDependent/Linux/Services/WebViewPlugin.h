#pragma once
// The web-view plug-in: scripts show a page over the game and exchange messages with it through five C
// entry points, which the managed WebMediator imports from "__Internal". The web view here is a record
// (frame, visibility, loaded URL) with the page's outgoing message queue standing in for the page script's
// mediator object; tests drive the page side.
//
// Threading: main thread only.

#include <string>

extern "C" {
// Makes a new web view over the game view (an empty frame when there is none), hidden; the plug-in uses
// the newest one.
void _WebViewPluginInstall();
// Loads the URL (UTF-8) into the web view. A null URL is refused with a log line.
void _WebViewPluginLoadUrl(const char* url);
void _WebViewPluginSetVisibility(bool visible);
// Margins in pixels; swapped gives the view's size turned a quarter, without margins.
void _WebViewPluginSetMargins(int left, int top, int right, int bottom, bool swapped);
// The page's next message as a C-allocated copy (the runtime's marshalling frees it), or null when the page
// has none or it is empty.
char* _WebViewPluginPollMessage();
}

struct WebViewRecord
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool hidden = true;
    std::string url;
};

// The web view the plug-in uses, or null before the first install.
WebViewRecord* GetPluginWebView();
// The number of web views installed so far.
int GetPluginWebViewCount();
// The page queues a message for the mediator's poll (tests). Nothing happens without a web view.
void PostWebViewPageMessage(const std::string& message);
// Forgets every web view (tests).
void ResetWebViewPlugin();
