#pragma once
// The bytes of a memcpy baseline: source and copy in one buffer, a cache line apart. Two separate
// blocks can land a multiple of 4 KiB apart, where the copy runs about three times slower and the
// baseline would flatter every ratio measured against it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CopyBaseline
{
public:
    CopyBaseline(const void* bytes, size_t size)
        : m_Size(size), m_Gap((size + 127) & ~static_cast<size_t>(63)), m_Buffer(m_Gap + size + 64)
    {
        m_Source = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m_Buffer.data()) + 63) & ~uintptr_t(63));
        if (size != 0)
            std::memcpy(m_Source, bytes, size);
    }

    const uint8_t* Source() const { return m_Source; }
    uint8_t* Destination() { return m_Source + m_Gap; }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    size_t m_Gap;
    std::vector<uint8_t> m_Buffer;
    uint8_t* m_Source = nullptr;
};
