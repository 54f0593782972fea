/*
 * Gives script cases control over a local web server, downloads, opened URLs, the service-call
 * trace, web views and the time scale, through internal calls registered from one table. The
 * server and the trace lines are globals shared by these calls. A case starts the server, asks for
 * a URL, lets scripts download, and settles the downloads before it looks at results.
 * StopGameHostServices clears this state but leaves the calls registered and the downloader
 * installed.
 */
#include "tests/Managed/GameHostServices.h"

#include <memory>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/Device/URLRecorder.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/Services/WebViewPlugin.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tools/HttpTestServer/HttpTestServer.h"

namespace
{
std::unique_ptr<HttpTestServer> gGameServer;
std::vector<std::string> gGameTrace;
// Stays true for the rest of the process, so the downloader is installed once however many servers
// are started. It also tells the tear-down whether there can be transfers to wait for.
bool gDownloaderInstalled = false;

MonoString* GameHostString(const std::string& text)
{
    return mono_string_new(mono_domain_get(), text.c_str());
}

// Ends every line with a newline, the last one too; an empty list gives an empty string.
std::string GameHostLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every request gets a 200 answer with a body of that many bytes.
MonoBoolean GameHost_StartServer(int bodyBytes)
{
    if (!gDownloaderInstalled)
    {
        InstallPlatformWWW();
        gDownloaderInstalled = true;
    }
    // A size of zero or less gives an empty body: 3 answers with "ppp", -1 with nothing. The
    // handler below captures its own copy, since it runs after this function has returned.
    const std::string body(bodyBytes > 0 ? static_cast<size_t>(bodyBytes) : 0u, 'p');
    // The old server is destroyed first. With the second reset alone, the new server would be
    // built while the old one was still running.
    gGameServer.reset();
    gGameServer.reset(new HttpTestServer([body](const HttpTestServer::Request&, const HttpTestServer::Sender& send) {
        return send(HttpTestServer::Response(200, "OK", body));
    }));
    return gGameServer->IsListening() ? 1 : 0;
}

// A null path asks for the root, "/". Without a server the result is an empty string.
MonoString* GameHost_ServerUrl(MonoString* path)
{
    return GameHostString(gGameServer ? gGameServer->Url(path != nullptr ? ScriptingStringToUTF8(path) : "/") : "");
}

int GameHost_ServerRequests()
{
    return gGameServer ? static_cast<int>(gGameServer->GetRequests().size()) : 0;
}

// Waits for every running download, then delivers what the transfers posted to the main thread.
MonoBoolean GameHost_SettleDownloads()
{
    // The outcome is kept until the end, so whatever was posted is still delivered when the wait
    // reports failure.
    const bool ended = WaitForWWWTransfers(20.0);
    // One turn may not be enough, as a delivered callback can post more work. The loop stops at
    // the first turn that handles nothing.
    while (GetMainRunLoop().RunOneTurn(kRunLoopCommonModes) > 0)
    {
    }
    return ended ? 1 : 0;
}

void GameHost_ClearOpenedUrls()
{
    ClearRecordedURLs();
}

MonoString* GameHost_OpenedUrls()
{
    return GameHostString(GameHostLines(GetRecordedURLs()));
}

void GameHost_Observe(const char* name)
{
    gGameTrace.push_back(name);
}

void GameHost_StartServiceTrace()
{
    // Emptied before the observer is set, so lines from an earlier trace do not show up in this
    // one.
    gGameTrace.clear();
    SetServiceCallObserver(&GameHost_Observe);
}

// The calls since the trace started or was last taken, one a line.
MonoString* GameHost_TakeServiceTrace()
{
    // The lines are joined before the list is cleared. The observer stays set, so tracing goes on
    // and the next call returns only newer lines.
    const std::string text = GameHostLines(gGameTrace);
    gGameTrace.clear();
    return GameHostString(text);
}

void GameHost_PostPageMessage(MonoString* message)
{
    PostWebViewPageMessage(message != nullptr ? ScriptingStringToUTF8(message) : "");
}

void GameHost_ResetWebView()
{
    ResetWebViewPlugin();
}

// An empty string can mean no view or a view with an empty URL.
MonoString* GameHost_WebViewUrl()
{
    const WebViewRecord* view = GetPluginWebView();
    return GameHostString(view != nullptr ? view->url : "");
}

int GameHost_WebViewCount()
{
    return GetPluginWebViewCount();
}

// The scripts' API reads the time scale only; the game's pause menu sets it natively.
void GameHost_SetTimeScale(float scale)
{
    if (TimeManager* time = GetTimeManager())
        time->SetTimeScale(scale);
}
} // namespace

void RegisterGameHostServices()
{
    // The casts drop the function types, so a change to a signature above must be matched by hand
    // in the managed declaration.
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"HalvoCases.GameHost::StartServer", reinterpret_cast<const void*>(&GameHost_StartServer)},
        {"HalvoCases.GameHost::ServerUrl", reinterpret_cast<const void*>(&GameHost_ServerUrl)},
        {"HalvoCases.GameHost::ServerRequests", reinterpret_cast<const void*>(&GameHost_ServerRequests)},
        {"HalvoCases.GameHost::SettleDownloads", reinterpret_cast<const void*>(&GameHost_SettleDownloads)},
        {"HalvoCases.GameHost::ClearOpenedUrls", reinterpret_cast<const void*>(&GameHost_ClearOpenedUrls)},
        {"HalvoCases.GameHost::OpenedUrls", reinterpret_cast<const void*>(&GameHost_OpenedUrls)},
        {"HalvoCases.GameHost::StartServiceTrace", reinterpret_cast<const void*>(&GameHost_StartServiceTrace)},
        {"HalvoCases.GameHost::TakeServiceTrace", reinterpret_cast<const void*>(&GameHost_TakeServiceTrace)},
        {"HalvoCases.GameHost::PostPageMessage", reinterpret_cast<const void*>(&GameHost_PostPageMessage)},
        {"HalvoCases.GameHost::ResetWebView", reinterpret_cast<const void*>(&GameHost_ResetWebView)},
        {"HalvoCases.GameHost::WebViewUrl", reinterpret_cast<const void*>(&GameHost_WebViewUrl)},
        {"HalvoCases.GameHost::WebViewCount", reinterpret_cast<const void*>(&GameHost_WebViewCount)},
        {"HalvoCases.GameHost::SetTimeScale", reinterpret_cast<const void*>(&GameHost_SetTimeScale)},
    };
    for (const auto& call : calls)
        mono_add_internal_call(call.name, call.function);
}

void StopGameHostServices()
{
    // Removes the observer only if it is the one set here, so one installed by other code stays in
    // place.
    if (GetServiceCallObserver() == &GameHost_Observe)
        SetServiceCallObserver(nullptr);
    gGameTrace.clear();
    // Transfers are waited for while the server is still alive to answer them; destroying it first
    // would cut off running downloads.
    if (gDownloaderInstalled)
        WaitForWWWTransfers(20.0);
    gGameServer.reset();
    ResetWebViewPlugin();
    ClearRecordedURLs();
}
