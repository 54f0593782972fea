#pragma once
// The web-view plug-in's five C entry points as the player registers them for scripts. The runtime resolves a
// script's "__Internal" import among the executable's own exported symbols, so registering here means: the
// table below names every entry, which keeps the plug-in linked into the executable (a library member that
// nothing names is left out), and start-up checks that each name resolves to its entry.
//
// Threading: main thread, before the runtime starts.

#include <cstddef>

struct NativeEntryPoint
{
    const char* name;
    void* entry;
};

// The five in registration order: _WebViewPluginInstall, _WebViewPluginLoadUrl, _WebViewPluginSetVisibility,
// _WebViewPluginSetMargins, _WebViewPluginPollMessage. The table lives as long as the process.
const NativeEntryPoint* GetWebViewPluginEntryPoints(size_t* count);

// Looks every name up among the process's exported symbols; each that does not resolve to its entry is
// logged as an error. Answers how many resolve.
int RegisterWebViewPluginEntryPoints();
