/*
 * Holds the reported system version as one process-wide text and compares such texts by number, in
 * a single pass with one index per text.
 */
#include "PlatformDependent/Linux/SystemVersion.h"

#include <cctype>

namespace
{
const char* const kDefaultSystemVersion = "6.0";

std::string s_SystemVersion = kDefaultSystemVersion;

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
} // namespace

std::string GetSystemVersion()
{
    return s_SystemVersion;
}

void SetSystemVersion(const std::string& version)
{
    s_SystemVersion = version.empty() ? kDefaultSystemVersion : version;
}

int CompareVersionsNumerically(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        // Only when both sides stand at a digit are whole runs compared; a digit against another
        // character falls through to the byte comparison.
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            // Leading zeros do not count; then the longer run is the larger number.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            const size_t lengthA = endA - i;
            const size_t lengthB = endB - j;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            // Runs of equal length sort as text just as they do as numbers, so no conversion can
            // overflow. In "6.10" against "6.9" the lengths 2 and 1 have already decided; "0" and
            // "00" both shrink to empty runs and are equal.
            const int order = a.compare(i, lengthA, b, j, lengthB);
            if (order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
