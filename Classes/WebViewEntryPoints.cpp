/*
 * Names the web-view plug-in's functions in a constant table and checks at start-up that looking
 * each name up in the running program leads back to the same function. The table supplies both the
 * name to look up and the address to expect.
 */
#include "Classes/WebViewEntryPoints.h"

#include <dlfcn.h>

#include "PlatformDependent/Linux/Services/WebViewPlugin.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const NativeEntryPoint kWebViewPluginEntryPoints[] = {
    {"_WebViewPluginInstall", reinterpret_cast<void*>(&_WebViewPluginInstall)},
    {"_WebViewPluginLoadUrl", reinterpret_cast<void*>(&_WebViewPluginLoadUrl)},
    {"_WebViewPluginSetVisibility", reinterpret_cast<void*>(&_WebViewPluginSetVisibility)},
    {"_WebViewPluginSetMargins", reinterpret_cast<void*>(&_WebViewPluginSetMargins)},
    {"_WebViewPluginPollMessage", reinterpret_cast<void*>(&_WebViewPluginPollMessage)},
};
} // namespace

const NativeEntryPoint* GetWebViewPluginEntryPoints(size_t* count)
{
    *count = sizeof(kWebViewPluginEntryPoints) / sizeof(kWebViewPluginEntryPoints[0]);
    return kWebViewPluginEntryPoints;
}

int RegisterWebViewPluginEntryPoints()
{
    // The lookup the runtime makes for "__Internal": the program's own global symbols.
    void* program = dlopen(nullptr, RTLD_LAZY);
    int resolved = 0;
    for (const NativeEntryPoint& entry : kWebViewPluginEntryPoints)
    {
        // If the program cannot be opened, found stays null, so every entry is logged and the
        // answer is 0.
        void* found = program != nullptr ? dlsym(program, entry.name) : nullptr;
        // Comparing addresses, not just testing for null, also catches a name that resolves to a
        // different symbol.
        if (found == entry.entry)
        {
            ++resolved;
            continue;
        }
        ErrorString(
            FormatString("The web-view entry point %s is not exported by the executable: scripts that "
                         "import it from \"__Internal\" cannot call it.",
                         entry.name));
    }
    // Gives back only the reference taken by dlopen; the program itself stays loaded.
    if (program != nullptr)
        dlclose(program);
    return resolved;
}
