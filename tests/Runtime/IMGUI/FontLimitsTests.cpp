// The font side's limits and the system font catalogue's table: glyph sizes bounded by the texture limit,
// a tile for a font of size 0, kerning pairs sorted on read, the built-in font-file table that spares
// opening known files, and a font collection opened once per face.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/FontFileTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/FontFaceFiles.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kDefaultFolders[] = {"/System/Library/Fonts/Cache", "/usr/share/fonts/truetype/dejavu"};

// Each byte goes through uint8_t before it is widened, because a signed char of 0xF0 would
// otherwise fill the upper bits with ones. The caller must make sure that at + 3 is inside the
// data.
uint32_t ReadBig32(const std::vector<char>& d, size_t at)
{
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
           (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

// Overwrites four existing bytes, highest first, by shifting 24, 16, 8 and then 0: 0x00010000 is
// stored as 00 01 00 00. The vector is never grown, so the bytes must already be there.
void WriteBig32(std::vector<char>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A TrueType collection of the given single-face files: the 'ttcf' header with one offset per face, then
// each file as it is, its table directory's offsets moved to where the file now starts.
std::vector<char> MakeCollection(const std::vector<std::vector<char>>& faces)
{
    // Twelve fixed bytes, then a four-byte offset per face: three faces give a header of 24 bytes,
    // so the first face starts at 24.
    const size_t header = 12 + 4 * faces.size();
    std::vector<char> out(header, 0);
    std::memcpy(out.data(), "ttcf", 4);
    WriteBig32(out, 4, 0x00010000u);
    WriteBig32(out, 8, static_cast<uint32_t>(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f)
    {
        // Each face starts on a four-byte boundary. The header is already a multiple of four, so
        // padding only appears after a face of uneven length, and base has to be taken after it.
        while (out.size() % 4 != 0)
            out.push_back(0);
        const size_t base = out.size();
        WriteBig32(out, 12 + 4 * f, static_cast<uint32_t>(base));
        // Works on a copy, since the offsets are patched in place and the caller's bytes must stay
        // as they were.
        std::vector<char> face = faces[f];
        // The table count is a 16-bit big-endian number at bytes 4 and 5 of the face; the 16-byte
        // table records follow from byte 12.
        const unsigned tables = (uint8_t(face[4]) << 8) | uint8_t(face[5]);
        for (unsigned t = 0; t < tables; ++t)
        {
            const size_t record = 12 + 16 * t;
            // Bytes 8 to 11 of a record hold the table's offset. In a collection it counts from
            // the start of the whole file, not of the face: with base 24, a table at 300 moves to
            // 324. Left unpatched, the later faces would point into the first one's data.
            WriteBig32(face, record + 8, static_cast<uint32_t>(ReadBig32(face, record + 8) + base));
        }
        out.insert(out.end(), face.begin(), face.end());
    }
    return out;
}

class FontLimitsTest : public FontObjectsTest
{
protected:
    void TearDown() override
    {
        // The base destroys the fonts and textures first. The search folders are set globally and
        // outlive the fixture, so they are put back here even when a test stopped early at an
        // ASSERT.
        FontObjectsTest::TearDown();
        SetSystemFontDirectories(std::vector<std::string>(std::begin(kDefaultFolders), std::end(kDefaultFolders)));
    }

    // Gives a dynamic font whose face data is DejaVu Sans although its name is Arial. Names and
    // data are set before PostLoad, and the texture is attached before RebuildTexture builds it.
    Font* MakeTexturedFont(int size)
    {
        Font* font = Make<Font>(CLASS_Font);
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(size);
        font->SetFontNamesNoRebuild({"Arial"});
        font->SetFontData(ReadFace(kSans));
        font->PostLoad(1);
        font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
        EXPECT_TRUE(font->RebuildTexture());
        return font;
    }

    std::vector<InstanceID> m_Made;
};

TEST_F(FontLimitsTest, GlyphsLargerThanTheTextureLimitAreRefusedBeforeRendering)
{
    Font* font = MakeTexturedFont(16);
    const uint16_t text[] = {'A', 'B'};
    LogCapture log;
    struct Case
    {
        int deviceLimit;
        int size;
        bool accepted;
    };
    // The limit is the device's, at most 4096; 65535 pixels would make a bitmap of gigabytes.
    const Case cases[] = {{1024, 1025, false}, {8192, 4097, false}, {0, 65535, false}, {1024, 48, true}};
    // 1025 is one past the device's 1024; 4097 is one past the 4096 cap although the device would
    // allow 8192; a device limit of 0 still refuses 65535. The last case shows that a fitting size
    // is accepted after three refusals.
    for (const Case& c : cases)
    {
        const int saved = gGraphicsCaps.maxTextureSize;
        gGraphicsCaps.maxTextureSize = c.deviceLimit;
        // EXPECT rather than ASSERT, so that a failure still reaches the next line, which restores
        // the global limit for later tests.
        EXPECT_EQ(font->RequestCharacters(text, 2, c.size, 0), c.accepted) << c.size;
        gGraphicsCaps.maxTextureSize = saved;
    }
    // Three requests were refused, yet the message is expected once: it must not be repeated for
    // each refusal.
    EXPECT_EQ(log.CountMessages("Font size is out of range: characters larger than the largest font texture are "
                                "not rendered."),
              1u);
    EXPECT_FALSE(font->HasCharacterInTexture('A', 1025, 0));
    // Rendering itself refuses such sizes too, and negative ones.
    unsigned width = 7, rows = 7;
    int pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_EQ(font->RenderGlyph('A', 70000, 0, width, rows, pitch, vert, advance), nullptr);
    EXPECT_EQ(font->RenderGlyph('A', -3, 0, width, rows, pitch, vert, advance), nullptr);
    // The same font and glyph at an ordinary size do render, so the two null results above come
    // from the size alone.
    EXPECT_NE(font->RenderGlyph('A', 40, 0, width, rows, pitch, vert, advance), nullptr);
}

TEST_F(FontLimitsTest, AFontOfSizeZeroPacksIntoATileAsWideAsItsTexture)
{
    Font* font = MakeTexturedFont(0);
    // A tile size of 0 would leave no room for any glyph, so the whole texture width serves as the
    // tile.
    EXPECT_EQ(font->GetTileSize(), font->GetTextureWidth());
    const uint16_t text[] = {'H', 'i'};
    // The request names its own size, 20, because the font's size of 0 gives none to fall back on.
    EXPECT_TRUE(font->RequestCharacters(text, 2, 20, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('H', 20, 0));
    // Growing keeps a real tile as well.
    font->GrowTexture(0);
    EXPECT_GE(font->GetTileSize(), 256u);
}

TEST_F(FontLimitsTest, KerningPairsAreSortedWhenRead)
{
    Font* source = Make<Font>(CLASS_Font);
    // Each pair's value is its position in this list, so after reading it tells where an entry
    // came from. (A, V) appears twice, with values 1 and 3, to show that equal pairs keep their
    // order.
    const uint16_t pairs[][2] = {{'V', 'A'}, {'A', 'V'}, {'A', 'T'}, {'A', 'V'}};
    for (size_t i = 0; i < 4; ++i)
    {
        KerningPair pair;
        pair.first.first = pairs[i][0];
        pair.first.second = pairs[i][1];
        pair.second = static_cast<float>(i);
        // Appended straight to the list, so the pairs are still unsorted when the font is written.
        source->GetKerningValues().push_back(pair);
    }
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    Font* copy = Make<Font>(CLASS_Font);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    const KerningValues& read = copy->GetKerningValues();
    ASSERT_EQ(read.size(), 4u);
    // (A, T), then both (A, V) in their stored order, then (V, A).
    EXPECT_EQ(read[0].second, 2.0f);
    EXPECT_EQ(read[1].second, 1.0f);
    EXPECT_EQ(read[2].second, 3.0f);
    EXPECT_EQ(read[3].second, 0.0f);
}

TEST_F(FontLimitsTest, TheFontFileTableNamesKnownFilesWithoutOpeningThem)
{
    // Pins the table's size: adding or dropping a row fails here until the number is updated.
    EXPECT_EQ(GetFontFileTableRowCount(), 117u);
    struct Row
    {
        const char* baseName;
        const char* family;
        const char* style;
        long styleFlags;
        long faceFlags;
    };
    const Row rows[] = {{"ArialBold", "Arial", "Bold", 2, 89},
                        {"_PO_AcademyEngraved", "Academy Engraved LET", "Plain", 0, 25},
                        {"AcademyEngraved", "Academy Engraved LET", "Plain", 0, 25},
                        {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2, 89}};
    for (const Row& row : rows)
    {
        std::string family, style;
        // No row expects -1, so a lookup that succeeds without filling in the flags is caught.
        long styleFlags = -1, faceFlags = -1;
        ASSERT_TRUE(LookUpFontFileTable(row.baseName, family, style, styleFlags, faceFlags)) << row.baseName;
        EXPECT_EQ(family, row.family);
        EXPECT_EQ(style, row.style);
        EXPECT_EQ(styleFlags, row.styleFlags);
        EXPECT_EQ(faceFlags, row.faceFlags);
    }
    std::string family, style;
    long styleFlags = 0, faceFlags = 0;
    // Differs from the first row only in case, so the lookup has to be case-sensitive.
    EXPECT_FALSE(LookUpFontFileTable("arialbold", family, style, styleFlags, faceFlags));

    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::vector<char> bold = ReadFace(kSansBold);
    // The file name says Arial Bold while the contents are DejaVu Sans Bold. The two disagree on
    // purpose, so the lookups below reveal which one the catalogue went by.
    ASSERT_TRUE(WriteBytesToFile(bold.data(), bold.size(), AppendPathName(temp.Path(), "ArialBold.ttf")));
    SetSystemFontDirectories({temp.Path()});
    // Taken before the first lookup, which is when a newly set folder's files get opened, as the
    // collection test's count of three shows.
    const int opened = GetFontFileOpenCount();
    const std::pair<std::string, int>* entry = FindSystemFont(FontRef("Arial", 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, AppendPathName(temp.Path(), "ArialBold.ttf"));
    EXPECT_EQ(entry->second, 0);
    EXPECT_EQ(GetFontFileOpenCount(), opened);
    // The file's own family is never seen.
    EXPECT_EQ(FindSystemFont(FontRef("DejaVu Sans", 1)), nullptr);
}

TEST_F(FontLimitsTest, ACollectionIsOpenedOncePerFace)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // The order here decides the face indices expected below: Sans 0, Sans Bold 1, Sans Mono 2.
    const std::vector<char> collection = MakeCollection({ReadFace(kSans), ReadFace(kSansBold), ReadFace(kSansMono)});
    ASSERT_TRUE(WriteBytesToFile(collection.data(), collection.size(), AppendPathName(temp.Path(), "Three.ttc")));
    SetSystemFontDirectories({temp.Path()});
    const int opened = GetFontFileOpenCount();
    const std::string path = AppendPathName(temp.Path(), "Three.ttc");
    struct Face
    {
        const char* family;
        unsigned style;
        int index;
    };
    // The first two share a family and differ only in style, so the style has to pick the face
    // index.
    const Face faces[] = {{"DejaVu Sans", 0, 0}, {"DejaVu Sans", 1, 1}, {"DejaVu Sans Mono", 0, 2}};
    for (const Face& face : faces)
    {
        const std::pair<std::string, int>* entry = FindSystemFont(FontRef(face.family, face.style));
        ASSERT_NE(entry, nullptr) << face.family << " " << face.style;
        EXPECT_EQ(entry->first, path);
        EXPECT_EQ(entry->second, face.index);
    }
    // The difference covers the folder scan and all three lookups. One extra open to learn the
    // number of faces, or a new one per lookup, would push it above 3.
    EXPECT_EQ(GetFontFileOpenCount() - opened, 3);
}

TEST_F(FontLimitsTest, TheFallbackNamesEndWithTheLastResortFaces)
{
    const std::vector<std::string>& names = GetFallbackFontNames();
    // ASSERT, because the fixed indices 9 and 10 below would run past a shorter list.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "Arial");
    EXPECT_EQ(names[9], ".LastResort");
    EXPECT_EQ(names[10], "LastResort");
}
} // namespace
