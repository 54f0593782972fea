#pragma once
// A "HalvoRaw" data part copied straight into the download cache (kind 3): each piece of at most
// CachedFileStreamWriter::kPieceSize bytes is written into the entry files, nothing is kept in memory.
// Made by the disk-cache factory (CachedFileStreamFactory.h) on the web stream's worker thread.

#include <atomic>
#include <string>

#include "PlatformDependent/CommonWebPlugin/CachedFileStreamWriter.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(int64_t expectedSize, const std::string& cacheName, int cacheVersion);
    ~UncompressedFileStreamDiskCache() override;

    void AddEntry(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void Feed(const uint8_t* data, size_t size) override;
    int GetKind() const override { return kUncompressedFileStreamDiskCacheKind; }
    int64_t GetProcessedSize() const override { return m_Written.load(std::memory_order_acquire); }
    const FileStreamBlockTable* GetMemoryBlocks() const override { return nullptr; }

    const CachedFileStreamWriter& GetWriter() const { return m_Writer; }

private:
    CachedFileStreamWriter m_Writer;
    std::atomic<int64_t> m_Written;
    bool m_DirectoryParsed;
};
