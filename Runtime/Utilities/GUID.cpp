/*
 * Fills identifiers from libuuid and spells them out as hex text, the least significant nibble of
 * each word first.
 */
#include "Runtime/Utilities/GUID.h"

#include <cstring>
#include <uuid/uuid.h>

static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");

void CreateGUID(GUID& guid)
{
    uuid_t uuid;
    uuid_generate(uuid);
    std::memcpy(guid.data, uuid, sizeof(guid.data));
}

std::string GUIDToString(const GUID& guid)
{
    static const char kHexDigits[] = "0123456789abcdef";
    unsigned char bytes[16];
    std::memcpy(bytes, guid.data, sizeof(bytes));

    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        const unsigned char* b = bytes + 4 * word;
        // Building the word by shifts keeps the text independent of the host's byte order: bytes
        // 1f 00 00 00 give the value 0x1f and the text f1000000.
        uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        for (int digit = 0; digit < 8; ++digit)
        {
            text[static_cast<size_t>(word * 8 + digit)] = kHexDigits[value & 0xF];
            value >>= 4;
        }
    }
    return text;
}
