#pragma once
// A font face's key: a family name and style bits (bit 0 bold, bit 1 italic).

#include <string>

struct FontRef
{
    std::string family;
    unsigned style = 0;

    FontRef() = default;
    FontRef(const std::string& familyName, unsigned styleBits) : family(familyName), style(styleBits) {}

    // Name by byte comparison, then style ascending.
    bool operator<(const FontRef& other) const
    {
        const int order = family.compare(other.family);
        if (order != 0)
            return order < 0;
        return style < other.style;
    }
    bool operator==(const FontRef& other) const { return family == other.family && style == other.style; }
};
