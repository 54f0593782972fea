#pragma once
// Rich-text formats: the format in force at a point of a text, and one parsed tag as a change of it. The
// text layout and a dynamic font's character requests walk a text keeping a stack of formats.

#include <cstdint>
#include <vector>

#include "core-math/Color.h"

struct TextFormat
{
    // Bit 0 bold, bit 1 italic.
    int32_t style = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // 0 is the font's own size.
    int32_t size = 0;
    int32_t material = 0;
    float quadX = 0.0f;
    float quadY = 0.0f;
    float quadWidth = 1.0f;
    float quadHeight = 1.0f;
};

struct TextFormatChange
{
    enum
    {
        kBold = 0x1,
        kItalic = 0x2,
        kColor = 0x4,
        kSize = 0x8,
        kMaterial = 0x10,
        kQuad = 0x20,
        kClosing = 0x8000,
    };
    // String index of the tag's "<" and the units the tag occupies.
    int32_t start = 0;
    int32_t length = 0;
    // The tag's values; the flags say which apply.
    TextFormat format;
    int32_t flags = 0;
};

void PushFormat(std::vector<TextFormat>& stack, const TextFormat& entry);
// A closing change pops, any other pushes a copy of the top with the change's settings. A closing change
// never removes the bottom entry, so an unmatched closing tag keeps the text's own format.
void ApplyTextFormatChange(std::vector<TextFormat>& stack, const TextFormatChange& change);
