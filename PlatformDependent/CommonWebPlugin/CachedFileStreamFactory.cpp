/*
 * Chooses between the two disk-caching streams by the header's compressed flag and hands that
 * choice to the reader as a function pointer, so it takes effect only once
 * InstallDiskCacheFileStreams has run.
 */
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamFactory.h"

#include "PlatformDependent/CommonWebPlugin/CachedFileStreamCompressed.h"
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamUncompressed.h"
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"

FileStream* CreateDiskCacheFileStream(const WebStreamHeader& header, const std::string& cacheName,
                                      int cacheVersion)
{
    if (header.compressed)
    {
        CompressedFileStreamDiskCache* compressed = new CompressedFileStreamDiskCache(cacheName, cacheVersion);
        compressed->SetDeclaredDataPartSize(DeclaredDataPartSize(header));
        return compressed;
    }
    // Positions count from the end of the header: a total of 1000 with a 60-byte header expects
    // 940 bytes.
    return new UncompressedFileStreamDiskCache(int64_t(header.totalSize) - int64_t(header.headerSize),
                                               cacheName, cacheVersion);
}

void InstallDiskCacheFileStreams()
{
    SetDiskCacheFileStreamFactory(&CreateDiskCacheFileStream);
}
