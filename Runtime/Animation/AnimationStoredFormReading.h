#pragma once
// Reads of the curve stream and the clip's records that take what lies in the reader's locked block
// straight from it. A locked block never reaches past the read's range or the data, so a count whose
// bytes lie in it needs no bounds query, and a string in it is one copy. Each helper gives the value, the
// cursor and the messages of the BinaryReadTransfer call it stands for; anything not in the block goes
// through that call.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Serialize/BinaryReadTransfer.h"

namespace AnimationStoredForm
{
// BinaryReadTransfer::ReadCount.
inline size_t ReadCount(BinaryReadTransfer& transfer, size_t minimumElementSize)
{
    CacheWrapReader& cache = transfer.GetCache();
    const uint8_t* cursor = cache.GetCursor();
    const size_t inBlock = static_cast<size_t>(cache.GetBlockEnd() - cursor);
    if (inBlock >= sizeof(int32_t))
    {
        int32_t count;
        std::memcpy(&count, cursor, sizeof(count));
        // Below 2^31 elements of a few bytes each: the product cannot wrap.
        if (count >= 0 && static_cast<size_t>(count) * minimumElementSize <= inBlock - sizeof(count))
        {
            cache.Advance(cursor + sizeof(count));
            return static_cast<size_t>(count);
        }
    }
    return transfer.ReadCount(minimumElementSize);
}

// count bytes the caller has checked against the bytes left (a count from ReadCount). Short arrays cross
// the blocks one at a time; long ones go through ReadRange, which copies whole blocks past the cache.
inline void ReadCheckedBytes(CacheWrapReader& cache, void* destination, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* cursor = cache.GetCursor();
    const size_t available = static_cast<size_t>(cache.GetBlockEnd() - cursor);
    const size_t head = count < available ? count : available;
    if (head != 0)
    {
        std::memcpy(out, cursor, head);
        cache.Advance(cursor + head);
    }
    size_t left = count - head;
    if (left == 0)
        return;
    const size_t block = cache.GetBlockSize();
    if (block == 0 || left > 4 * block)
    {
        cache.ReadRange(out + head, left);
        return;
    }
    out += head;
    while (left != 0)
    {
        const size_t chunk = left < block ? left : block;
        // At most one block boundary inside a chunk: the reader's crossing fast path.
        cache.ReadAcrossBlocks(out, chunk);
        out += chunk;
        left -= chunk;
    }
}

// BinaryReadTransfer::TransferString.
inline void ReadString(BinaryReadTransfer& transfer, std::string& value)
{
    CacheWrapReader& cache = transfer.GetCache();
    const uint8_t* cursor = cache.GetCursor();
    const size_t inBlock = static_cast<size_t>(cache.GetBlockEnd() - cursor);
    if (inBlock >= sizeof(int32_t))
    {
        int32_t length;
        std::memcpy(&length, cursor, sizeof(length));
        if (length >= 0 && static_cast<size_t>(length) <= inBlock - sizeof(length))
        {
            value.assign(reinterpret_cast<const char*>(cursor + sizeof(length)), static_cast<size_t>(length));
            cache.Advance(cursor + sizeof(length) + length);
            return;
        }
    }
    transfer.TransferString(value);
}

// CacheWrapReader::Align.
inline void Align(CacheWrapReader& cache)
{
    size_t offset = 0;
    const uint8_t* cursor = cache.DataInBlock(0, &offset);
    if (cursor != nullptr)
    {
        const size_t pad = ((offset + 3) & ~static_cast<size_t>(3)) - offset;
        if (pad <= static_cast<size_t>(cache.GetBlockEnd() - cursor))
        {
            cache.Advance(cursor + pad);
            return;
        }
    }
    cache.Align();
}
} // namespace AnimationStoredForm
