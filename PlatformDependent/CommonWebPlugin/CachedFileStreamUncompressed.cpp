/*
 * Writes an uncompressed data part into cache entry files while it arrives. Feed takes the
 * directory from the first piece, then passes each piece to the writer with its stream position
 * and the entries gathered by AddEntry. Finish completes the cache entry only if the whole part
 * went through.
 */
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamUncompressed.h"

#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(int64_t expectedSize,
                                                                 const std::string& cacheName,
                                                                 int cacheVersion)
    : UncompressedFileStream(expectedSize), m_Writer(*this, cacheName, cacheVersion), m_Written(0),
      m_DirectoryParsed(false)
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() {}

void UncompressedFileStreamDiskCache::AddEntry(const std::string& name, uint32_t start, uint32_t end)
{
    if (!m_Writer.CheckEntryName(m_Entries, name))
        return;
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, size_t size)
{
    if (HasError() || size == 0)
        return;
    int64_t processed = m_Written.load(std::memory_order_relaxed);
    const int64_t expected = GetTotalSize();
    // The check covers the whole call before anything is written: with 100 bytes expected and 90
    // processed, a 20-byte call writes nothing, not even the 10 that would fit.
    if (processed + static_cast<int64_t>(size) > expected)
    {
        // As in memory: the piece is dropped and the stream ends with a bad length.
        char text[128];
        snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(processed + int64_t(size)),
                 int(expected));
        LogMessageString(text, 0, __FILE__, __LINE__, kLogModeError);
        m_DroppedData.store(true, std::memory_order_release);
        return;
    }
    for (size_t offset = 0; offset < size;)
    {
        size_t piece = size - offset;
        if (piece > CachedFileStreamWriter::kPieceSize)
            piece = CachedFileStreamWriter::kPieceSize;
        const uint8_t* bytes = data + offset;
        // Parsing comes before the first write because WritePiece needs the entries. The directory
        // bytes are not skipped: the same piece is then written from position 0, so positions
        // include them.
        if (!m_DirectoryParsed)
        {
            // The directory must lie in the first piece; a failed parse sets the error.
            if (ParseDirectory(bytes, piece) == 0 || HasError())
                return;
            if (!m_Writer.EnsureSpace(expected))
                return;
            m_DirectoryParsed = true;
        }
        m_Writer.WritePiece(bytes, piece, processed, m_Entries);
        if (HasError())
            return;
        processed += static_cast<int64_t>(piece);
        // Advanced only after the piece was written without error, so a failed write leaves the
        // count short of the total.
        m_Written.store(processed, std::memory_order_release);
        offset += piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    // Only a whole data part is cached: a stream stopped early, or cut short, leaves nothing behind.
    if (!HasError() && m_DirectoryParsed && GetProcessedSize() == GetTotalSize() && !HasDroppedData())
        m_Writer.Finish(m_Entries);
}
