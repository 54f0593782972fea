/*
 * Table-driven checks of small text helpers: case folding, comparison, replacing, splitting, and
 * conversion between text and numbers, bytes or version codes. The tests share no state and mostly
 * aim at the edges: empty text, input that ends early, invalid characters and results too long or
 * too large. Many expected values record how far a parser reads and what it leaves behind on bad
 * input, which callers can depend on.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Utilities/Word.h"

namespace
{
TEST(Word, CaseChangesOnlyAsciiLetters)
{
    EXPECT_EQ('a', ToLowerChar('A'));
    EXPECT_EQ('z', ToLowerChar('Z'));
    // '[' and '@' sit directly after 'Z' and before 'A', so they catch a range check that is off
    // by one; '{' and '`' do the same for the lower-case letters.
    EXPECT_EQ('[', ToLowerChar('['));
    EXPECT_EQ('@', ToLowerChar('@'));
    EXPECT_EQ('\xC9', ToLowerChar('\xC9'));
    EXPECT_EQ('A', ToUpperChar('a'));
    EXPECT_EQ('{', ToUpperChar('{'));
    EXPECT_EQ('`', ToUpperChar('`'));
}

TEST(Word, StrICmp)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The result is the difference of the first two bytes that differ after lowering, with the end
    // of text counting as 0: "abc" against "ab" gives 'c' - 0 = 99, and "ab" against "ABC" gives
    // -99.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"MixedCase", "mIXEDcASE", 0},
        {"", "", 0},
        {"abc", "abd", 'c' - 'd'},
        {"abc", "ab", 'c'},
        {"ab", "ABC", -'c'},
        {"\xC3\xA9", "\xC3\x89", 0xA9 - 0x89}, // non-ASCII letters keep their case
        {"[", "{", '[' - '{'},
        {"a", "\xE0", 'a' - 0xE0}, // bytes compare unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StrICmp(c.a, c.b)) << c.a << " vs " << c.b;
    // The explicit length 3 keeps the zero byte and the letter after it, which conversion from a
    // plain literal would cut off.
    EXPECT_EQ(0, StrICmp(std::string("x\0y", 3), std::string("X\0Y", 3)));
}

TEST(Word, PrefixesSuffixesAndConcatenation)
{
    EXPECT_TRUE(BeginsWith("prefix.rest", "prefix"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_FALSE(BeginsWith("Prefix", "prefix"));
    EXPECT_TRUE(EndsWith("file.txt", ".txt"));
    EXPECT_FALSE(EndsWith("file.TXT", ".txt"));
    EXPECT_FALSE(EndsWith("t", ".txt"));
    EXPECT_EQ("foobar", ConcatStrings("foo", "bar"));
    EXPECT_EQ("", ConcatStrings("", ""));
}

TEST(Word, ReplaceAll)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        // Offset where the search begins. In "abcabc" with start 2 the match at 1 is passed over
        // and only the one at 4 is replaced. A start beyond the end, or an empty search text,
        // leaves the string unchanged.
        size_t start;
        const char* expected;
    };
    // "aaa": inserted replacements are not searched again.
    const Case cases[] = {
        {"a-b-c", "-", "+", 0, "a+b+c"}, {"aaa", "a", "aa", 0, "aaaaaa"}, {"abcabc", "bc", "X", 2, "abcaX"},
        {"abc", "", "X", 0, "abc"},      {"abc", "b", "", 0, "ac"},       {"abc", "b", "X", 10, "abc"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement, c.start);
        EXPECT_EQ(c.expected, text) << c.text << " / " << c.find;
    }
}

TEST(Word, IntegerTexts)
{
    EXPECT_EQ("-42", IntToString(-42));
    EXPECT_EQ("2147483647", IntToString(INT_MAX));
    // Reading skips leading spaces and stops at the first character that is not a digit; with no
    // digits, or a null pointer, the result is 0. Values outside the int range are clamped to the
    // nearest limit instead of wrapping.
    EXPECT_EQ(123, StringToInt("123abc"));
    EXPECT_EQ(-7, StringToInt("  -7"));
    EXPECT_EQ(0, StringToInt("abc"));
    EXPECT_EQ(0, StringToInt(nullptr));
    EXPECT_EQ(INT_MAX, StringToInt("99999999999"));
    EXPECT_EQ(INT_MIN, StringToInt("-99999999999"));
}

TEST(Word, SimpleStringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        int used;
    };
    // The third value is the number of characters consumed. Exponents are not read, so "1e5" gives
    // 1.0 after one character; a lone "-" is consumed although no number follows, and the dot in
    // "3." counts too.
    const Case cases[] = {
        {"-1.5x", -1.5f, 4}, {"3.", 3.0f, 2}, {"+2.25", 2.25f, 5}, {"1e5", 1.0f, 1},
        {"abc", 0.0f, 0},    {".5", 0.5f, 2}, {"-", 0.0f, 1},      {"007.125;", 7.125f, 7},
    };
    for (const Case& c : cases)
    {
        // Starts at -1, a count no case expects, so a call that fails to set it is noticed.
        int used = -1;
        EXPECT_FLOAT_EQ(c.value, SimpleStringToFloat(c.text, &used)) << c.text;
        EXPECT_EQ(c.used, used) << c.text;
    }
    EXPECT_FLOAT_EQ(12.5f, SimpleStringToFloat("12.5"));
}

TEST(Word, HexStringToBytes)
{
    struct Case
    {
        const char* text;
        size_t count;
        unsigned char expected[3];
        bool ok;
    };
    // An invalid digit counts as 0 and decoding goes on: "0g12" still yields 0x00 and 0x12, but
    // the call returns false. When the text ends early, the remaining bytes are written as zero.
    const Case cases[] = {
        {"0aff", 2, {0x0a, 0xff}, true},
        {"A0Fe", 2, {0xa0, 0xfe}, true},
        {"aB", 1, {0xab}, true}, // upper case is read in either position
        {"0g12", 2, {0x00, 0x12}, false},
        {"z1", 1, {0x01}, false},
        {"ab", 2, {0xab, 0x00}, false}, // text ends early
        {"", 0, {}, true},
    };
    for (const Case& c : cases)
    {
        unsigned char bytes[3] = {0xEE, 0xEE, 0xEE};
        EXPECT_EQ(c.ok, HexStringToBytes(c.text, c.count, bytes)) << c.text;
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(c.expected[i], bytes[i]) << c.text << " byte " << i;
        // Count is at most 2, so this index stays inside the array; the filler byte there must
        // survive, proving nothing was written past the requested count.
        EXPECT_EQ(0xEE, bytes[c.count]) << c.text;
    }
}

TEST(Word, FormatStringCutsLongResults)
{
    EXPECT_EQ("7-seven-0.50", FormatString("%d-%s-%.2f", 7, "seven", 0.5));
    EXPECT_EQ("", FormatString("%s", ""));
    const std::string longText(20000, 'x');
    const std::string formatted = FormatString("<%s>", longText.c_str());
    // The result is cut at 10239 characters: the '<' and 10238 of the x's, with the closing '>'
    // lost. A text of exactly that length passes below.
    EXPECT_EQ(10239u, formatted.size());
    EXPECT_EQ('<', formatted[0]);
    EXPECT_EQ('x', formatted.back());
    const std::string exact = FormatString("%s", std::string(10239, 'y').c_str());
    EXPECT_EQ(10239u, exact.size());
}

TEST(Word, SplitStringDropsEmptyRuns)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {",first,,second,", {"first", "second"}},
        {"one", {"one"}},
        {"", {}},
        {",,,", {}},
        {"a,b,c", {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SplitString(std::string(c.text), ',')) << c.text;
    EXPECT_EQ((std::vector<std::string>{"ab"}), SplitString("ab\ncd", 2, '\n')); // only the given length
    // The seven characters include the final newline, which must not produce an empty last piece.
    EXPECT_EQ((std::vector<std::string>{"10", "20"}), SplitString("10\n\n20\n", 7, '\n'));
}

TEST(Word, GetNumericVersion)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Decimal digits are stored as hex digits: two for the first number, one each for the second
    // and third, one for the letter, three for the last number. So "12.3.4" gives 12, 3, 4, then 8
    // and 000. The letters d, a, b and f map to 2, 4, 6 and 8, which keeps the codes in order when
    // compared as integers; r or no letter also gives 8, an unknown letter 0. A fourth digit after
    // the letter is dropped: f1234 becomes 8123.
    const Case cases[] = {
        {"4.0.0f7", 0x04008007u},    {"", 0u},
        {"4", 0x04008000u},          {"12.3.4", 0x12348000u},
        {"3.5.1b1", 0x03516001u},    {"1.0.0a123", 0x01004123u},
        {"2.6.1d5", 0x02612005u},    {"4.0.0r2", 0x04008002u},
        {"4.0.0F7", 0x04008007u},    {"4.0.0B12", 0x04006012u},
        {"4.0.0x7", 0x04000007u},    {"4.1", 0x04108000u},
        {"4.0.0f1234", 0x04008123u}, {"4.0.", 0x04008000u},
        {"4.0.0f", 0x04008000u},     {"4.0.0f7 beta", 0x04008007u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetNumericVersion(c.text))
            << c.text << " -> 0x" << std::hex << GetNumericVersion(c.text);
}
} // namespace
