#pragma once
// A 16-byte globally unique identifier, held as four 32-bit words whose bytes, in memory order, are the
// identifier's bytes (little-endian words).

#include <cstdint>
#include <string>

struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// A new random identifier from the platform's UUID generator.
void CreateGUID(GUID& guid);
// 32 lower-case hex digits; per byte the low nibble's digit comes first.
std::string GUIDToString(const GUID& guid);
