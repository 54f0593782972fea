// The content build's generators: the atlas, the bitmap font against FreeType itself, and the clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tools/ContentBuilder/ContentAtlas.h"
#include "tools/ContentBuilder/ContentGlyphs.h"
#include "tools/ContentBuilder/ContentSounds.h"

namespace
{
// Texels are four bytes each, in rows of kContentAtlasSize. Nothing checks the range, so x and y
// must both lie from 0 to kContentAtlasSize - 1.
const uint8_t* Texel(const std::vector<uint8_t>& atlas, int x, int y)
{
    return atlas.data() + (static_cast<size_t>(y) * kContentAtlasSize + static_cast<size_t>(x)) * 4;
}

// Compares all four bytes, so a texel with the right colour but another alpha does not match.
bool Same(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a, b, 4) == 0;
}

TEST(ContentAtlas, EveryCellShowsItsColourShapeAndNumber)
{
    std::vector<uint8_t> atlas(static_cast<size_t>(kContentAtlasSize) * kContentAtlasSize * 4);
    FillContentAtlas(kContentAtlasSeed, atlas.data());
    std::set<uint32_t> colors;
    const int half = kContentAtlasCellSize / 2;
    // Inside the shape's radius but off the centre: a corner of the square, off the circle and the triangle.
    const int corner = kContentAtlasCellSize / 4 - 3;
    for (int cell = 0; cell < kContentAtlasCellCount; ++cell)
    {
        uint8_t color[4];
        GetContentAtlasCellColor(kContentAtlasSeed, cell, color);
        // Packs red, green and blue into one 24-bit key and leaves alpha out, so two cells that
        // differ only in alpha would count as one colour.
        colors.insert(static_cast<uint32_t>(color[0]) << 16 | static_cast<uint32_t>(color[1]) << 8 | color[2]);
        // Cells are numbered along a row first, then by row from row 0 at the bottom.
        const int left = (cell % kContentAtlasColumns) * kContentAtlasCellSize;
        const int bottom = (cell / kContentAtlasColumns) * kContentAtlasCellSize;
        EXPECT_TRUE(Same(Texel(atlas, left + half, bottom + half), color)) << "the centre of cell " << cell;
        // Only cells 1, 5, 9 and so on hold the square. Comparing the two conditions tests both
        // ways: a square must cover this texel and another shape must not.
        EXPECT_EQ(cell % 4 == 1, Same(Texel(atlas, left + half + corner, bottom + half + corner), color))
            << "the shape of cell " << cell;
        EXPECT_FALSE(Same(Texel(atlas, left + 1, bottom + 1), color)) << "the frame of cell " << cell;
        // The first digit's top row: every digit but 4 lights its middle column there.
        const bool lit = cell / 10 != 4;
        // Takes the texel 15 in from the cell's left edge and 9 below its top edge. The digit read
        // is cell / 10, so cell 7 is expected to start with a 0, and a cell from 40 to 49 must be
        // unlit here.
        const uint8_t* top = Texel(atlas, left + 6 + 2 * 4 + 1, bottom + kContentAtlasCellSize - 6 - 4 + 1);
        // A lit digit texel is nearly black, with each channel under 32. An unlit one must have at
        // least one brighter channel.
        EXPECT_EQ(lit, top[0] < 32 && top[1] < 32 && top[2] < 32) << "the number of cell " << cell;
    }
    EXPECT_EQ(colors.size(), static_cast<size_t>(kContentAtlasCellCount)) << "every cell has its own colour";

    std::vector<uint8_t> again(atlas.size());
    FillContentAtlas(kContentAtlasSeed, again.data());
    EXPECT_EQ(atlas, again) << "one seed, one atlas";
    uint8_t other[4];
    uint8_t first[4];
    GetContentAtlasCellColor(kContentAtlasSeed + 1, 5, other);
    GetContentAtlasCellColor(kContentAtlasSeed, 5, first);
    EXPECT_FALSE(Same(other, first)) << "another seed, other colours";
    const uint8_t black[4] = {0, 0, 0, 255};
    // One below the range, the first index past it and a very large one must each give opaque
    // black.
    for (int outside : {-1, kContentAtlasCellCount, 1 << 30})
    {
        GetContentAtlasCellColor(kContentAtlasSeed, outside, other);
        EXPECT_TRUE(Same(other, black)) << outside;
    }
}

class ContentFont : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the suite's first test, because each test creates a Font object.
        RegisterTestClasses({&RegisterClass_Texture2D, &RegisterClass_Font});
        InitializeFontEngine();
    }
};

// The reference the atlas is compared with: the same font file opened directly in FreeType at the
// same 32 pixel size.
struct FreeTypeFace
{
    FreeTypeFace()
    {
        const int64_t length = GetFileLength(kContentFontFace);
        // A length of zero or less becomes an empty buffer, so a negative one never turns into a
        // huge size_t.
        data.resize(length > 0 ? static_cast<size_t>(length) : 0);
        EXPECT_TRUE(ReadFromFile(kContentFontFace, data.data(), data.size()));
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                                     static_cast<FT_Long>(data.size()), 0, &face),
                  0);
        // Sizes are in 1/64 point and a width of 0 means the same as the height. At 72 dpi a point
        // is a pixel, so this is 32 pixels, the size the test passes to BuildContentGlyphAtlas.
        FT_Set_Char_Size(face, 0, 32 * 64, 72, 72);
    }
    ~FreeTypeFace()
    {
        // The face goes before its library, which would otherwise free it first. FreeType reads
        // the font from data without copying it, and data is still alive here because members are
        // destroyed after this body.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    std::vector<char> data;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(ContentFont, GlyphsAndKerningAreFreeTypes)
{
    Font* font = MakeContentFontFace(kContentFontFace);
    ASSERT_NE(font, nullptr);
    ContentGlyphAtlas atlas;
    // The space has an empty bitmap, 0xE9 lies outside ASCII, and the last code has no glyph, so
    // eight codes must give seven glyphs.
    const std::vector<int> codes = {'A', 'V', 'a', ' ', 0xE9, 'T', 'o', 0x10FFFF};
    ASSERT_TRUE(BuildContentGlyphAtlas(*font, 32, codes, 128, atlas));
    DestroySingleObject(font);
    EXPECT_EQ(atlas.width, 128);
    EXPECT_EQ(atlas.height & (atlas.height - 1), 0) << "a power of two";
    ASSERT_EQ(atlas.glyphs.size(), codes.size() - 1) << "a code past the face's range is left out";

    FreeTypeFace reference;
    for (const ContentGlyph& glyph : atlas.glyphs)
    {
        ASSERT_EQ(FT_Load_Glyph(reference.face, FT_Get_Char_Index(reference.face, static_cast<FT_ULong>(glyph.code)),
                                FT_LOAD_NO_HINTING | FT_LOAD_RENDER),
                  0);
        // The slot belongs to the face and the next FT_Load_Glyph overwrites it, so each glyph is
        // compared in full before the loop moves on.
        const FT_GlyphSlot slot = reference.face->glyph;
        EXPECT_EQ(glyph.width, static_cast<float>(slot->bitmap.width)) << glyph.code;
        EXPECT_EQ(glyph.height, static_cast<float>(slot->bitmap.rows)) << glyph.code;
        EXPECT_EQ(glyph.left, static_cast<float>(slot->bitmap_left)) << glyph.code;
        EXPECT_EQ(glyph.top, static_cast<float>(slot->bitmap_top)) << glyph.code;
        // The advance is in 1/64 pixel and is rounded to the nearest whole pixel: 1400 / 64 is
        // 21.875, which gives 22.
        EXPECT_EQ(glyph.advance, std::floor(static_cast<double>(slot->metrics.horiAdvance) / 64.0 + 0.5)) << glyph.code;
        // Inside the atlas, so its texture coordinates lie in [0, 1].
        EXPECT_GE(glyph.atlasX, 0);
        EXPECT_GE(glyph.atlasY, 0);
        EXPECT_LE(glyph.atlasX + static_cast<int>(glyph.width), atlas.width);
        EXPECT_LE(glyph.atlasY + static_cast<int>(glyph.height), atlas.height);
        // The coverage, top row first, at the glyph's place (texture rows from the bottom).
        for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            for (unsigned column = 0; column < slot->bitmap.width; ++column)
            {
                const size_t x = static_cast<size_t>(glyph.atlasX) + column;
                // Flips the rows: with atlasY 10 and height 20, bitmap row 0 is at atlas row 29
                // and row 19 at atlas row 10.
                const size_t y = static_cast<size_t>(glyph.atlasY) + glyph.height - 1 - row;
                // Coverage is stored in the fourth byte, the alpha. The bitmap is stepped by its
                // pitch, since its rows may be padded beyond their width.
                ASSERT_EQ(atlas.rgba[(y * static_cast<size_t>(atlas.width) + x) * 4 + 3],
                          slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + column])
                    << glyph.code << " at " << column << ", " << row;
            }
    }
    EXPECT_GT(atlas.lineHeight, 32.0f);

    // Every pair FreeType kerns, with FreeType's offset; none it does not.
    size_t kerned = 0;
    for (int first : codes)
        for (int second : codes)
        {
            FT_Vector delta = {0, 0};
            // Kerning depends on the order of the pair, so both orders of two codes are asked for.
            // The offset is in 1/64 pixel: a delta of -128 is -2 pixels.
            FT_Get_Kerning(reference.face, FT_Get_Char_Index(reference.face, static_cast<FT_ULong>(first)),
                           FT_Get_Char_Index(reference.face, static_cast<FT_ULong>(second)), FT_KERNING_DEFAULT, &delta);
            if (delta.x == 0)
                continue;
            ++kerned;
            bool found = false;
            for (const ContentKerning& pair : atlas.kerning)
                if (pair.first == first && pair.second == second)
                {
                    found = true;
                    EXPECT_EQ(pair.offset, static_cast<float>(delta.x) / 64.0f) << first << " " << second;
                }
            EXPECT_TRUE(found) << first << " " << second;
        }
    // Each kerned pair was found above, so equal counts also rule out extra and duplicate entries
    // in the atlas.
    EXPECT_EQ(atlas.kerning.size(), kerned);
    EXPECT_GT(kerned, 0u) << "A and V kern in DejaVu Sans";
}

TEST_F(ContentFont, RefusesWhatCannotBeBuilt)
{
    EXPECT_EQ(MakeContentFontFace("/no/such/face.ttf"), nullptr);
    Font* font = MakeContentFontFace(kContentFontFace);
    ASSERT_NE(font, nullptr);
    ContentGlyphAtlas atlas;
    EXPECT_FALSE(BuildContentGlyphAtlas(*font, 32, {}, 128, atlas)) << "no glyph";
    EXPECT_FALSE(BuildContentGlyphAtlas(*font, 32, {'W'}, 8, atlas)) << "a glyph wider than the atlas";
    DestroySingleObject(font);
}

// Zero crossings of the samples: twice the mean frequency over the length.
int Crossings(const std::vector<float>& samples)
{
    int count = 0;
    // Zero counts as positive, so -0.1, 0, 0.1 is one crossing and not two. Fewer than two samples
    // give 0.
    for (size_t i = 1; i < samples.size(); ++i)
        count += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f) ? 1 : 0;
    return count;
}

TEST(ContentSounds, ClipsOfEachKind)
{
    const std::vector<float> sine = SynthesizeContentClip("sine", 440.0f, 0.2f);
    const std::vector<float> chirp = SynthesizeContentClip("chirp", 440.0f, 0.2f);
    const std::vector<float> noise = SynthesizeContentClip("noise", 440.0f, 0.2f);
    for (const std::vector<float>* clip : {&sine, &chirp, &noise})
    {
        // 0.2 seconds in 4410 samples is a rate of 22050 per second.
        ASSERT_EQ(clip->size(), 4410u);
        EXPECT_EQ(clip->front(), 0.0f) << "faded in";
        EXPECT_EQ(clip->back(), 0.0f) << "faded out";
        float peak = 0.0f;
        for (float sample : *clip)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_LE(peak, 0.5f);
        EXPECT_GT(peak, 0.3f);
    }
    // A sine crosses zero twice per period, so 176 crossings are expected; the tolerance allows
    // for the ends of the clip.
    EXPECT_NEAR(Crossings(sine), 2 * 440 * 0.2, 3);
    // From 440 Hz up to 880 Hz: a mean of 660.
    EXPECT_NEAR(Crossings(chirp), 2 * 660 * 0.2, 4);
    EXPECT_GT(Crossings(noise), Crossings(chirp));
    EXPECT_EQ(noise, SynthesizeContentClip("noise", 440.0f, 0.2f)) << "the same noise every time";

    // An unknown kind, a zero or NaN frequency, and a zero, negative or too long duration each
    // give an empty clip. NaN needs its own case because it compares false with every limit.
    for (const auto& bad : std::vector<std::pair<std::string, std::pair<float, float>>>{
             {"square", {440.0f, 0.2f}}, {"sine", {0.0f, 0.2f}}, {"sine", {440.0f, 0.0f}},
             {"sine", {440.0f, 11.0f}}, {"sine", {NAN, 0.2f}}, {"sine", {440.0f, -1.0f}}})
        EXPECT_TRUE(SynthesizeContentClip(bad.first, bad.second.first, bad.second.second).empty()) << bad.first;
}
} // namespace
