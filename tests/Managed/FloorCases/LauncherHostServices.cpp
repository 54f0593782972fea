/*
 * Gives managed cases a local HTTP server and a simulated on-screen keyboard through Mono internal
 * calls. Scripts start the server, fill a table of paths and bodies, and ask for URLs; the
 * server's handler looks each request up in that table. Starting clears the table, so routes must
 * be added afterwards. The host registers the calls once and stops the services at each tear-down.
 */
#include "tests/Managed/FloorCases/LauncherHostServices.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tools/HttpTestServer/HttpTestServer.h"

namespace
{
std::unique_ptr<HttpTestServer> gLauncherServer;
// Guards gRoutes, which the server's handler reads while the script calls write to it.
std::mutex gRoutesMutex;
std::map<std::string, std::string> gRoutes;

std::string Utf8(MonoString* text)
{
    // A null managed string becomes an empty one, so the callers below need no null check of their
    // own.
    return text != nullptr ? ScriptingStringToUTF8(text) : std::string();
}

// Every path answers its body, 404 for a path without one.
MonoBoolean LauncherHost_StartServer()
{
    InstallPlatformWWW();
    {
        std::lock_guard<std::mutex> lock(gRoutesMutex);
        gRoutes.clear();
    }
    // The old server is destroyed before the new one is constructed; a single reset with the new
    // pointer would have both alive for a moment.
    gLauncherServer.reset();
    gLauncherServer.reset(new HttpTestServer(
        [](const HttpTestServer::Request& request, const HttpTestServer::Sender& send)
        {
            std::string path = request.target;
            // Routes are keyed without the query: a request for "/news.txt?v=2" is looked up as
            // "/news.txt".
            const size_t query = path.find('?');
            if (query != std::string::npos)
                path.erase(query);
            std::string body;
            // Kept apart from the body, so that a route served with an empty body still answers
            // 200 and not 404.
            bool found = false;
            {
                // The body is copied out under the lock and sent after it is released, so a slow
                // send does not hold up a script adding routes.
                std::lock_guard<std::mutex> lock(gRoutesMutex);
                auto route = gRoutes.find(path);
                if (route != gRoutes.end())
                {
                    body = route->second;
                    found = true;
                }
            }
            return send(found ? HttpTestServer::Response(200, "OK", body)
                              : HttpTestServer::Response(404, "Not Found", ""));
        }));
    return gLauncherServer->IsListening() ? 1 : 0;
}

void LauncherHost_Serve(MonoString* path, MonoString* body)
{
    std::lock_guard<std::mutex> lock(gRoutesMutex);
    // Serving a path again replaces its body, and requests from then on get the new one.
    gRoutes[Utf8(path)] = Utf8(body);
}

// A PNG of noise (so it does not compress below the size the banner takes for a picture), made by the
// engine's own writer.
int LauncherHost_ServePicture(MonoString* path, int width, int height)
{
    // Returns the PNG's size in bytes, or 0 when the dimensions are outside 1 to 1024 or the image
    // cannot be made or written.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    Image image(kTexFormatRGBA32, width, height);
    if (image.IsEmpty())
        return 0;
    // The fixed seed makes the picture the same on every run. It must not be zero, because the
    // xorshift steps below would then yield zero for every pixel.
    uint32_t state = 0x9e3779b9u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low three bytes of the state become red, green and blue; alpha stays 255, so the
            // picture is opaque.
            const uint8_t rgba[4] = {static_cast<uint8_t>(state), static_cast<uint8_t>(state >> 8),
                                     static_cast<uint8_t>(state >> 16), 255};
            image.SetPixelRGBA(x, y, rgba);
        }
    // The writer only takes a file name here, so the PNG goes through a temporary file that is
    // read back and removed.
    const std::string file = GetPlatformUserRoot() + "/served-picture.png";
    if (!SaveImageToPNGFile(image, file))
        return 0;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    std::lock_guard<std::mutex> lock(gRoutesMutex);
    gRoutes[Utf8(path)] = bytes;
    return static_cast<int>(bytes.size());
}

MonoString* LauncherHost_ServerUrl(MonoString* path)
{
    // Without a running server the script gets an empty string.
    return ScriptingStringNewFromStdString(gLauncherServer ? gLauncherServer->Url(Utf8(path))
                                                           : std::string());
}

// The request targets so far, one a line.
MonoString* LauncherHost_Requests()
{
    std::string lines;
    if (gLauncherServer)
        for (const HttpTestServer::Request& request : gLauncherServer->GetRequests())
            lines += request.target + "\n";
    return ScriptingStringNewFromStdString(lines);
}

void LauncherHost_ShowKeyboard()
{
    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
}

void LauncherHost_HideKeyboard()
{
    PostKeyboardWillHide();
}

void LauncherHost_TypeKeyboardText(MonoString* text)
{
    TypeKeyboardText(Utf8(text));
}
} // namespace

void RegisterLauncherHostServices()
{
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"HalvoCases.LauncherHost::StartServer", reinterpret_cast<const void*>(&LauncherHost_StartServer)},
        {"HalvoCases.LauncherHost::Serve", reinterpret_cast<const void*>(&LauncherHost_Serve)},
        {"HalvoCases.LauncherHost::ServePicture", reinterpret_cast<const void*>(&LauncherHost_ServePicture)},
        {"HalvoCases.LauncherHost::ServerUrl", reinterpret_cast<const void*>(&LauncherHost_ServerUrl)},
        {"HalvoCases.LauncherHost::Requests", reinterpret_cast<const void*>(&LauncherHost_Requests)},
        {"HalvoCases.LauncherHost::ShowKeyboard", reinterpret_cast<const void*>(&LauncherHost_ShowKeyboard)},
        {"HalvoCases.LauncherHost::HideKeyboard", reinterpret_cast<const void*>(&LauncherHost_HideKeyboard)},
        {"HalvoCases.LauncherHost::TypeKeyboardText",
         reinterpret_cast<const void*>(&LauncherHost_TypeKeyboardText)},
    };
    for (const auto& call : calls)
        mono_add_internal_call(call.name, call.function);
    // As the player's system keyboard: it shows as soon as a request takes the focus.
    SetKeyboardFocusFunction(&LauncherHost_ShowKeyboard);
}

void StopLauncherHostServices()
{
    // Transfers get up to 20.0 to finish while the server can still answer them. With no server
    // started there is nothing to wait for.
    if (gLauncherServer)
        WaitForWWWTransfers(20.0);
    // Only the server goes; the routes stay in the table until the next StartServer clears them.
    gLauncherServer.reset();
    CloseKeyboardIfOpen();
}
