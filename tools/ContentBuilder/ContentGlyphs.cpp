/*
 * Turns a font file into a glyph atlas with metrics and kerning. One function opens the face and
 * returns it as a font object; the other renders the wanted characters from such a font, packs
 * them in rows and copies their coverage into the alpha channel of an RGBA image. It then goes
 * back to the same FreeType face for the line height and the kerning pairs. Failure is reported as
 * null or false.
 */
#include "tools/ContentBuilder/ContentGlyphs.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kGlyphsFile = "tools/ContentBuilder/ContentGlyphs";
// Empty pixels around each glyph, so filtering never reaches a neighbour.
const int kPadding = 2;

bool Fail(const std::string& message)
{
    LogMessageString(message, 0, kGlyphsFile, 0, kLogModeError);
    return false;
}
} // namespace

Font* MakeContentFontFace(const std::string& path)
{
    const int64_t length = GetFileLength(path);
    // A missing or empty file gives an empty buffer, which ends in the same refusal as a failed
    // read.
    std::vector<char> data(length > 0 ? static_cast<size_t>(length) : 0);
    if (data.empty() || !ReadFromFile(path, data.data(), data.size()))
    {
        Fail("The content font's face could not be read from " + path);
        return nullptr;
    }
    Font* font = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    if (font == nullptr)
        return nullptr;
    font->Reset();
    font->ApplyReset();
    font->SetName("Content Font Face");
    font->SetConvertCase(Font::kDynamicFont);
    // The glyphs' tops are measured from the baseline.
    font->SetAscent(0.0f);
    font->SetFontData(data);
    font->LoadFontData();
    // An empty face map after loading is the sign that the data did not open as a font. The font
    // is destroyed here because the caller only gets null and could not do it.
    if (font->GetFaceMap().empty())
    {
        Fail("The content font's face does not open: " + path);
        DestroySingleObject(font);
        return nullptr;
    }
    return font;
}

// A failure while rendering leaves the atlas untouched. One over the face, near the end, comes
// after the pixels and glyphs have been filled in, so only a true result means the atlas is
// complete.
bool BuildContentGlyphAtlas(Font& font, int pixelSize, const std::vector<int>& codes, int atlasWidth,
                            ContentGlyphAtlas& atlas)
{
    struct Rendered
    {
        ContentGlyph glyph;
        std::vector<uint8_t> coverage;
        int columns;
        int rows;
    };
    std::vector<Rendered> rendered;
    for (int code : codes)
    {
        // The renderer takes a 16-bit code; a larger one would be cut down to a different
        // character.
        if (code <= 0 || code > 0xFFFF)
            continue;
        unsigned width = 0;
        unsigned rows = 0;
        int pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        const uint8_t* bitmap = font.RenderGlyph(static_cast<uint16_t>(code), pixelSize, 0, width, rows, pitch, vert, advance);
        Rendered each;
        each.glyph = ContentGlyph{code, vert.x, vert.y, static_cast<float>(width), static_cast<float>(rows), advance, 0, 0};
        each.columns = static_cast<int>(width);
        each.rows = static_cast<int>(rows);
        // A space renders nothing but still advances.
        if (bitmap == nullptr && advance <= 0.0f)
            continue;
        if (bitmap != nullptr)
            for (unsigned row = 0; row < rows; ++row)
            {
                // A negative pitch means the rows are stored in reverse: with a pitch of -8 and 3
                // rows, row 0 starts at byte 16. Only width bytes are copied from each row, so the
                // coverage has no row padding.
                const uint8_t* line = pitch >= 0 ? bitmap + static_cast<size_t>(row) * static_cast<size_t>(pitch)
                                                 : bitmap + static_cast<size_t>(rows - 1 - row) * static_cast<size_t>(-pitch);
                each.coverage.insert(each.coverage.end(), line, line + width);
            }
        else
            each.columns = each.rows = 0;
        // Guarantees that each glyph fits on a row of its own, which the packing below relies on.
        if (each.columns + 2 * kPadding > atlasWidth)
            return Fail("A glyph of the content font is wider than its atlas");
        rendered.push_back(each);
    }
    if (rendered.empty())
        return Fail("The content font rendered no glyph");

    // Rows from the top of the atlas down, in code order, so every run packs the same way.
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    std::vector<std::pair<int, int>> topLeft;
    for (const Rendered& each : rendered)
    {
        const int w = each.columns + 2 * kPadding;
        const int h = each.rows + 2 * kPadding;
        // In an atlas 64 wide, padded widths of 30, 30 and 10 put the first two at 0 and 30. The
        // third would end at 70, so it starts a new row below the tallest glyph of the last one.
        if (x + w > atlasWidth)
        {
            rowTop += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        topLeft.emplace_back(x, rowTop);
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    int height = 1;
    // Rounds up to a power of two: rows that end at 70 give a height of 128.
    while (height < rowTop + rowHeight)
        height *= 2;
    atlas.width = atlasWidth;
    atlas.height = height;
    atlas.rgba.assign(static_cast<size_t>(atlasWidth) * static_cast<size_t>(height) * 4, 0);
    // White everywhere with alpha 0, so filtering at a glyph's edge fades the alpha without
    // pulling in a dark colour.
    for (size_t i = 0; i < atlas.rgba.size(); i += 4)
        atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
    atlas.glyphs.clear();
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const Rendered& each = rendered[i];
        ContentGlyph glyph = each.glyph;
        glyph.atlasX = topLeft[i].first + kPadding;
        // Texture rows count from the bottom.
        glyph.atlasY = height - (topLeft[i].second + kPadding + each.rows);
        for (int row = 0; row < each.rows; ++row)
            for (int column = 0; column < each.columns; ++column)
            {
                // Coverage row 0 is the glyph's top.
                const int ty = glyph.atlasY + each.rows - 1 - row;
                const size_t texel = (static_cast<size_t>(ty) * static_cast<size_t>(atlasWidth) +
                                      static_cast<size_t>(glyph.atlasX + column)) * 4;
                atlas.rgba[texel + 3] = each.coverage[static_cast<size_t>(row) * static_cast<size_t>(each.columns) +
                                                      static_cast<size_t>(column)];
            }
        atlas.glyphs.push_back(glyph);
    }

    // FreeType's kerning, in pixels at the size the renderer left the face at.
    atlas.kerning.clear();
    FT_Face face = FindFace(font.GetFaceMap(), font.GetFaceMap().begin()->first, std::vector<PPtr<Font>>());
    if (face == nullptr)
        return Fail("The content font has no face");
    // The size is in 1/64 points, and at 72 dpi a point is one pixel, so 32 pixels are passed as
    // 2048. The metrics and kerning read below are in 1/64 pixel too, hence the divisions by 64.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72) != 0)
        return Fail("The content font's face refused its size");
    atlas.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    if (!FT_HAS_KERNING(face))
        return true;
    // Goes through ordered pairs, since A before V and V before A are separate entries; 100 glyphs
    // make 10,000 lookups. Pairs without kerning are left out, so a missing pair means no
    // adjustment.
    for (const ContentGlyph& first : atlas.glyphs)
        for (const ContentGlyph& second : atlas.glyphs)
        {
            FT_Vector delta;
            const FT_UInt left = FT_Get_Char_Index(face, static_cast<FT_ULong>(first.code));
            const FT_UInt right = FT_Get_Char_Index(face, static_cast<FT_ULong>(second.code));
            if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0 || delta.x == 0)
                continue;
            atlas.kerning.push_back(ContentKerning{first.code, second.code, static_cast<float>(delta.x) / 64.0f});
        }
    return true;
}
