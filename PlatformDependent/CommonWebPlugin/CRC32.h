#pragma once
// The standard CRC-32 (reflected 0x04C11DB7) that verifies web streams. A stream's value starts at
// kCRC32Initial, runs CRC32Update over its bytes and ends with CRC32Final. Safe on any thread.

#include <cstddef>
#include <cstdint>

enum : uint32_t
{
    kCRC32Initial = 0xFFFFFFFFu,
};

// Advances the running (not yet complemented) value over count bytes.
uint32_t CRC32Update(uint32_t crc, const uint8_t* bytes, size_t count);

inline uint32_t CRC32Final(uint32_t crc)
{
    return ~crc;
}
