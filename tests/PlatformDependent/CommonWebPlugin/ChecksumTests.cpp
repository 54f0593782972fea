/*
 * Checks the CRC-32 and SHA-1 helpers against published values and, for the CRC, against the
 * container writer's separate implementation. A CRC is started from the initial value, updated
 * piece by piece and then finalised.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/CRC32.h"
#include "PlatformDependent/CommonWebPlugin/SHA1Hex.h"
#include "tools/WebStreamWriter/WebStreamWriter.h"

namespace
{
const uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

TEST(CRC32, MatchesTheStandardCheckValueAndRunsAcrossPieces)
{
    const char* check = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits.
    EXPECT_EQ(0xCBF43926u, CRC32Final(CRC32Update(kCRC32Initial, Bytes(check), 9)));
    EXPECT_EQ(0u, CRC32Final(CRC32Update(kCRC32Initial, nullptr, 0)));

    // One running value over pieces equals the value over the joined bytes, and the writer's bitwise form.
    std::vector<uint8_t> data = MakeWebStreamTestEntries(1, 5000, 3)[0].data;
    uint32_t running = kCRC32Initial;
    // The minimum keeps the last piece inside the data: 5000 bytes give six pieces of 777 and one
    // of 338.
    for (size_t at = 0; at < data.size(); at += 777)
        running = CRC32Update(running, data.data() + at, std::min<size_t>(777, data.size() - at));
    EXPECT_EQ(WebStreamWriterCRC32(data.data(), data.size()), CRC32Final(running));
}

TEST(SHA1Hex, WritesFortyLowercaseDigits)
{
    // The known digest of empty input; a null pointer is fine with length 0.
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", SHA1Hex(nullptr, 0));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", SHA1Hex(Bytes("abc"), 3));
}
} // namespace
