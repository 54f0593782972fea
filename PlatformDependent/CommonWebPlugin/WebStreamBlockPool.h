#pragma once
// The 131,072-byte blocks that carry download bytes to a stream's worker. Free blocks are reused last in
// first out, at most kMaxPooled are kept, and each stream holds at most kMaxInFlight at a time: the
// download thread waits for the worker rather than buffer without limit. Safe on any thread.

#include <cstddef>
#include <cstdint>

class HalvoWebStream;

class WebStreamBlockPool
{
public:
    enum
    {
        kBlockSize = 131072,
        kMaxPooled = 4,
        kMaxInFlight = 9,
    };

    // Waits (0.05 s steps) while the stream has kMaxInFlight blocks; null once the stream has failed.
    static uint8_t* AcquireBlock(HalvoWebStream& stream);
    static void ReleaseBlock(HalvoWebStream& stream, uint8_t* block);
    static size_t GetPooledCount();
    // Frees every pooled block.
    static void Clear();
};
