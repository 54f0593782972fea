#pragma once
// The disk-cache file streams behind the web-stream reader's factory hook. Start-up installs them once;
// without them every web stream keeps its data in memory.

#include <string>

class FileStream;
struct WebStreamHeader;

// A CompressedFileStreamDiskCache for "HalvoWeb", an UncompressedFileStreamDiskCache for "HalvoRaw";
// allocated with new, owned by the caller.
FileStream* CreateDiskCacheFileStream(const WebStreamHeader& header, const std::string& cacheName,
                                      int cacheVersion);
// Hands CreateDiskCacheFileStream to the web-stream reader.
void InstallDiskCacheFileStreams();
