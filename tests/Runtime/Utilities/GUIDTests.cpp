/*
 * Checks that GUIDToString writes 16 bytes as 32 lowercase hex digits in an unusual nibble order,
 * and that CreateGUID yields distinct identifiers with the marks of a random UUID.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/GUID.h"

namespace
{
// Copies the bytes in memory order, so the cases do not depend on the element type of data.
GUID FromBytes(const unsigned char (&bytes)[16])
{
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

TEST(GUID, TextPutsEachByteLowNibbleFirst)
{
    struct Case
    {
        unsigned char bytes[16];
        const char* text;
    };
    // Byte 0x01 becomes "10", 0x23 becomes "32" and 0xF0 becomes "0f". Bytes not listed are zero.
    const Case cases[] = {
        {{0x01, 0x23}, "10320000000000000000000000000000"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "00102030405060708090a0b0c0d0e0f0"},
        {{0xAB, 0xCD, 0xEF, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0}, "badcfe2100000000000000000000000f"},
        {{}, "00000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, GUIDToString(FromBytes(c.bytes)));
}

TEST(GUID, CreatedIdentifiersAreRandomUuids)
{
    GUID a;
    GUID b;
    CreateGUID(a);
    CreateGUID(b);
    EXPECT_NE(a, b);
    unsigned char bytes[16];
    std::memcpy(bytes, a.data, sizeof(bytes));
    // Checked on the raw bytes, because the text swaps the two digits of each byte.
    EXPECT_EQ(4, bytes[6] >> 4); // random UUID version
    EXPECT_EQ(2, bytes[8] >> 6); // standard variant
    EXPECT_EQ(32u, GUIDToString(a).size());
    EXPECT_EQ(std::string::npos, GUIDToString(a).find_first_not_of("0123456789abcdef"));
}
} // namespace
