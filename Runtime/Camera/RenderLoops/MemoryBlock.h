#pragma once
// A growable byte buffer that render loops fill with variable-sized per-object records. Records are found
// by byte offset, never by pointer: an allocation may move the buffer, so any address taken before it is
// stale afterwards. Starts at 8192 bytes with 16-byte alignment and keeps its capacity when rewound, so a
// frame allocates only when a block must grow. Every allocation starts at a multiple of 8 bytes, which
// keeps the pointers records carry aligned. Main thread only; one owner.

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

class MemoryBlock
{
public:
    enum : uint32_t
    {
        kInitialSize = 8192,
        kBufferAlignment = 16,
        kRecordAlignment = 8,
    };

    explicit MemoryBlock(MemoryLabel label = kMemRenderer)
        : m_Data(static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(label, kInitialSize, kBufferAlignment))),
          m_Label(label), m_Size(0), m_Capacity(kInitialSize)
    {
    }
    ~MemoryBlock() { HALVO_FREE(m_Label, m_Data); }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // Reserves size bytes at the end and answers their offset. When the buffer is too small it grows to
    // the larger of twice its size and twice the needed size; the bytes already used move along.
    uint32_t Allocate(uint32_t size)
    {
        const uint32_t offset = m_Size;
        const uint32_t end = offset + RoundUp(size);
        if (end > m_Capacity)
            Grow(end);
        m_Size = end;
        return offset;
    }

    // Space for count records of T at the end; the address is valid until the next allocation.
    template <class T> T* AllocateArray(uint32_t count, uint32_t& outOffset)
    {
        outOffset = Allocate(static_cast<uint32_t>(sizeof(T) * count));
        return reinterpret_cast<T*>(m_Data + outOffset);
    }

    // Drops everything at and after offset (an offset this block answered, or the used size).
    void Rewind(uint32_t offset = 0)
    {
        if (offset < m_Size)
            m_Size = RoundUp(offset);
    }

    template <class T> T* GetPointer(uint32_t offset) { return reinterpret_cast<T*>(m_Data + offset); }
    template <class T> const T* GetPointer(uint32_t offset) const
    {
        return reinterpret_cast<const T*>(m_Data + offset);
    }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetUsedSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    static uint32_t RoundUp(uint32_t size) { return (size + kRecordAlignment - 1) & ~(kRecordAlignment - 1); }

    void Grow(uint32_t needed)
    {
        const uint32_t doubled = m_Capacity * 2;
        const uint32_t neededTwice = needed * 2;
        const uint32_t capacity = doubled > neededTwice ? doubled : neededTwice;
        uint8_t* data = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(m_Label, capacity, kBufferAlignment));
        if (m_Size != 0)
            std::memcpy(data, m_Data, m_Size);
        HALVO_FREE(m_Label, m_Data);
        m_Data = data;
        m_Capacity = capacity;
    }

    uint8_t* m_Data;
    MemoryLabel m_Label;
    uint32_t m_Size;
    uint32_t m_Capacity;
};
