/*
 * Collects decoded output in a block table, made on the first output and published through an
 * atomic pointer so that another thread can read it during decoding. Finish drops the decoder but
 * keeps the table, because the entries point to it.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"
#include "Runtime/Allocator/MemoryManager.h"

CompressedFileStreamMemory::CompressedFileStreamMemory() : m_Blocks(nullptr) {}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    HALVO_DELETE(m_Blocks.load(), kMemFile);
}

void CompressedFileStreamMemory::ConsumeOutput(size_t count)
{
    FileStreamBlockTable* blocks = m_Blocks.load(std::memory_order_relaxed);
    if (blocks == nullptr)
    {
        blocks = HALVO_NEW(FileStreamBlockTable, kMemFile)(true, GetTotalSize());
        m_Blocks.store(blocks, std::memory_order_release);
    }
    // GetProcessedSize does not include these bytes yet, so it is their write position.
    if (!blocks->Write(static_cast<uint64_t>(GetProcessedSize()), GetWindow(), count))
        SetError("Invalid Halvo Web File (Decompression Failure).");
}

void CompressedFileStreamMemory::AddEntry(const std::string& name, uint32_t start, uint32_t end)
{
    // A skipped entry can be picked up by a later parse, which rebuilds the list.
    if (end > GetProcessedSize())
        return;
    m_Entries.push_back(FileStreamEntry{name, end, m_Blocks.load(std::memory_order_acquire), start});
}

void CompressedFileStreamMemory::Finish()
{
    CheckHeaderReceived();
    ParseDirectoryFromMemory(false);
    if (!HasError())
        CheckCRC();
    ReleaseDecoder();
}
