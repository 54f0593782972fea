/*
 * Stores data that needs no decoding by appending each fed piece to a block table at the current
 * processed size. The table is made on the first non-empty piece, so readers may get null before
 * that. Feed is meant for one thread; others learn of new bytes through the processed size. Finish
 * parses the directory and then checks the CRC.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"

#include <cstdio>

#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"
#include "Runtime/Utilities/LogAssert.h"

UncompressedFileStream::UncompressedFileStream(int64_t expectedSize)
    : m_ExpectedSize(expectedSize), m_Processed(0), m_Blocks(nullptr)
{
}

UncompressedFileStream::~UncompressedFileStream()
{
    delete m_Blocks.load();
}

void UncompressedFileStream::Feed(const uint8_t* data, size_t size)
{
    if (HasError() || size == 0)
        return;
    // Relaxed is enough here, as only the feeding thread stores these two atomics.
    FileStreamBlockTable* blocks = m_Blocks.load(std::memory_order_relaxed);
    if (blocks == nullptr)
    {
        blocks = new FileStreamBlockTable(false, m_ExpectedSize);
        m_Blocks.store(blocks, std::memory_order_release);
    }
    const int64_t processed = m_Processed.load(std::memory_order_relaxed);
    const int64_t grown = processed + static_cast<int64_t>(size);
    if (grown > m_ExpectedSize)
    {
        // The piece is dropped and the processed size stays at what was stored, so the directory is
        // never read past the data; the stream then ends with a bad length.
        char text[128];
        snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(grown),
                 int(m_ExpectedSize));
        LogMessageString(text, 0, __FILE__, __LINE__, kLogModeError);
        m_DroppedData.store(true, std::memory_order_release);
        return;
    }
    if (!blocks->Write(static_cast<uint64_t>(processed), data, size))
    {
        SetError("Invalid Halvo Web File (Decompression Failure).");
        return;
    }
    // Released after the bytes are in place, so a reader that acquires this size can read
    // everything below it.
    m_Processed.store(grown, std::memory_order_release);
}

void UncompressedFileStream::AddEntry(const std::string& name, uint32_t start, uint32_t end)
{
    // An entry that reaches past the stored data is left out: with 900 bytes processed, an end of
    // 901 is skipped.
    if (end > GetProcessedSize())
        return;
    m_Entries.push_back(FileStreamEntry{name, end, m_Blocks.load(std::memory_order_acquire), start});
}

void UncompressedFileStream::Finish()
{
    ParseDirectoryFromMemory(false);
    if (!HasError())
        CheckCRC();
}
