/*
 * Exercises UTF-8 to UTF-16 conversion at three levels: a decoder that moves source and target
 * pointers, a buffer form that reports a unit count, and a string form that sizes a dynamic_array.
 * Tables of hand-picked sequences fix the edge cases, then a walk over the whole code point range
 * and a seeded random run check the buffer form against an encoder kept in the tests. Ill-formed
 * input is refused with nothing delivered by the buffer form, while a final sequence cut short is
 * dropped and the rest accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/UTF8.h"
#include "tests/LogCapture.h"

namespace
{
// One input and its expected outcome. For a refused input the expected units are empty, because
// refusal sets the count to 0 and Convert trims to that count.
struct BufferCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    bool converts;
    std::vector<uint16_t> units;
};

// Returns just the units written and reports acceptance through converts. A target as long as the
// input is enough, since sequences of one, two and three bytes give one unit and four bytes give
// two.
std::vector<uint16_t> Convert(const std::vector<uint8_t>& bytes, bool& converts)
{
    // One spare unit past the byte count, to see that nothing is written beyond it.
    std::vector<uint16_t> target(bytes.size() + 1, 0xBEEF);
    // The junk start value shows that the converter sets the count itself, even for empty or
    // refused input; left untouched it would fail the comparison with the byte count.
    size_t count = 12345;
    converts =
        Utf8BufferToUtf16(reinterpret_cast<const char*>(bytes.data()), bytes.size(), target.data(), count);
    EXPECT_EQ(target[bytes.size()], 0xBEEF) << "wrote past the byte count";
    EXPECT_LE(count, bytes.size());
    target.resize(count);
    return target;
}

TEST(Utf8BufferToUtf16, ConvertsWellFormedAndRefusesIllFormedInput)
{
    // The pair for F0 9F 98 80 comes from U+1F600: less 0x10000 that is 0xF600, whose upper ten
    // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00. A cut tail counts as
    // success, so 61 E2 82 yields 0x61 alone. Missing bytes are noticed before bad values: C0 by
    // itself is accepted as cut, yet C0 80 is refused as overlong.
    const BufferCase cases[] = {
        {"empty", {}, true, {}},
        {"ascii", {0x61, 0x62, 0x63}, true, {0x61, 0x62, 0x63}},
        {"embedded NUL", {0x00, 0x61}, true, {0x0000, 0x0061}},
        {"two bytes", {0xC2, 0xA9}, true, {0x00A9}},
        {"three bytes", {0xE2, 0x82, 0xAC}, true, {0x20AC}},
        {"last before the surrogates", {0xED, 0x9F, 0xBF}, true, {0xD7FF}},
        {"first after the surrogates", {0xEE, 0x80, 0x80}, true, {0xE000}},
        {"four bytes become a surrogate pair", {0xF0, 0x9F, 0x98, 0x80}, true, {0xD83D, 0xDE00}},
        {"first supplementary", {0xF0, 0x90, 0x80, 0x80}, true, {0xD800, 0xDC00}},
        {"last code point", {0xF4, 0x8F, 0xBF, 0xBF}, true, {0xDBFF, 0xDFFF}},
        {"mixed", {0x61, 0xF0, 0x9F, 0x98, 0x80, 0x62}, true, {0x61, 0xD83D, 0xDE00, 0x62}},
        {"cut inside a sequence", {0x61, 0xE2, 0x82}, true, {0x61}},
        {"lone lead at the end", {0xC0}, true, {}},
        {"cut four-byte sequence", {0xF0, 0x9F, 0x98}, true, {}},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, false, {}},
        {"encoded low surrogate", {0xED, 0xBF, 0xBF}, false, {}},
        {"overlong two bytes", {0xC0, 0x80}, false, {}},
        {"overlong two bytes C1", {0xC1, 0xBF}, false, {}},
        {"overlong three bytes", {0xE0, 0x80, 0x80}, false, {}},
        {"overlong four bytes", {0xF0, 0x80, 0x80, 0x80}, false, {}},
        {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, false, {}},
        {"lead F5", {0xF5, 0x80, 0x80, 0x80}, false, {}},
        {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, false, {}},
        {"six-byte form", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, false, {}},
        {"stray trailing byte", {0x80}, false, {}},
        {"trailing byte not a continuation", {0xC2, 0x41}, false, {}},
        {"ill-formed after good text", {0x61, 0x62, 0xBF}, false, {}},
    };
    for (const BufferCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool converts = false;
        const std::vector<uint16_t> units = Convert(c.bytes, converts);
        EXPECT_EQ(converts, c.converts);
        EXPECT_EQ(units, c.units);
    }
}

TEST(Utf8BufferToUtf16, RefusesMissingBuffers)
{
    LogCapture log;
    uint16_t target[4];
    // Starts at a value other than 0 so that the check after the refusal proves the count was
    // reset.
    size_t count = 7;
    EXPECT_FALSE(Utf8BufferToUtf16(nullptr, 3, target, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(Utf8BufferToUtf16("abc", 3, nullptr, count));
    // With a length of 0 there is nothing to read or write, so null pointers are accepted and no
    // message is logged. That is why the log holds two messages after three calls.
    EXPECT_TRUE(Utf8BufferToUtf16(nullptr, 0, nullptr, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(log.CountMessages("Utf8BufferToUtf16: no source or target buffer"), 2u);
}

// Where the core stops: the source at the start of the sequence it could not convert, the target after the
// last unit written.
struct StopCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    // Room offered to the decoder, in 16-bit units. The test allocates one more as a guard.
    size_t targetUnits;
    Utf8ToUtf16Result result;
    size_t sourceStop;
    std::vector<uint16_t> units;
};

TEST(DecodeUtf8ToUtf16, StopsAtTheSequenceItCannotConvert)
{
    // A surrogate pair is written whole or not at all: with two units of room, 0x61 takes the
    // first and the pair is held back, so the source stops at 1. Length is judged before validity,
    // so F8 with all five bytes is illegal, but F8 88 at the end of the input reports the source
    // end.
    const StopCase cases[] = {
        {"all of it", {0x61, 0xC2, 0xA9}, 3, kUtf8Ok, 3, {0x61, 0xA9}},
        {"no room for the second unit", {0x61, 0x62}, 1, kUtf8TargetFull, 1, {0x61}},
        {"no room at all", {0x61}, 0, kUtf8TargetFull, 0, {}},
        {"one unit left for a pair", {0x61, 0xF0, 0x9F, 0x98, 0x80}, 2, kUtf8TargetFull, 1, {0x61}},
        {"room for the pair", {0x61, 0xF0, 0x9F, 0x98, 0x80}, 3, kUtf8Ok, 5, {0x61, 0xD83D, 0xDE00}},
        {"cut sequence", {0x61, 0x62, 0xE2, 0x82}, 4, kUtf8SourceEnd, 2, {0x61, 0x62}},
        {"ill-formed sequence", {0x61, 0xED, 0xA0, 0x80, 0x62}, 5, kUtf8Illegal, 1, {0x61}},
        {"five-byte form", {0x61, 0xF8, 0x88, 0x80, 0x80, 0x80}, 6, kUtf8Illegal, 1, {0x61}},
        {"five-byte form cut", {0x61, 0xF8, 0x88}, 3, kUtf8SourceEnd, 1, {0x61}},
    };
    // Every case must come out the same in both modes, so none of these results may depend on the
    // lenient flag.
    for (const bool lenient : {true, false})
    {
        for (const StopCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (lenient ? " (lenient)" : " (strict)"));
            std::vector<uint16_t> target(c.targetUnits + 1, 0xBEEF);
            const uint8_t* source = c.bytes.data();
            uint16_t* out = target.data();
            // The decoder advances source and out through their addresses, while the two end
            // pointers stay fixed. The distance each has moved is what the checks below measure.
            const Utf8ToUtf16Result result = DecodeUtf8ToUtf16(&source, c.bytes.data() + c.bytes.size(), &out,
                                                               target.data() + c.targetUnits, lenient);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(static_cast<size_t>(source - c.bytes.data()), c.sourceStop);
            EXPECT_EQ(target[c.targetUnits], 0xBEEF) << "wrote past the target end";
            EXPECT_EQ(std::vector<uint16_t>(target.data(), out), c.units);
        }
    }
}

TEST(Utf8StringToUtf16, SizesTheArrayToTheUnitsWritten)
{
    dynamic_array<uint16_t> output(kMemDynamicArray);
    // These 11 bytes become 8 units, so an array left at the byte count would fail the comparison.
    ASSERT_TRUE(Utf8StringToUtf16("h\xC3\xA9llo \xF0\x9F\x98\x80", output));
    const std::vector<uint16_t> expected = {0x68, 0xE9, 0x6C, 0x6C, 0x6F, 0x20, 0xD83D, 0xDE00};
    EXPECT_EQ(std::vector<uint16_t>(output.begin(), output.end()), expected);

    // A longer text grows the array that already holds the earlier result.
    const std::string longer(300, 'x');
    ASSERT_TRUE(Utf8StringToUtf16(longer, output));
    ASSERT_EQ(output.size(), 300u);
    EXPECT_EQ(output[299], 'x');

    // The good text before the overlong sequence must not be delivered, and the 300 units of the
    // earlier result must be gone as well.
    EXPECT_FALSE(Utf8StringToUtf16("ok\xC0\x80", output));
    EXPECT_TRUE(output.empty());

    // Empty text succeeds with an empty array, the same array a refusal leaves, so only the return
    // value tells the two apart.
    ASSERT_TRUE(Utf8StringToUtf16(std::string(), output));
    EXPECT_TRUE(output.empty());
}
// The test's own encoder, written from the encoding's bit layout; answers the byte count.
size_t EncodeUtf8(uint32_t codePoint, uint8_t out[4])
{
    if (codePoint < 0x80)
    {
        out[0] = static_cast<uint8_t>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // Surrogates are encoded here like any other value, for example 0xD800 as ED A0 80. The test
    // over all code points needs that to produce input that must be refused.
    if (codePoint < 0x10000)
    {
        out[0] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    // Callers stay at or below 0x10FFFF. For 0x1F600 the four shifts leave 0, 0x1F, 0x18 and 0,
    // which gives F0 9F 98 80.
    out[0] = static_cast<uint8_t>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    return 4;
}

void AppendUtf8(uint32_t codePoint, std::vector<uint8_t>& out)
{
    uint8_t bytes[4];
    // EncodeUtf8 fills the array while the arguments are being evaluated, so the bytes are in
    // place before insert copies them.
    out.insert(out.end(), bytes, bytes + EncodeUtf8(codePoint, bytes));
}

TEST(Utf8BufferToUtf16, EveryCodePointConvertsAndEveryEncodedSurrogateIsRefused)
{
    int failures = 0;
    // Stopping after five failures keeps a broken converter from reporting over a million code
    // points one by one.
    for (uint32_t codePoint = 0; codePoint <= 0x10FFFF && failures < 5; ++codePoint)
    {
        uint8_t bytes[4];
        const size_t length = EncodeUtf8(codePoint, bytes);
        uint16_t units[4] = {0, 0, 0, 0};
        size_t count = 0;
        const bool converts = Utf8BufferToUtf16(reinterpret_cast<const char*>(bytes), length, units, count);
        // Surrogates must be refused, values below 0x10000 must come through as one unit, and the
        // rest as a pair. The low half can use codePoint directly, because subtracting 0x10000
        // leaves the lower ten bits alone. For 0x10FFFF the halves are 0xD800 + 0x3FF = 0xDBFF and
        // 0xDC00 + 0x3FF = 0xDFFF.
        bool right;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            right = !converts && count == 0;
        else if (codePoint < 0x10000)
            right = converts && count == 1 && units[0] == codePoint;
        else
            right = converts && count == 2 && units[0] == 0xD800 + ((codePoint - 0x10000) >> 10) &&
                    units[1] == 0xDC00 + (codePoint & 0x3FF);
        if (!right)
        {
            ++failures;
            ADD_FAILURE() << "code point " << std::hex << codePoint;
        }
    }
}

// Random bytes never make the conversion write past its target, and whatever converts is exactly the
// well-formed prefix of the input: re-encoding the units gives the input back up to a cut final sequence.
TEST(Utf8BufferToUtf16, RandomBytesConvertToTheirWellFormedPrefixOrAreRefused)
{
    // The fixed seed makes each run test the same inputs, so a failing round can be repeated.
    std::mt19937 random(20261215u);
    // Bytes near the boundaries of the well-formedness rules come up more often than uniform ones would.
    const uint8_t interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                   0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xF8, 0xFF};
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round)
    {
        // Lengths run from 0 to 9, which covers empty input and leaves room for several sequences
        // in one buffer.
        std::vector<uint8_t> bytes(random() % 10);
        for (uint8_t& byte : bytes)
            byte =
                (random() % 2) ? interesting[random() % sizeof(interesting)] : static_cast<uint8_t>(random());
        bool converts = false;
        const std::vector<uint16_t> units = Convert(bytes, converts);
        if (!converts)
        {
            ++refused;
            ASSERT_TRUE(units.empty());
            continue;
        }
        ++accepted;
        std::vector<uint8_t> reencoded;
        for (size_t i = 0; i < units.size(); ++i)
        {
            uint32_t codePoint = units[i];
            // Joins a pair back into its code point: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The low half must exist and be in range before it is used.
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
            {
                ASSERT_LT(i + 1, units.size());
                ASSERT_GE(units[i + 1], 0xDC00);
                ASSERT_LE(units[i + 1], 0xDFFF);
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                // Skips the low half just consumed, so a low surrogate that reaches the check
                // below has no partner.
                ++i;
            }
            ASSERT_FALSE(codePoint >= 0xDC00 && codePoint <= 0xDFFF) << "lone low surrogate";
            AppendUtf8(codePoint, reencoded);
        }
        // The length has to be checked first, because std::equal reads as many input bytes as were
        // re-encoded.
        ASSERT_LE(reencoded.size(), bytes.size());
        ASSERT_TRUE(std::equal(reencoded.begin(), reencoded.end(), bytes.begin()));
        // What is left is one sequence cut short by the end of the input.
        ASSERT_LT(bytes.size() - reencoded.size(), 6u);
    }
    // Guards against an empty success: a converter that refused everything would skip all the
    // re-encoding checks above.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}
} // namespace
