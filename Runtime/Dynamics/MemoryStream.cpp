/*
 * Holds bytes in one growing block with separate read and write positions. Typed reads and writes
 * are thin wrappers: the reads go through Read, which enforces the end of the data, and the stores
 * go through storeBuffer, which falls back to StoreGrowing and Grow when room runs out. The read
 * position never passes the written length, and the written length never passes the capacity.
 */
#include "Runtime/Dynamics/MemoryStream.h"

#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kGrowth = 4096;
const size_t kAlignment = 16;

uint8_t* Allocate(uint32_t size)
{
    return size == 0 ? nullptr : static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemPhysics, size, kAlignment));
}
} // namespace

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size)
    : m_OwnsBuffer(buffer == nullptr), m_ReadPosition(0), m_WrittenLength(0), m_Capacity(0), m_Buffer(buffer)
{
    // Lengths are kept as int, so larger sizes cannot be represented. The stream then starts empty
    // with no buffer, and the caller's memory is not used.
    if (size > static_cast<uint32_t>(INT_MAX))
    {
        ErrorString("MemoryStream: a buffer of 2 GB or more is refused.");
        m_Buffer = buffer = nullptr;
        m_OwnsBuffer = true;
        size = 0;
    }
    if (buffer == nullptr)
        m_Buffer = Allocate(size);
    m_Capacity = m_Buffer != nullptr ? static_cast<int>(size) : 0;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        HALVO_FREE(kMemPhysics, m_Buffer);
}

// A read is all or nothing. With 10 bytes written and 8 read, asking for 4 fails and leaves the
// position at 8.
bool MemoryStream::Read(void* out, uint32_t size)
{
    // The bytes after the written length were never stored: reading stops there.
    if (size > static_cast<uint32_t>(m_WrittenLength - m_ReadPosition))
        return false;
    if (size != 0)
        std::memcpy(out, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += static_cast<int>(size);
    return true;
}

uint8_t MemoryStream::readByte()
{
    uint8_t v = 0;
    return Read(&v, sizeof(v)) ? v : 0;
}

uint16_t MemoryStream::readWord()
{
    uint16_t v = 0;
    return Read(&v, sizeof(v)) ? v : 0;
}

uint32_t MemoryStream::readDword()
{
    uint32_t v = 0;
    return Read(&v, sizeof(v)) ? v : 0;
}

float MemoryStream::readFloat()
{
    float v = 0.0f;
    return Read(&v, sizeof(v)) ? v : 0.0f;
}

double MemoryStream::readDouble()
{
    double v = 0.0;
    return Read(&v, sizeof(v)) ? v : 0.0;
}

bool MemoryStream::readBuffer(void* buffer, uint32_t size)
{
    return Read(buffer, size);
}

// Adds 4096 bytes, or twice the size of a larger store: a store of 5000 adds 10000. The sum is
// done in 64 bits so that it cannot wrap before the limit check. On failure the old buffer and its
// contents stay valid.
bool MemoryStream::Grow(uint32_t size)
{
    const uint64_t growth = size > kGrowth ? static_cast<uint64_t>(size) * 2 : kGrowth;
    const uint64_t capacity = static_cast<uint64_t>(m_Capacity) + growth;
    if (capacity > static_cast<uint64_t>(INT_MAX))
    {
        ErrorString("MemoryStream: a store past 2 GB is refused.");
        return false;
    }
    uint8_t* grown;
    if (m_OwnsBuffer && m_Buffer != nullptr)
    {
        // The stream's own memory may grow in place; the written bytes move with it either way.
        grown = static_cast<uint8_t*>(HALVO_REALLOC_ALIGNED(kMemPhysics, m_Buffer, capacity, kAlignment));
    }
    else
    {
        // Memory that is not the stream's own must not be reallocated, so the written bytes are
        // copied out and the caller keeps the block.
        grown = Allocate(static_cast<uint32_t>(capacity));
        if (grown != nullptr && m_WrittenLength != 0)
            std::memcpy(grown, m_Buffer, static_cast<size_t>(m_WrittenLength));
    }
    if (grown == nullptr)
    {
        ErrorString("MemoryStream: out of memory for a store.");
        return false;
    }
    m_Buffer = grown;
    m_OwnsBuffer = true;
    m_Capacity = static_cast<int>(capacity);
    return true;
}

// Grow adds at least size bytes, so the copy fits. If growing fails, nothing is stored and the
// written length stays, which is how a caller can notice it.
MemoryStream& MemoryStream::StoreGrowing(const void* buffer, uint32_t size)
{
    if (!Grow(size))
        return *this;
    if (size != 0)
        std::memcpy(m_Buffer + m_WrittenLength, buffer, size);
    m_WrittenLength += static_cast<int>(size);
    return *this;
}

// The typed stores write the value's bytes as they lie in memory, without a type tag or padding,
// so reads must follow in the same order and sizes.
MemoryStream& MemoryStream::storeByte(uint8_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeWord(uint16_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDword(uint32_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}
