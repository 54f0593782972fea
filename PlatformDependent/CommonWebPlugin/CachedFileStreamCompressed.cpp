#include "PlatformDependent/CommonWebPlugin/CachedFileStreamCompressed.h"

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& cacheName, int cacheVersion)
    : m_Writer(*this, cacheName, cacheVersion), m_FirstOutputSeen(false)
{
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() {}

void CompressedFileStreamDiskCache::AddEntry(const std::string& name, uint32_t start, uint32_t end)
{
    if (!m_Writer.CheckEntryName(m_Entries, name))
        return;
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

void CompressedFileStreamDiskCache::ConsumeOutput(size_t count)
{
    if (HasError())
        return;
    const int64_t processed = GetProcessedSize();
    if (!m_FirstOutputSeen)
    {
        m_FirstOutputSeen = true;
        // The space needed is the decoded size, known from the LZMA header.
        if (!m_Writer.EnsureSpace(GetTotalSize()))
            return;
        ParseDirectory(GetWindow(), count);
        if (HasError())
            return;
    }
    int64_t length = static_cast<int64_t>(count);
    if (length > GetTotalSize() - processed)
        length = GetTotalSize() - processed;
    if (length > 0)
        m_Writer.WritePiece(GetWindow(), static_cast<size_t>(length), processed, m_Entries);
}

void CompressedFileStreamDiskCache::Finish()
{
    CheckHeaderReceived();
    // Only a whole data part is cached: a stream stopped early, or cut short, leaves nothing behind.
    if (!HasError() && IsDecoderReady() && GetProcessedSize() == GetTotalSize())
        m_Writer.Finish(m_Entries);
    ReleaseDecoder();
}
