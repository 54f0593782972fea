#pragma once
// A "HalvoWeb" data part decoded into memory blocks (kind 0). Entries are recorded only once wholly
// decoded.

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory();
    ~CompressedFileStreamMemory() override;

    void AddEntry(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() const override { return kCompressedFileStreamMemoryKind; }
    void ConsumeOutput(size_t count) override;
    const FileStreamBlockTable* GetMemoryBlocks() const override
    {
        return m_Blocks.load(std::memory_order_acquire);
    }

private:
    std::atomic<FileStreamBlockTable*> m_Blocks;
};
