#pragma once
// A "HalvoRaw" data part copied into memory blocks (kind 2). Its expected size is the container's total
// size minus its header size, negative when the header gives no total size.

#include <atomic>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

class UncompressedFileStream : public FileStream
{
public:
    explicit UncompressedFileStream(int64_t expectedSize);
    ~UncompressedFileStream() override;

    void AddEntry(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void Feed(const uint8_t* data, size_t size) override;
    int GetKind() const override { return kUncompressedFileStreamKind; }
    int64_t GetTotalSize() const override { return m_ExpectedSize; }
    int64_t GetProcessedSize() const override { return m_Processed.load(std::memory_order_acquire); }
    const FileStreamBlockTable* GetMemoryBlocks() const override
    {
        return m_Blocks.load(std::memory_order_acquire);
    }

private:
    int64_t m_ExpectedSize;
    std::atomic<int64_t> m_Processed;
    std::atomic<FileStreamBlockTable*> m_Blocks;
};
