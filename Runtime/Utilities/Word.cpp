/*
 * Implements ASCII text work: case folding, comparison, replacement, splitting, printf-style
 * formatting, and parsing of decimal, hex and version text. The character tests compare byte
 * ranges directly, so their answers do not depend on the C locale. Case-blind comparison and the
 * release letter lookup both go through ToLowerChar, and the formatting calls end in
 * FormatStringV. The parsers answer malformed text with a defined value, such as 0 or a false
 * return.
 */
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Version fields take a non-digit as 0 rather than a wild value.
unsigned VersionDigit(char c)
{
    return IsDigit(c) ? static_cast<unsigned>(c - '0') : 0u;
}

// The -1 for a non-hex character lets HexStringToBytes tell it from the digit 0. 'c' and 'C' both
// give 2 + 10 = 12.
int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The codes rise from d through a and b to f or r, so when the numbers before it are equal, a
// later code packs to a larger integer. An unknown letter gives 0, below them all.
unsigned ReleaseType(char c)
{
    switch (ToLowerChar(c))
    {
    case 'd':
        return 1;
    case 'a':
        return 2;
    case 'b':
        return 3;
    case 'f':
    case 'r':
        return 4;
    default:
        return 0;
    }
}
} // namespace

char ToLowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char ToUpperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

int StrICmp(std::string_view a, std::string_view b)
{
    const size_t length = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i)
    {
        // "abc" against "ABD" stops at the third pair with 99 - 100 = -1; "ab" against "a" gives
        // 98 - 0 = 98.
        const int ca = i < a.size() ? static_cast<unsigned char>(ToLowerChar(a[i])) : 0;
        const int cb = i < b.size() ? static_cast<unsigned char>(ToLowerChar(b[i])) : 0;
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

bool BeginsWith(std::string_view string, std::string_view prefix)
{
    return string.size() >= prefix.size() && string.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view string, std::string_view suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // compare would throw out_of_range.
    return string.size() >= suffix.size() &&
           string.compare(string.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ConcatStrings(std::string_view a, std::string_view b)
{
    std::string result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}

void ReplaceAll(std::string& string, std::string_view find, std::string_view replacement, size_t start)
{
    // An empty find matches at every position, so the loop below would not end.
    if (find.empty())
        return;
    size_t position = string.find(find, start);
    while (position != std::string::npos)
    {
        string.replace(position, find.size(), replacement);
        position = string.find(find, position + replacement.size());
    }
}

std::string IntToString(int value)
{
    return FormatString("%i", value);
}

int StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // atol of a 32-bit long: out-of-range values saturate instead of wrapping.
    const long long value = std::strtoll(text, nullptr, 10);
    // strtoll stops at the 64-bit limits, so digits too many even for long long still clamp here.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Leading spaces are not skipped. "-1.5x" gives -1.5 with 4 characters used, and text without a
// number gives 0 with at most its sign and point counted.
float SimpleStringToFloat(const char* text, int* used)
{
    if (text == nullptr)
    {
        if (used != nullptr)
            *used = 0;
        return 0.0f;
    }
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // The sum is kept in double and narrowed once at the end, so the steps add little rounding
    // error.
    double value = 0.0;
    while (IsDigit(*p))
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        while (IsDigit(*p))
        {
            value += (*p - '0') * factor;
            factor *= 0.1;
            ++p;
        }
    }
    if (negative)
        value = -value;
    if (used != nullptr)
        *used = static_cast<int>(p - text);
    return static_cast<float>(value);
}

bool HexStringToBytes(std::string_view text, size_t count, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    bool valid = true;
    for (size_t i = 0; i < count; ++i)
    {
        // The first digit of a pair is the high nibble. Text beyond 2 x count is ignored and does
        // not make the result false.
        const int high = 2 * i < text.size() ? HexNibble(text[2 * i]) : -1;
        const int low = 2 * i + 1 < text.size() ? HexNibble(text[2 * i + 1]) : -1;
        valid = valid && high >= 0 && low >= 0;
        // "4G" gives high 4 and low -1, so the byte is 0x40 and the result false.
        bytes[i] = static_cast<unsigned char>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
    }
    return valid;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[10240];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the full length the text needs, which can exceed the buffer; the copy then
    // stops before the terminator, at 10239.
    const size_t length =
        static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1;
    return std::string(buffer, length);
}

std::vector<std::string> SplitString(const char* text, size_t length, char separator)
{
    std::vector<std::string> parts;
    if (text == nullptr)
        return parts;
    size_t runStart = 0;
    // Running to i == length lets the end close the last run, and testing i first keeps
    // text[length] unread. "a,,b" gives "a" and "b".
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > runStart)
                parts.emplace_back(text + runStart, i - runStart);
            runStart = i + 1;
        }
    }
    return parts;
}

uint32_t GetNumericVersion(std::string_view version)
{
    if (version.empty())
        return 0;

    const size_t size = version.size();
    size_t pos = 0;
    unsigned major = VersionDigit(version[pos++]);
    if (pos < size && IsDigit(version[pos]))
        major = major * 10 + VersionDigit(version[pos++]);

    unsigned minor = 0;
    unsigned patch = 0;
    if (pos < size && version[pos] == '.')
    {
        ++pos;
        if (pos < size)
            minor = VersionDigit(version[pos++]);
        if (pos < size && version[pos] == '.')
        {
            ++pos;
            if (pos < size)
                patch = VersionDigit(version[pos++]);
        }
    }

    // Text that ends after its numbers counts as type 4, build 0: "5.3" packs to 0x05308000.
    unsigned type = 4;
    unsigned build = 0;
    if (pos < size)
    {
        type = ReleaseType(version[pos++]);
        for (int digits = 0; digits < 3 && pos < size && IsDigit(version[pos]); ++digits)
            build = build * 10 + VersionDigit(version[pos++]);
    }

    // Each decimal digit gets its own four bits, so the hex form reads like the version. The type
    // sits in bits 13 to 15, above the build digits, and 4 << 13 shows as 0x8000.
    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (patch % 10) << 16 |
           (type & 7u) << 13 | ((build / 100) % 10) << 8 | ((build / 10) % 10) << 4 | (build % 10);
}
