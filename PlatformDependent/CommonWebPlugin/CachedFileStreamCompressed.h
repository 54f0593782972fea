#pragma once
// A "HalvoWeb" data part decoded straight into the download cache (kind 1): each decoded window is
// written into the entry files and reused, so the decoded data never accumulates in memory. Made by the
// disk-cache factory (CachedFileStreamFactory.h) on the web stream's worker thread.

#include <string>

#include "PlatformDependent/CommonWebPlugin/CachedFileStreamWriter.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& cacheName, int cacheVersion);
    ~CompressedFileStreamDiskCache() override;

    void AddEntry(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() const override { return kCompressedFileStreamDiskCacheKind; }
    void ConsumeOutput(size_t count) override;

    const CachedFileStreamWriter& GetWriter() const { return m_Writer; }

private:
    CachedFileStreamWriter m_Writer;
    bool m_FirstOutputSeen;
};
