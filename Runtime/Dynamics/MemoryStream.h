#pragma once
// The engine's in-memory stream for the physics kit: cooking writes a mesh into it and the kit reads the
// mesh back. Stores append at the written length, growing the buffer by 4096 bytes (or by twice a store
// larger than that) whenever the store would reach the capacity; reads advance from the start and never
// pass the written length. A stream made on the caller's memory writes there until it must grow, then
// moves to memory of its own; the caller's memory is never freed. One thread at a time.

#include <cstdint>
#include <cstring>

#include "External/PhysicsKit/PhysicsKit.h"

class MemoryStream final : public physkit::Stream
{
public:
    // With a buffer: reads and writes that memory (size bytes), not owned. Without: size bytes of its own
    // (16-byte aligned, physics memory label).
    explicit MemoryStream(uint8_t* buffer = nullptr, uint32_t size = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Past the written length: 0, and the read position stays.
    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    // False, nothing read, when fewer than size bytes are left.
    bool readBuffer(void* buffer, uint32_t size) override;
    MemoryStream& storeByte(uint8_t value) override;
    MemoryStream& storeWord(uint16_t value) override;
    MemoryStream& storeDword(uint32_t value) override;
    MemoryStream& storeFloat(float value) override;
    MemoryStream& storeDouble(double value) override;
    // A store that would take the capacity past 2 GB is refused with an error. A store that fits is
    // inline: cooking makes one per point and triangle.
    MemoryStream& storeBuffer(const void* buffer, uint32_t size) override
    {
        // A store that reaches the capacity exactly grows too, as the stream always has.
        if (static_cast<uint64_t>(m_WrittenLength) + size >= static_cast<uint64_t>(m_Capacity))
            return StoreGrowing(buffer, size);
        if (size != 0)
            std::memcpy(m_Buffer + m_WrittenLength, buffer, size);
        m_WrittenLength += static_cast<int>(size);
        return *this;
    }

    const uint8_t* GetBuffer() const { return m_Buffer; }
    int GetWrittenLength() const { return m_WrittenLength; }
    int GetCapacity() const { return m_Capacity; }
    int GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool Read(void* out, uint32_t size);
    bool Grow(uint32_t size);
    MemoryStream& StoreGrowing(const void* buffer, uint32_t size);

    bool m_OwnsBuffer;
    int m_ReadPosition;
    int m_WrittenLength;
    int m_Capacity;
    uint8_t* m_Buffer;
};
