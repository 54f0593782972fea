/*
 * Drives the engine's Font through its public calls and checks the results against literal values,
 * serialized bytes or what FreeType reports for the same face. FontTest covers lookups, the stored
 * form, embedded and system faces and glyph rendering, while DynamicTextureTest adds a texture and
 * follows a request from packing through growth to upload. The system folder list, the graphics
 * device, its texture limit and the rebuilt callback are global, so tests change them through
 * scoped helpers or reset them by hand. A dynamic font needs its names and data before PostLoad,
 * and a texture before RebuildTexture can succeed. Exact float comparisons are deliberate, because
 * the expected values are either stored unchanged or computed the same way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/FontFaceFiles.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// Both faces report the family "DejaVu Sans" and differ in style only, so tests can tell a style
// lookup from a family lookup.
const char* const kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// What FreeType itself reports for a glyph, as the engine asks for it (unhinted, 72 dpi).
struct ReferenceGlyph
{
    // Width, rows, left and top are whole pixels, but the advance stays in FreeType's 26.6 fixed
    // point, where 64 units make one pixel. Callers must divide and round it themselves.
    unsigned width = 0, rows = 0;
    int left = 0, top = 0;
    long advance = 0;
};

// Opens its own library and face for each call, so the reference can't be affected by faces or
// sizes the engine has set. The checks are EXPECT because ASSERT can't be used in a function that
// returns a value.
ReferenceGlyph RenderWithFreeType(const std::vector<char>& data, unsigned character, int size)
{
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    // FreeType reads from this buffer without copying it, so the data has to outlive the face.
    // That holds here because the face is closed before the function returns.
    EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                                 static_cast<FT_Long>(data.size()), 0, &face),
              0);
    // The size is in 1/64 points, hence the factor 64. At 72 dpi a point is a pixel, so size 16
    // passes 1024 and gives a 16 pixel em.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    // The glyph slot belongs to the face, so its numbers are copied out before FT_Done_Face
    // releases it.
    glyph.width = face->glyph->bitmap.width;
    glyph.rows = face->glyph->bitmap.rows;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.advance = face->glyph->metrics.horiAdvance;
    // The face goes first, since closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

// Fonts see only the system font folders a test gives them while this lives (the first lookup scans them).
class SystemFontFolders
{
public:
    explicit SystemFontFolders(const std::vector<std::string>& folders) { SetSystemFontDirectories(folders); }
    ~SystemFontFolders()
    {
        // Puts back this fixed list and not the folders set before, so two of these objects can't
        // be nested to restore an outer list.
        SetSystemFontDirectories({"/System/Library/Fonts/Cache", "/usr/share/fonts/truetype/dejavu"});
    }
};

class FontTest : public FontObjectsTest
{
protected:
    Font* MakeFont() { return Make<Font>(CLASS_Font); }

    // A dynamic font on the embedded face, loaded as the player loads it (no text meshes rebuilt).
    Font* MakeDynamicFont(const std::vector<char>& data, int size = 16,
                          std::vector<std::string> names = {"Arial"})
    {
        // The convert case is what makes a font dynamic, so it is set before PostLoad. Names and
        // data also come first, because PostLoad is where the embedded face is opened and the font
        // names are checked.
        Font* font = MakeFont();
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(size);
        font->SetFontNamesNoRebuild(names);
        font->SetFontData(data);
        font->PostLoad(1);
        return font;
    }

    // Builds a record whose rectangles are recognizable. Size 0 and style 0 stand for the font's
    // own size and plain style.
    static CharacterInfo Character(uint32_t index, float width, int size = 0, unsigned style = 0)
    {
        CharacterInfo info;
        info.index = index;
        info.width = width;
        info.size = size;
        info.style = style;
        info.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
        // The index doubles as the rectangle's width, so a test can tell which record a lookup
        // returned. The record for 'A' at index 65 has a vert width of 65.
        info.vert = Rectf(1.0f, 2.0f, static_cast<float>(index), -4.0f);
        return info;
    }

    std::vector<InstanceID> m_Made;
};

TEST_F(FontTest, NewAndResetFontsHaveTheirDefaults)
{
    Font* font = MakeFont();
    EXPECT_EQ(font->GetKerning(), 1.0f);
    EXPECT_EQ(font->GetLineSpacingValue(), 0.1f);
    EXPECT_EQ(font->GetCharacterSpacing(), 1);
    EXPECT_EQ(font->GetCharacterPadding(), 0);
    EXPECT_EQ(font->GetAsciiStartOffset(), 0);
    EXPECT_EQ(font->GetFontSize(), 0);
    EXPECT_EQ(font->GetConvertCase(), 0);
    EXPECT_EQ(font->GetPixelScale(), 0.1f);
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 256u);
    EXPECT_EQ(font->GetTileSize(), 1u);
    EXPECT_FALSE(font->IsDynamic());
    EXPECT_EQ(font->GetDefaultMaterial(), nullptr);
    EXPECT_EQ(font->GetTexture(), nullptr);
    // Each of these differs from its default, so the checks after Reset fail if Reset leaves one
    // of them alone.
    font->SetKerning(3.0f);
    font->SetConvertCase(2);
    font->SetAsciiStartOffset(9);
    font->SetLineSpacing(7.0f);
    font->Reset();
    EXPECT_EQ(font->GetKerning(), 1.0f);
    EXPECT_EQ(font->GetConvertCase(), 0);
    EXPECT_EQ(font->GetAsciiStartOffset(), 0);
    EXPECT_EQ(font->GetLineSpacingValue(), 0.1f);
}

// Covers the step from a character to its table index, which the later lookups in a bitmap font go
// through.
TEST_F(FontTest, CharactersMapToTheirIndexThroughOffsetAndCase)
{
    struct Case
    {
        int convertCase;
        int startOffset;
        uint16_t character;
        uint32_t index;
    };
    // Without case conversion the index is the character minus the start offset: 'A' is 65, less
    // 32 gives 33. A space with offset 40 gives -8, which wraps to 0xFFFFFFF8. With conversion
    // only the low byte counts, so 0x0141 becomes 0x41, 'A', and is then lowered to 'a'.
    const Case cases[] = {
        {0, 32, 'A', 33},      {0, 0, 0x0141, 0x0141}, {2, 0, 'Q', 'q'},   {2, 0, 0x0141, 'a'},
        {1, 0, 'q', 'Q'},      {1, 0, '1', '1'},       {-2, 0, 'Q', 'Q'},  {0, 40, ' ', 0xFFFFFFF8u},
        {1, 0, 0x00E9, 0xFFFFFFE9u}, // the low byte as a signed byte, unchanged by case
    };
    Font* font = MakeFont();
    for (const Case& c : cases)
    {
        // One font serves all the cases, so both settings are written each time and neither
        // carries over from the case before.
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.startOffset);
        EXPECT_EQ(font->CharToIndex(c.character), c.index) << c.convertCase << " " << c.character;
    }
}

TEST_F(FontTest, LookupsUseTheAsciiCacheAndTheSortedCache)
{
    Font* font = MakeFont();
    // The start offset is subtracted before a lookup, so records are stored under the reduced
    // index. That is why the wide record below is made with 0x4E2D - 32.
    font->SetAsciiStartOffset(32);
    font->SetKerning(2.0f);
    // 'A' is index 33; 0x4E2D is above 255 and goes to the sorted cache.
    font->SetCharacterInfos({Character(33, 10.0f), Character(0x4E2D - 32, 14.0f)});
    // The width returned is the stored width times the kerning, here 10 times 2. The wide
    // character's 14 becomes 28 the same way.
    EXPECT_EQ(font->GetCharacterWidth('A'), 20.0f);
    EXPECT_EQ(font->GetCharacterWidth(0x4E2D), 28.0f);
    EXPECT_TRUE(font->HasCharacterInTexture('A'));
    EXPECT_TRUE(font->HasCharacterInTexture(0x4E2D));
    EXPECT_TRUE(font->HasCharacter('A'));
    // An empty ASCII entry: width 0 and absent; an unknown wide character too.
    EXPECT_EQ(font->GetCharacterWidth('B'), 0.0f);
    EXPECT_FALSE(font->HasCharacterInTexture('B'));
    EXPECT_FALSE(font->HasCharacterInTexture(0x4E2E));
    Rectf vert, uv;
    // Starts as true so that the later check proves the call writes the flag even for a glyph that
    // isn't turned.
    bool flipped = true;
    font->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(1.0f, 2.0f, 33.0f, -4.0f));
    EXPECT_EQ(uv, Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FALSE(flipped);
    // Set to true again, because a miss must also write its outputs: both rectangles become zero
    // and the flag false, with nothing left from the previous lookup.
    flipped = true;
    font->GetCharacterRenderInfo(0x4E2E, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(uv, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(flipped);
}

// A bitmap font holds one size and style, so a request for another falls back to the record it has
// and reports the mismatch.
TEST_F(FontTest, SizeAndStyleOverridesOnABitmapFontAreLoggedAndIgnored)
{
    Font* font = MakeFont();
    font->SetFontSize(20);
    font->SetCharacterInfos({Character('A', 9.0f)});
    const char* const text = "Font size and style overrides are only supported for dynamic fonts.";
    {
        LogCapture log;
        // Size 20 is the font's own size, so asking for it explicitly counts as no override and
        // nothing is logged.
        EXPECT_EQ(font->GetCharacterWidth('A', 20, 0), 9.0f);
        EXPECT_EQ(log.CountMessages(text), 0u);
    }
    {
        LogCapture log;
        EXPECT_EQ(font->GetCharacterWidth('A', 21, 0), 9.0f);
        EXPECT_EQ(log.CountMessages(text), 1u);
        // The style is checked as well as the size: style 1 at the default size is the second
        // override and logs the second message.
        EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 1));
        Rectf vert, uv;
        bool flipped;
        // The third override in this scope, hence the count of 3 below. Each call logs again; the
        // message isn't limited to once per font.
        font->GetCharacterRenderInfo('A', 8, 0, vert, uv, flipped);
        // The width 65 is the index of 'A', which shows that the ordinary record was returned
        // despite the request for size 8.
        EXPECT_EQ(vert.width, 65.0f);
        EXPECT_EQ(log.CountMessages(text), 3u);
        EXPECT_NE(log.Console().find("Runtime/Filters/Misc/Font"), std::string::npos);
    }
    // A dynamic font keeps overrides as keys of their own.
    font->SetConvertCase(Font::kDynamicFont);
    // A new capture starts here so that the three messages counted above don't mix with the
    // dynamic font's lookups.
    LogCapture log;
    // Size 21 is now part of the key. No record has it, so the width is 0 instead of falling back
    // to the plain 'A'.
    EXPECT_EQ(font->GetCharacterWidth('A', 21, 0), 0.0f);
    EXPECT_EQ(log.CountMessages(text), 0u);
    // For a dynamic font HasCharacter asks whether the character could be drawn, not whether it is
    // in the texture yet. No record exists for size 21 and style 1, yet the answer is true, while
    // the control character 31 is refused.
    EXPECT_TRUE(font->HasCharacter('A', 21, 1));
    EXPECT_FALSE(font->HasCharacter(31));
}

TEST_F(FontTest, SortedCacheKeepsTheFirstRecordOfAKeyAndStoredTablesAreReindexed)
{
    Font* font = MakeFont();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    // Same key (index 300, size 0, style 0) twice: the first stays. A record at the font's own size counts
    // as size 0.
    font->AddCharacterInfo(Rectf(), Rectf(), 5.0f, 300, false, 0, 0);
    // Size 16 equals the font size and is turned into 0, so this record has the same key as the
    // one before it. The lookup below therefore still gives 5 and not 6.
    font->AddCharacterInfo(Rectf(), Rectf(), 6.0f, 300, false, 16, 0);
    EXPECT_EQ(font->GetCharacterWidth(300), 5.0f);
    // Index, then size, then style order the sorted cache.
    font->AddCharacterInfo(Rectf(), Rectf(), 7.0f, 'a', true, 24, 2);
    font->AddCharacterInfo(Rectf(), Rectf(), 8.0f, 'a', false, 24, 1);
    font->AddCharacterInfo(Rectf(), Rectf(), 9.0f, 'a', false, 12, 0);
    // The three records of 'a' differ in size or style only, so each lookup must match the whole
    // key to get its own width.
    EXPECT_EQ(font->GetCharacterWidth('a', 24, 2), 7.0f);
    EXPECT_EQ(font->GetCharacterWidth('a', 24, 1), 8.0f);
    EXPECT_EQ(font->GetCharacterWidth('a', 12, 0), 9.0f);
    // Size 12 exists in style 0 only. A missing style gives width 0 and doesn't borrow the record
    // of another style.
    EXPECT_EQ(font->GetCharacterWidth('a', 12, 1), 0.0f);
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo('a', 24, 2, vert, uv, flipped);
    EXPECT_TRUE(flipped);

    // Records with index -1 take their position in the table.
    Font* bitmap = MakeFont();
    // 0xFFFFFFFF is -1 as an unsigned number. The first two records become 0 and 1 from their
    // positions, while the third keeps its own index 67 although it sits at position 2.
    bitmap->SetCharacterInfos({Character(0xFFFFFFFFu, 1.0f), Character(0xFFFFFFFFu, 2.0f), Character('C', 3.0f)});
    EXPECT_EQ(bitmap->GetCharacterInfos()[1].index, 1u);
    EXPECT_EQ(bitmap->GetCharacterWidth(0), 1.0f);
    EXPECT_EQ(bitmap->GetCharacterWidth(1), 2.0f);
    EXPECT_EQ(bitmap->GetCharacterWidth('C'), 3.0f);
}

// Compares the font's caches with two maps built by the plain duplicate rules, over enough records
// that a wrong sort or search would show.
TEST_F(FontTest, LargeTablesCacheTheFirstRecordOfEachKey)
{
    // Many records in a scrambled order, most keys several times: the sorted cache answers the first
    // record of a key in table order, the ASCII cache the last.
    Font* font = MakeFont();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    // Size 0 is among them and 16, the font's own size, isn't, so no two sizes here fall together
    // when the table is indexed.
    const int sizes[] = {0, 12, 24};
    std::vector<CharacterInfo> table;
    // Keyed like the sorted cache, by index, size and style, so one entry stands for one expected
    // answer.
    std::map<std::tuple<uint32_t, int, unsigned>, float> firstWidths;
    std::map<uint32_t, float> asciiWidths;
    uint32_t seed = 12345u;
    for (int n = 1; n <= 30000; ++n)
    {
        // A linear congruential step with a fixed seed, so each run builds the same table.
        // Unsigned overflow wraps by definition, which the step relies on.
        seed = seed * 1664525u + 1013904223u;
        // Keeps indices below 2000, so they fit a 16-bit character and allow at most 2000 x 3 x 4
        // = 24000 keys for the 30000 records. Repeats are therefore certain.
        const uint32_t index = (seed >> 8) % 2000u;
        const int size = sizes[(seed >> 4) % 3u];
        const unsigned style = (seed >> 20) % 4u;
        // The width is the record's running number, which identifies it. Numbers up to 30000 are
        // exact in a float, so they can be compared for equality.
        table.push_back(Character(index, static_cast<float>(n), size, style));
        // Only indices below 256 at the default size and style belong to the ASCII cache.
        // Assignment keeps the last width there, while emplace leaves an existing entry alone and
        // so keeps the first.
        if (index < 256u && size == 0 && style == 0)
            asciiWidths[index] = static_cast<float>(n);
        else
            firstWidths.emplace(std::make_tuple(index, size, style), static_cast<float>(n));
    }
    font->SetCharacterInfos(table);
    // Guards the test itself: with few distinct keys the loop below would prove little.
    ASSERT_GT(firstWidths.size(), 10000u);
    // Mismatches are counted and checked once, so a broken cache gives one failure instead of
    // thousands.
    size_t wrong = 0;
    for (const auto& entry : firstWidths)
    {
        const uint16_t character = static_cast<uint16_t>(std::get<0>(entry.first));
        if (font->GetCharacterWidth(character, std::get<1>(entry.first), std::get<2>(entry.first)) != entry.second)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    for (const auto& entry : asciiWidths)
        EXPECT_EQ(font->GetCharacterWidth(static_cast<uint16_t>(entry.first)), entry.second) << entry.first;
    // Keys no record has stay absent.
    EXPECT_EQ(font->GetCharacterWidth(2000, 12, 0), 0.0f);
    // Index 500 is within the range, but no record has size 13, so this lookup misses on the size
    // part of the key.
    EXPECT_EQ(font->GetCharacterWidth(500, 13, 0), 0.0f);
}

TEST_F(FontTest, LineSpacingScalesWithTheRequestedSize)
{
    Font* font = MakeFont();
    font->SetLineSpacing(18.0f);
    // The result is the stored spacing times the requested size over the font size: 18 x 32 / 16 =
    // 36 and 18 x 8 / 16 = 9. A request of 0 means the font's own size and isn't scaled. A font
    // size of 0 can't be divided by, so the stored value comes back unchanged.
    const struct
    {
        int fontSize, size;
        float expected;
    } cases[] = {{16, 0, 18.0f}, {16, 32, 36.0f}, {16, 8, 9.0f}, {0, 32, 18.0f}};
    for (const auto& c : cases)
    {
        font->SetFontSize(c.fontSize);
        EXPECT_EQ(font->GetLineSpacing(c.size), c.expected) << c.fontSize << " " << c.size;
    }
}

// Adds the value's bytes as they lie in memory, so the expected stream has the host's byte order
// and no padding between values.
template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// Checks the written bytes as well as the values read back, since a writer and reader that both
// changed the field order would still agree with each other.
TEST_F(FontTest, StoredFormRoundTripsInFieldOrder)
{
    Font* source = MakeFont();
    source->SetName("Pixel");
    source->SetAsciiStartOffset(32);
    source->SetKerning(1.5f);
    source->SetLineSpacing(12.0f);
    source->SetFontSize(13);
    source->SetAscent(11.0f);
    source->SetDefaultStyle(2);
    source->SetFontRenderingMode(1);
    source->SetPixelScale(0.25f);
    // Two records, so that the distance between them can be checked as well as the layout of the
    // first.
    source->SetCharacterInfos({Character(33, 6.0f), Character(34, 7.0f)});
    KerningPair pair;
    pair.first.first = 'A';
    pair.first.second = 'V';
    pair.second = -1.5f;
    source->GetKerningValues().push_back(pair);
    source->SetFontNamesNoRebuild({"Demo", "Demo Bold"});
    source->SetFontData({'a', 'b', 'c'});
    Font* fallback = MakeFont();
    source->GetFallbackFonts().push_back(PPtr<Font>(fallback));

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    // After the name ("Pixel" padded to 8): the plain fields, the material, the two 44-byte characters.
    std::vector<uint8_t> expected;
    // A string is stored as its length and its characters, padded to a multiple of 4. The length
    // is 5, without the three padding bytes.
    Append<int32_t>(expected, 5);
    // The explicit length 8 keeps the zero bytes; without it the string would end at the first
    // one.
    for (char c : std::string("Pixel\0\0\0", 8))
        expected.push_back(static_cast<uint8_t>(c));
    Append<int32_t>(expected, 32);
    Append(expected, 1.5f);
    Append(expected, 12.0f);
    // Character spacing, padding and convert case follow the line spacing. They were not set
    // above, so their defaults 1, 0 and 0 are expected.
    Append<int32_t>(expected, 1);
    Append<int32_t>(expected, 0);
    Append<int32_t>(expected, 0);
    Append<int32_t>(expected, 0); // no material
    Append<int32_t>(expected, 0);
    // The count of the character table, the last value compared literally. The expected prefix is
    // 4 + 8 + 24 + 8 + 4 = 48 bytes long.
    Append<int32_t>(expected, 2);
    // Stops here if the stream is too short, because the comparisons and copies below read up to
    // byte 136 without further checks.
    ASSERT_GE(data.size(), expected.size() + 2 * 44);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(expected.size())), expected);
    const uint8_t* first = data.data() + expected.size();
    uint32_t index;
    float width;
    std::memcpy(&index, first, 4);
    // The width follows the index (4 bytes) and the two rectangles (16 each), so it sits at 36.
    // With its own 4 bytes and the padded flag a record takes 44.
    std::memcpy(&width, first + 36, 4);
    EXPECT_EQ(index, 33u);
    EXPECT_EQ(width, 6.0f);
    std::memcpy(&index, first + 44, 4);
    EXPECT_EQ(index, 34u);
    // The size is stored as a float, the last field is the rendering mode.
    const size_t end = data.size();
    int32_t mode;
    std::memcpy(&mode, data.data() + end - 4, 4);
    EXPECT_EQ(mode, 1);

    Font* copy = MakeFont();
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    // The lookup caches aren't part of the stored form, so they are set up again from the table
    // just read before a width is asked for.
    copy->ResetCaches();
    EXPECT_STREQ(copy->GetName(), "Pixel");
    EXPECT_EQ(copy->GetAsciiStartOffset(), 32);
    EXPECT_EQ(copy->GetKerning(), 1.5f);
    EXPECT_EQ(copy->GetLineSpacingValue(), 12.0f);
    EXPECT_EQ(copy->GetFontSize(), 13);
    EXPECT_EQ(copy->GetAscent(), 11.0f);
    EXPECT_EQ(copy->GetDefaultStyle(), 2u);
    EXPECT_EQ(copy->GetFontRenderingMode(), 1);
    EXPECT_EQ(copy->GetPixelScale(), 0.25f);
    ASSERT_EQ(copy->GetCharacterInfos().size(), 2u);
    // The stored width 6 times the kerning 1.5. It also shows that the start offset came back,
    // since 'A' must map to index 33.
    EXPECT_EQ(copy->GetCharacterWidth('A'), 9.0f);
    EXPECT_EQ(copy->GetCharacterInfos()[1].vert, Rectf(1.0f, 2.0f, 34.0f, -4.0f));
    ASSERT_EQ(copy->GetKerningValues().size(), 1u);
    EXPECT_EQ(copy->GetKerningValues()[0].first.first, 'A');
    EXPECT_EQ(copy->GetKerningValues()[0].first.second, 'V');
    EXPECT_EQ(copy->GetKerningValues()[0].second, -1.5f);
    EXPECT_EQ(copy->GetFontNames(), (std::vector<std::string>{"Demo", "Demo Bold"}));
    EXPECT_EQ(copy->GetFontData(), (std::vector<char>{'a', 'b', 'c'}));
    ASSERT_EQ(copy->GetFallbackFonts().size(), 1u);
    // The fallback is stored as a reference, so the copy points at the same font object instead of
    // a duplicate.
    EXPECT_EQ(copy->GetFallbackFonts()[0].Get(), fallback);

    // The stored size is truncated; a float no int holds reads as 0. The float 13 is found after the data.
    const float thirteen = 13.0f;
    // Doubles as the "not found" mark. Offset 0 holds the length of the name, so a real match
    // can't be there.
    size_t sizeAt = 0;
    // The search moves in steps of 4, because the fields of this stream start at multiples of 4.
    // It stops at the first match.
    for (size_t i = 0; i + 4 <= data.size() && sizeAt == 0; i += 4)
        if (std::memcmp(data.data() + i, &thirteen, 4) == 0)
            sizeAt = i;
    ASSERT_NE(sizeAt, 0u);
    // Truncation goes toward zero, so 12.9 becomes 12 and -3.5 becomes -3. Converting NaN or 1e20
    // straight to int is undefined in C++, so these have to be caught before the cast.
    const struct
    {
        float stored;
        int read;
    } sizes[] = {{12.9f, 12}, {-3.5f, -3}, {std::nanf(""), 0}, {1e20f, 0}, {-1e20f, 0}};
    for (const auto& c : sizes)
    {
        // Overwrites the size in place, leaving the stream's length and the other fields alone,
        // and reads into the same copy each time.
        std::memcpy(data.data() + sizeAt, &c.stored, 4);
        ASSERT_TRUE(ReadObjectFromVector(*copy, data));
        EXPECT_EQ(copy->GetFontSize(), c.read) << c.stored;
    }
}

// A dynamic font draws its glyphs again when needed, so its table is left out of the stored form
// and ignored if one is found there.
TEST_F(FontTest, DynamicFontsStoreNoCharacterTable)
{
    Font* source = MakeFont();
    // The table is filled and written while the font is still a bitmap font. The same font then
    // becomes dynamic, so the two streams differ only through that switch.
    source->SetCharacterInfos({Character(33, 6.0f)});
    dynamic_array<uint8_t> bitmapData;
    ASSERT_TRUE(WriteObjectToVector(*source, bitmapData));

    source->SetConvertCase(Font::kDynamicFont);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    // Name (empty: 4 bytes), six plain fields, the material (8), then the count 0.
    int32_t count = -1;
    // The count comes after 4 + 24 + 8 = 36 bytes. It starts as -1 above so that the 0 must have
    // come from the stream.
    std::memcpy(&count, data.data() + 4 + 24 + 8, 4);
    EXPECT_EQ(count, 0);
    // The missing record accounts for the whole difference, which shows that nothing else is
    // dropped along with the table.
    EXPECT_EQ(data.size() + 44, bitmapData.size());

    // A dynamic font's stored table is read past and dropped: patch the bitmap font's bytes to dynamic.
    const int32_t dynamic = Font::kDynamicFont;
    // The convert case is the sixth of the 4-byte plain fields, so it starts 20 bytes after the
    // empty name.
    std::memcpy(bitmapData.data() + 4 + 20, &dynamic, 4);
    Font* copy = MakeFont();
    // The read must succeed, so the 44 bytes of the table have to be consumed even though they
    // aren't kept. Otherwise the fields after it would be read from the wrong place.
    ASSERT_TRUE(ReadObjectFromVector(*copy, bitmapData));
    EXPECT_TRUE(copy->IsDynamic());
    EXPECT_TRUE(copy->GetCharacterInfos().empty());
}

// The tree describes the stored layout, so names, types and order here have to match what the byte
// tests above see.
TEST_F(FontTest, TypeTreeDescribesVersionFour)
{
    Font* font = MakeFont();
    TypeTree tree;
    GenerateTypeTree(*font, tree);
    EXPECT_EQ(tree.m_Type, "Font");
    EXPECT_EQ(tree.m_Version, 4);
    // Listed in stored order. The positions matter further down: entry 8 is the character table
    // and entry 10 the kerning values.
    const struct
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    } fields[] = {
        {"m_Name", "string", 1},
        {"m_AsciiStartOffset", "int", 0},
        {"m_Kerning", "float", 0},
        {"m_LineSpacing", "float", 0},
        {"m_CharacterSpacing", "int", 0},
        {"m_CharacterPadding", "int", 0},
        {"m_ConvertCase", "int", 0},
        {"m_DefaultMaterial", "PPtr<Material>", 0},
        {"m_CharacterRects", "vector", 0},
        {"m_Texture", "PPtr<Texture>", 1},
        {"m_KerningValues", "map", 1},
        {"m_PixelScale", "float", 1},
        {"m_FontData", "vector", 1},
        {"m_FontSize", "float", 1},
        {"m_Ascent", "float", 1},
        {"m_DefaultStyle", "unsigned int", 1},
        {"m_FontNames", "vector", 1},
        {"m_FallbackFonts", "vector", 1},
        {"m_FontRenderingMode", "int", 0},
    };
    const size_t count = sizeof(fields) / sizeof(fields[0]);
    // Pointers into the tree, so that children can be reached by number. They stay valid because
    // the tree isn't changed afterwards.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    ASSERT_EQ(children.size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(children[i]->m_Name, fields[i].name) << i;
        EXPECT_EQ(children[i]->m_Type, fields[i].type) << fields[i].name;
        // Only the lowest bit of the flags is compared, so other bits may differ without failing
        // the test.
        EXPECT_EQ(children[i]->m_MetaFlag & 1u, fields[i].metaFlags) << fields[i].name;
    }
    // The character record: index, two version-2 rectangles, width, flipped.
    const TypeTree& array = children[8]->m_Children.front();
    const TypeTree& info = array.m_Children.back();
    EXPECT_EQ(info.m_Type, "CharacterInfo");
    EXPECT_EQ(info.m_Version, 2);
    std::vector<std::string> infoFields;
    for (const TypeTree& child : info.m_Children)
        infoFields.push_back(child.m_Name + ":" + child.m_Type);
    EXPECT_EQ(infoFields, (std::vector<std::string>{"index:unsigned int", "uv:Rectf", "vert:Rectf", "width:float",
                                                    "flipped:bool"}));
    // The second child, after the index.
    const TypeTree& uv = *std::next(info.m_Children.begin());
    EXPECT_EQ(uv.m_Version, 2);
    EXPECT_EQ(uv.m_Children.size(), 4u);
    // A kerning element: a pair of two UInt16 and a float.
    const TypeTree& kerning = children[10]->m_Children.front().m_Children.back();
    EXPECT_EQ(kerning.m_Type, "pair");
    ASSERT_EQ(kerning.m_Children.size(), 2u);
    EXPECT_EQ(kerning.m_Children.front().m_Type, "pair");
    EXPECT_EQ(kerning.m_Children.front().m_Children.front().m_Type, "UInt16");
    EXPECT_EQ(kerning.m_Children.back().m_Type, "float");
}

TEST_F(FontTest, DamagedStoredFormsAreRefused)
{
    Font* source = MakeFont();
    source->SetCharacterInfos({Character(33, 6.0f)});
    source->SetFontNamesNoRebuild({"Demo"});
    source->SetFontData(std::vector<char>(64, 'x'));
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    // Every cut ends in a refusal, never in a crash or a read past the bytes.
    for (size_t cut = 1; cut < data.size(); cut += 7)
    {
        dynamic_array<uint8_t> shorter;
        shorter.assign(data.begin(), data.end() - static_cast<long>(cut));
        // A new font for each cut, so that values left by an earlier partial read can't influence
        // the next one.
        Font* copy = MakeFont();
        LogCapture log;
        EXPECT_FALSE(ReadObjectFromVector(*copy, shorter)) << cut;
    }
    // A huge character count is refused rather than allocated.
    dynamic_array<uint8_t> huge;
    huge.assign(data.begin(), data.end());
    const int32_t count = 0x7FFFFFFF;
    // Replaces the character count at byte 36. At 44 bytes a record it would need far more data
    // than the stream has, so the reader has to compare the count with what remains before it
    // allocates.
    std::memcpy(huge.data() + 4 + 24 + 8, &count, 4);
    Font* copy = MakeFont();
    LogCapture log;
    EXPECT_FALSE(ReadObjectFromVector(*copy, huge));
    // The refused table leaves nothing behind, not even records that could have been read before
    // the data ran out.
    EXPECT_TRUE(copy->GetCharacterInfos().empty());
}

TEST_F(FontTest, DamagedEmbeddedFaceIsLoggedAndRendersNothing)
{
    std::vector<char> damaged = ReadFace(kSansPath);
    // The first 200 bytes keep the start of the file but lose nearly all of its tables, so opening
    // the face fails.
    damaged.resize(200);
    LogCapture log;
    Font* font = MakeDynamicFont(damaged, 16, {"No Such Family"});
    EXPECT_EQ(log.CountMessages("Failed to load font from memory"), 1u);
    // A failed face isn't entered at all, so lookups don't meet a null face.
    EXPECT_TRUE(font->GetFaceMap().empty());
    // The outputs start at 7 to make any write to them visible in the checks below.
    unsigned width = 7, rows = 7;
    int pitch = 7;
    Rectf vert;
    float advance = 7.0f;
    EXPECT_EQ(font->RenderGlyph('A', 0, 0, width, rows, pitch, vert, advance), nullptr);
    // Nothing was found: the outputs stay as they were.
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(advance, 7.0f);

    // A dynamic font without names gets "Arial" after the error.
    LogCapture unnamed;
    Font* empty = MakeDynamicFont({}, 16, {});
    EXPECT_EQ(unnamed.CountMessages("Font does not contain font names!"), 1u);
    EXPECT_EQ(empty->GetFontNames(), (std::vector<std::string>{"Arial"}));
}

TEST_F(FontTest, EmbeddedFacesAreEnteredUnderTheirFamilyAndStyle)
{
    Font* plain = MakeDynamicFont(ReadFace(kSansPath));
    // The embedded face's family is put in front of the given names, so it is tried before
    // "Arial".
    EXPECT_EQ(plain->GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    ASSERT_EQ(plain->GetFaceMap().size(), 1u);
    EXPECT_EQ(plain->GetFaceMap().begin()->first, FontRef("DejaVu Sans", 0));

    // A bold face is entered as bold and, through a second face, as plain.
    Font* bold = MakeDynamicFont(ReadFace(kSansBoldPath), 16, {"DejaVu Sans"});
    // The name is already listed, so it isn't added a second time.
    EXPECT_EQ(bold->GetFontNames(), (std::vector<std::string>{"DejaVu Sans"}));
    ASSERT_EQ(bold->GetFaceMap().size(), 2u);
    // Indexing a map creates an empty entry for a missing key, so the size is checked before these
    // two lookups.
    FT_FaceRec_* boldFace = bold->GetFaceMap()[FontRef("DejaVu Sans", 1)];
    FT_FaceRec_* plainFace = bold->GetFaceMap()[FontRef("DejaVu Sans", 0)];
    ASSERT_NE(boldFace, nullptr);
    ASSERT_NE(plainFace, nullptr);
    // The two entries must be separate faces, since the plain one stands for a request that is
    // drawn differently from the bold.
    EXPECT_NE(boldFace, plainFace);
}

TEST_F(FontTest, GlyphsRenderWithTheSizesFreeTypeReports)
{
    const std::vector<char> data = ReadFace(kSansPath);
    Font* font = MakeDynamicFont(data);
    // A nonzero ascent makes it visible in the result: it is subtracted from the glyph's top, so a
    // top of 12 would be returned as 9.
    font->SetAscent(3.0f);
    const struct
    {
        uint16_t character;
        int size;
    } cases[] = {{'A', 0}, {'g', 16}, {'W', 32}, {0x00E9, 24}, {'1', 9}};
    for (const auto& c : cases)
    {
        // Size 0 means the font's own size, 16 here, which FreeType has to be told explicitly.
        const ReferenceGlyph reference = RenderWithFreeType(data, c.character, c.size == 0 ? 16 : c.size);
        unsigned width = 0, rows = 0;
        int pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        const uint8_t* pixels = font->RenderGlyph(c.character, c.size, 0, width, rows, pitch, vert, advance);
        ASSERT_NE(pixels, nullptr) << c.character;
        EXPECT_EQ(width, reference.width) << c.character;
        EXPECT_EQ(rows, reference.rows) << c.character;
        // The pitch is the distance between rows in bytes and may exceed the width, so pixels are
        // addressed as y times pitch plus x.
        EXPECT_GE(pitch, static_cast<int>(width)) << c.character;
        // The rectangle starts at the glyph's top edge and its height is negative, so it extends
        // downward from there.
        EXPECT_EQ(vert, Rectf(static_cast<float>(reference.left), static_cast<float>(reference.top) - 3.0f,
                              static_cast<float>(reference.width), -static_cast<float>(reference.rows)))
            << c.character;
        // The advance is rounded to whole pixels, halves upward. An advance of 700 units is 10.94
        // pixels and becomes 11.
        EXPECT_EQ(advance, std::floor(reference.advance / 64.0 + 0.5)) << c.character;
        bool inked = false;
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = 0; x < width; ++x)
                inked = inked || pixels[y * static_cast<unsigned>(pitch) + x] != 0;
        EXPECT_TRUE(inked) << c.character;
    }

    // The space has an advance but no pixels; a character no face has gives nothing.
    unsigned width = 9, rows = 9;
    int pitch = 9;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_EQ(font->RenderGlyph(' ', 16, 0, width, rows, pitch, vert, advance), nullptr);
    // Either side may be 0 for an empty bitmap, so the product is checked instead of each one.
    EXPECT_EQ(width * rows, 0u);
    EXPECT_GT(advance, 0.0f);
    advance = -1.0f;
    // Unlike the space, a character without a face leaves the advance alone, which is how a caller
    // can tell the two null results apart.
    EXPECT_EQ(font->RenderGlyph(0xE000, 16, 0, width, rows, pitch, vert, advance), nullptr);
    EXPECT_EQ(advance, -1.0f);
}

TEST_F(FontTest, MissingStylesAreSynthesizedAndMonochromeIsFullCoverage)
{
    Font* font = MakeDynamicFont(ReadFace(kSansPath));
    unsigned plainWidth = 0, boldWidth = 0, italicWidth = 0, rows = 0;
    int pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_NE(font->RenderGlyph('H', 32, 0, plainWidth, rows, pitch, vert, advance), nullptr);
    // Kept aside because the calls below write their own advance into the same variable.
    const float plainAdvance = advance;
    // The plain face asked for bold is drawn 1.25 times as wide, for italic sheared.
    ASSERT_NE(font->RenderGlyph('H', 32, 1, boldWidth, rows, pitch, vert, advance), nullptr);
    // Asks for more than 9/8 of the plain width, well below the factor 1.25, so rounding to pixels
    // can't fail it. A plain width of 24 needs more than 27, where the factor gives 30.
    EXPECT_GT(boldWidth, plainWidth + plainWidth / 8);
    EXPECT_GT(advance, plainAdvance);
    ASSERT_NE(font->RenderGlyph('H', 32, 2, italicWidth, rows, pitch, vert, advance), nullptr);
    // Shearing moves the top of the letter sideways, so its bounding box gets wider though the
    // strokes don't.
    EXPECT_GT(italicWidth, plainWidth);

    // A real bold face asked for bold is not widened again.
    Font* bold = MakeDynamicFont(ReadFace(kSansBoldPath), 16, {"DejaVu Sans"});
    unsigned faceBold = 0, faceBoldSynthetic = 0;
    ASSERT_NE(bold->RenderGlyph('H', 32, 1, faceBold, rows, pitch, vert, advance), nullptr);
    const ReferenceGlyph reference = RenderWithFreeType(ReadFace(kSansBoldPath), 'H', 32);
    // Equality with FreeType's width of the unmodified bold face rules out a second widening.
    EXPECT_EQ(faceBold, reference.width);
    (void)faceBoldSynthetic;

    font->SetFontRenderingMode(2);
    unsigned width = 0;
    const uint8_t* pixels = font->RenderGlyph('O', 24, 0, width, rows, pitch, vert, advance);
    ASSERT_NE(pixels, nullptr);
    bool sawFull = false;
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const uint8_t v = pixels[y * static_cast<unsigned>(pitch) + x];
            // Monochrome glyphs have no partial coverage, but they still come as one byte per
            // pixel, so "on" has to be 255 and not 1.
            EXPECT_TRUE(v == 0 || v == 255) << static_cast<int>(v);
            sawFull = sawFull || v == 255;
        }
    EXPECT_TRUE(sawFull);
}

TEST_F(FontTest, RenderingModesGiveTheirLoadFlags)
{
    // Mode 3 shares the flags of mode 0 without a message. Values outside 0 to 3 also get those
    // flags but are logged.
    const struct
    {
        int mode;
        int flags;
        bool logs;
    } cases[] = {{0, 2, false}, {1, 0, false}, {2, 0x20000, false}, {3, 2, false}, {4, 2, true}, {-1, 2, true}};
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(LoadFlagsForRenderingMode(c.mode), c.flags) << c.mode;
        EXPECT_EQ(log.CountMessages("Unknown font rendering mode."), c.logs ? 1u : 0u) << c.mode;
    }
}

TEST_F(FontTest, NamesAskForStylesAndFallbackFontsLendTheirFaces)
{
    // Style words are taken off the end of the name and added to the style as bits, bold 1 and
    // italic 2, so both together give 3 in either order. "Bold Bold" loses only one word, which
    // keeps a family named "Bold" usable. A style passed in stays, as with "Georgia".
    const struct
    {
        const char* name;
        unsigned style;
        const char* family;
        unsigned expected;
    } cases[] = {{"Helvetica Bold", 0, "Helvetica", 1},
                 {"Helvetica Bold Italic", 0, "Helvetica", 3},
                 {"Helvetica Italic Bold", 0, "Helvetica", 3},
                 {"Georgia", 2, "Georgia", 2},
                 {"Bold Bold", 0, "Bold", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseFontName(c.name, c.style), FontRef(c.family, c.expected)) << c.name;

    const std::vector<std::string>& fallbacks = GetFallbackFontNames();
    ASSERT_EQ(fallbacks.size(), 11u);
    EXPECT_EQ(fallbacks.front(), "Arial");
    EXPECT_EQ(fallbacks[9], ".LastResort");
    EXPECT_EQ(fallbacks[10], "LastResort");

    // A font without faces of its own draws with its fallback font's embedded face, also for an italic
    // request that only the plain face answers.
    SystemFontFolders none({});
    // No system folders are set at this point, so the embedded face of this font is the only one
    // the borrower can find.
    Font* lender = MakeDynamicFont(ReadFace(kSansPath));
    Font* borrower = MakeDynamicFont({}, 16, {"DejaVu Sans Italic"});
    borrower->GetFallbackFonts().push_back(PPtr<Font>(lender));
    borrower->GetFallbackFonts().push_back(PPtr<Font>(static_cast<Font*>(nullptr)));
    // The borrower has no italic face and neither has the lender, so the search has to relax the
    // style before it settles on the lender's plain face.
    EXPECT_EQ(FindFaceWithGlyph(borrower->GetFaceMap(), FontRef("DejaVu Sans", 2), borrower->GetFallbackFonts(),
                                'a'),
              lender->GetFaceMap()[FontRef("DejaVu Sans", 0)]);
    unsigned width = 0, rows = 0;
    int pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(borrower->RenderGlyph('a', 0, 0, width, rows, pitch, vert, advance), nullptr);
    EXPECT_GT(width, 0u);
}

TEST_F(FontTest, SystemFontFilesEnterTheMapByFamilyAndStyle)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string folder = temp.Path();
    const std::vector<char> bold = ReadFace(kSansBoldPath);
    const std::vector<char> plain = ReadFace(kSansPath);
    ASSERT_TRUE(WriteBytesToFile(bold.data(), bold.size(), AppendPathName(folder, "SansBold.ttf")));
    // The same bytes as the next file, but with an upper case extension. The list below lacks it,
    // because the extension is compared with its case.
    ASSERT_TRUE(WriteBytesToFile(plain.data(), plain.size(), AppendPathName(folder, "notes.TTF")));
    // Has no dot, yet it is listed, since only the last letters of the name are compared.
    ASSERT_TRUE(WriteBytesToFile(plain.data(), plain.size(), AppendPathName(folder, "xttf")));
    // The name is enough to be listed; the contents are examined only when the faces are read. The
    // 10 leaves out the literal's closing zero.
    ASSERT_TRUE(WriteBytesToFile("not a font", 10, AppendPathName(folder, "broken.otf")));
    // The missing folder comes first to show that it adds nothing and doesn't stop the scan of the
    // next one.
    SystemFontFolders folders({AppendPathName(folder, "missing"), folder});
    std::vector<std::string> files;
    ListSystemFontFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{AppendPathName(folder, "SansBold.ttf"),
                                               AppendPathName(folder, "broken.otf"),
                                               AppendPathName(folder, "xttf")}));
    const std::pair<std::string, int>* boldEntry = FindSystemFont(FontRef("DejaVu Sans", 1));
    ASSERT_NE(boldEntry, nullptr);
    EXPECT_EQ(boldEntry->first, AppendPathName(folder, "SansBold.ttf"));
    EXPECT_EQ(boldEntry->second, 0);
    ASSERT_NE(FindSystemFont(FontRef("DejaVu Sans", 0)), nullptr);
    // The plain entry can only come from "xttf", because "notes.TTF", which holds the same face,
    // was never listed.
    EXPECT_EQ(FindSystemFont(FontRef("DejaVu Sans", 0))->first, AppendPathName(folder, "xttf"));

    // A font that names the family in bold opens the system file on first use.
    Font* font = MakeDynamicFont({}, 16, {"DejaVu Sans Bold"});
    unsigned width = 0, rows = 0;
    int pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(font->RenderGlyph('a', 0, 0, width, rows, pitch, vert, advance), nullptr);
    // The system face is now in the font's own map, put there by the RenderGlyph call just before.
    EXPECT_NE(font->GetFaceMap()[FontRef("DejaVu Sans", 1)], nullptr);
    // The real bold face's width shows that it was used as it is, without artificial widening.
    EXPECT_EQ(width, RenderWithFreeType(bold, 'a', 16).width);
}

TEST_F(FontTest, SystemFontFoldersAreScannedOnFirstLookup)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string folder = temp.Path();
    // Starting the font engine reads no folder: a face written after it is found by the first lookup.
    SystemFontFolders folders({folder});
    // Starting the engine comes between setting the folder and writing the file, so a scan made at
    // startup would miss the face.
    ASSERT_TRUE(InitializeFontEngine());
    const std::vector<char> bold = ReadFace(kSansBoldPath);
    ASSERT_TRUE(WriteBytesToFile(bold.data(), bold.size(), AppendPathName(folder, "SansBold.ttf")));
    const std::pair<std::string, int>* entry = FindSystemFont(FontRef("DejaVu Sans", 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, AppendPathName(folder, "SansBold.ttf"));

    // Later lookups keep the map of that scan; setting the folders again has them scanned again.
    const std::vector<char> plain = ReadFace(kSansPath);
    ASSERT_TRUE(WriteBytesToFile(plain.data(), plain.size(), AppendPathName(folder, "Sans.ttf")));
    // The new file is on disk, but the lookup answers from the earlier scan. The null also shows
    // that the bold entry isn't offered for a plain request.
    EXPECT_EQ(FindSystemFont(FontRef("DejaVu Sans", 0)), nullptr);
    SetSystemFontDirectories({folder});
    // The entry is fetched again after the folders were set, since the earlier pointer belongs to
    // the previous scan's result.
    entry = FindSystemFont(FontRef("DejaVu Sans", 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, AppendPathName(folder, "Sans.ttf"));
}

TEST_F(FontTest, RebuildingTheTextureSizesItAndRestartsPacking)
{
    Font* font = MakeDynamicFont(ReadFace(kSansPath));
    // Without a texture the rebuild fails quietly.
    EXPECT_FALSE(font->RebuildTexture());
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    font->SetTexture(texture);
    // Gives the table a record, so that the empty table after the rebuild means it was cleared.
    font->AddCharacterInfo(Rectf(), Rectf(), 5.0f, 'a', false, 0, 0);
    LogCapture log;
    ASSERT_TRUE(font->RebuildTexture());
    EXPECT_TRUE(font->GetCharacterInfos().empty());
    EXPECT_EQ(font->GetCharacterWidth('a'), 0.0f);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    // 16 pixels: tiles of 128, four in the 256 x 256 texture.
    EXPECT_EQ(font->GetTileSize(), 128u);
    // Packing starts over at the first tile, because the glyphs that were in the texture are gone
    // with their records.
    EXPECT_EQ(font->GetTileIndex(), 0u);

    // Names are for dynamic fonts only; an equal list changes nothing.
    font->SetFontNames(font->GetFontNames());
    font->SetFontNames({"Other"});
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"Other"}));
    Font* bitmap = MakeFont();
    // The names are refused as well as logged, so the list stays empty.
    bitmap->SetFontNames({"Other"});
    EXPECT_EQ(log.CountMessages("Font.names can only be set for dynamic fonts."), 1u);
    EXPECT_TRUE(bitmap->GetFontNames().empty());
}
} // namespace

namespace
{
// Counts across tests, so a test sets it to 0 before it registers the callback.
int gRebuiltCallbacks = 0;
void CountRebuilt(Font&)
{
    ++gRebuiltCallbacks;
}

// Widens one byte to one unit and leaves out the closing zero. This is right for ASCII text only,
// since other bytes are not decoded.
std::vector<uint16_t> Utf16(const char* text)
{
    return std::vector<uint16_t>(text, text + std::strlen(text));
}

// The device's largest texture while this lives.
class DeviceTextureLimit
{
public:
    // The old limit is saved by the initializer before the body overwrites it. Nested objects end
    // in reverse order, so each puts back the value it found.
    explicit DeviceTextureLimit(int size) : m_Saved(gGraphicsCaps.maxTextureSize)
    {
        gGraphicsCaps.maxTextureSize = size;
    }
    ~DeviceTextureLimit() { gGraphicsCaps.maxTextureSize = m_Saved; }

private:
    int m_Saved;
};

// Records every texture upload: whole textures and sub-rectangles, their sizes and whether they held only
// zeros.
class UploadRecordingDevice : public HeadlessGfxDevice
{
public:
    struct Upload
    {
        bool whole;
        int width, height;
        bool zeros;
        // Lets whole lists of uploads be compared at once, which checks their number and order
        // too.
        bool operator==(const Upload& o) const
        {
            return whole == o.whole && width == o.width && height == o.height && zeros == o.zeros;
        }
    };

    // Makes itself the current device, so it has to exist before the textures whose uploads a test
    // wants to see.
    UploadRecordingDevice() : HeadlessGfxDevice(4, 4) { SetGraphicsDevice(this); }
    ~UploadRecordingDevice() override { SetGraphicsDevice(nullptr); }

    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, int dataSize, int width, int height,
                         int, int, uint32_t, int, int, int) override
    {
        // The data is examined during the call and only the result is kept, so no pointer to the
        // caller's buffer outlives it.
        uploads.push_back(Upload{true, width, height, AllZero(data, dataSize)});
    }
    void UploadTextureSubData2D(TextureID, const uint8_t* data, int dataSize, int, int, int, int width, int height,
                                int, int) override
    {
        uploads.push_back(Upload{false, width, height, AllZero(data, dataSize)});
    }

    std::vector<Upload> uploads;

private:
    // A size of 0 counts as all zeros, since there is no byte to contradict it.
    static bool AllZero(const uint8_t* data, int size)
    {
        for (int i = 0; i < size; ++i)
            if (data[i] != 0)
                return false;
        return true;
    }
};

class DynamicTextureTest : public FontTest
{
protected:
    // A dynamic font on DejaVu Sans with its own texture, rebuilt once as loading does.
    Font* MakeTexturedFont(int size)
    {
        Font* font = MakeDynamicFont(ReadFace(kSansPath), size);
        // The texture is set before the rebuild, which returns false without one.
        font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
        EXPECT_TRUE(font->RebuildTexture());
        return font;
    }
};

TEST_F(DynamicTextureTest, ARebuildClearsTheTextureWithOneUpload)
{
    UploadRecordingDevice device;
    DeviceTextureLimit deviceLimit(1024);
    // Built without MakeTexturedFont, because that would rebuild once before the test can look at
    // the first upload.
    Font* font = MakeDynamicFont(ReadFace(kSansPath));
    font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
    typedef std::vector<UploadRecordingDevice::Upload> Uploads;
    // A texture made at a new size goes to the device once, all zeros.
    ASSERT_TRUE(font->RebuildTexture());
    EXPECT_EQ(device.uploads, (Uploads{{true, 256, 256, true}}));
    // At the same size only the clear is sent.
    device.uploads.clear();
    ASSERT_TRUE(font->RebuildTexture());
    EXPECT_EQ(device.uploads, (Uploads{{false, 256, 256, true}}));
    // Grown, it is sent once more at its new size, still cleared.
    device.uploads.clear();
    // Changes only the size the font asks for. The texture is resized and sent by the rebuild that
    // follows.
    font->GrowTexture(16);
    ASSERT_TRUE(font->RebuildTexture());
    EXPECT_EQ(device.uploads, (Uploads{{true, 256, 512, true}}));
    // A glyph is one sub-rectangle of its own.
    device.uploads.clear();
    const std::vector<uint16_t> text = Utf16("A");
    // The glyph goes into the existing texture, so the one upload is a part of it and holds ink.
    ASSERT_TRUE(font->RequestCharacters(text.data(), text.size(), 0, 0));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_FALSE(device.uploads[0].whole);
    EXPECT_FALSE(device.uploads[0].zeros);
}

TEST_F(DynamicTextureTest, CornersAreTriedNearestTheTileOriginFirst)
{
    Font* font = MakeTexturedFont(16);
    // 16 pixels: tiles of 128, four of them.
    ASSERT_EQ(font->GetTileSize(), 128u);
    int x = -1, y = -1;
    ASSERT_TRUE(font->PackRectangle(11, 13, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    typedef std::vector<std::pair<int, int>> Corners;
    // The packed rectangle offers the corners to its right and below it. (11, 0) comes first, as
    // 11 is nearer to the origin than 13.
    EXPECT_EQ(font->GetFreeCorners(), (Corners{{11, 0}, {0, 13}}));
    ASSERT_TRUE(font->PackRectangle(9, 7, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 0);
    // The second rectangle used up (11, 0) and added (20, 0) and (11, 7). Their distances from the
    // origin are 20 and about 13.04, so (0, 13) at 13 now leads.
    EXPECT_EQ(font->GetFreeCorners(), (Corners{{0, 13}, {11, 7}, {20, 0}}));

    // The far edge may touch the tile's limit but not pass it: 124 + 4 = 128 fits and 125 + 4 =
    // 129 doesn't. Touching a packed rectangle is allowed too, so (11, 7) fits in the angle
    // between the two, while (10, 12) lies inside the first, which reaches to 11 and 13.
    const struct
    {
        int x, y, width, height;
        bool fits;
    } cases[] = {{-1, 20, 4, 4, false},  {20, -1, 4, 4, false}, {124, 20, 4, 4, true},  {125, 20, 4, 4, false},
                 {20, 124, 4, 4, true},  {20, 125, 4, 4, false}, {10, 12, 2, 2, false}, {11, 7, 2, 2, true},
                 {0, 13, 128, 115, true}};
    for (const auto& c : cases)
        EXPECT_EQ(font->FitsInTile(c.x, c.y, c.width, c.height), c.fits) << c.x << " " << c.y;

    // A full tile moves packing on to the next; after the last tile nothing fits.
    for (unsigned tile = 1; tile < 4; ++tile)
    {
        // A square of 128 needs an empty tile. Tile 0 already holds two rectangles, so the first
        // one goes to tile 1 and fills it, and the next has to move on again.
        ASSERT_TRUE(font->PackRectangle(128, 128, x, y)) << tile;
        EXPECT_EQ(font->GetTileIndex(), tile);
        // The position is counted from the tile's own origin, so it starts at 0 again in each
        // tile.
        EXPECT_EQ(x, 0);
    }
    // The last tile, number 3, is full, and packing doesn't go back to the room left in tile 0.
    EXPECT_FALSE(font->PackRectangle(128, 128, x, y));
}

TEST_F(DynamicTextureTest, RequestedGlyphsArePackedWithTheirRecords)
{
    Font* font = MakeTexturedFont(16);
    const std::vector<uint16_t> text = Utf16("Ab\n");
    ASSERT_TRUE(font->RequestCharacters(text.data(), text.size(), 0, 0));
    // Two records for three characters: the line break needs no glyph.
    EXPECT_EQ(font->GetCharacterInfos().size(), 2u);
    EXPECT_TRUE(font->HasCharacterInTexture('A'));
    EXPECT_TRUE(font->HasCharacterInTexture('b'));
    const std::vector<char> face = ReadFace(kSansPath);
    const ReferenceGlyph a = RenderWithFreeType(face, 'A', 16);
    // Refers into the font's table, so it is read before the next request, which may add records
    // and move them.
    const CharacterInfo& first = font->GetCharacterInfos()[0];
    EXPECT_EQ(first.uv.x, 0.0f);
    EXPECT_EQ(first.uv.width, static_cast<float>(a.width) / 256.0f);
    EXPECT_EQ(first.uv.height, -static_cast<float>(a.rows) / 256.0f);
    // The texture rectangle starts at the glyph's far edge and its height is negative, so y equals
    // the row count over the texture height and y plus height gives 0.
    EXPECT_EQ(first.uv.y, static_cast<float>(a.rows) / 256.0f);
    EXPECT_EQ(first.width, std::floor(a.advance / 64.0 + 0.5));
    EXPECT_FALSE(first.flipped);

    // A glyph wider than tall is stored turned: its texture rectangle is as wide as the glyph is tall.
    const uint16_t dash[] = {0x2014};
    ASSERT_TRUE(font->RequestCharacters(dash, 1, 0, 0));
    const ReferenceGlyph d = RenderWithFreeType(face, 0x2014, 16);
    // Checks that this face's dash really is wider than tall, as the turning below depends on it.
    ASSERT_GT(d.width, d.rows);
    const CharacterInfo& turned = font->GetCharacterInfos().back();
    EXPECT_TRUE(turned.flipped);
    EXPECT_EQ(turned.uv.width, static_cast<float>(d.rows) / 256.0f);
    EXPECT_EQ(turned.uv.height, -static_cast<float>(d.width) / 256.0f);
    // Only the place in the texture is turned. The rectangle on screen keeps the glyph's own
    // width.
    EXPECT_EQ(turned.vert.width, static_cast<float>(d.width));

    // Control characters alone change nothing; sizes and styles get records of their own.
    const std::vector<uint16_t> controls = Utf16("\t\n\r");
    EXPECT_TRUE(font->RequestCharacters(controls.data(), controls.size(), 0, 0));
    // Still 'A', 'b' and the dash.
    EXPECT_EQ(font->GetCharacterInfos().size(), 3u);
    const std::vector<uint16_t> styled = Utf16("A");
    ASSERT_TRUE(font->RequestCharacters(styled.data(), styled.size(), 24, 1));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 24, 1));
    // The bold record at size 24 doesn't answer for the plain style at the same size.
    EXPECT_FALSE(font->HasCharacterInTexture('A', 24, 0));
    // A bitmap font has everything already.
    Font* bitmap = MakeFont();
    EXPECT_TRUE(bitmap->RequestCharacters(styled.data(), styled.size(), 0, 0));
}

TEST_F(DynamicTextureTest, FormatChangesSetSizeAndStyleUntilTheyClose)
{
    std::vector<TextFormat> stack(1);
    stack[0].size = 10;
    // An opening change pushes a copy of the current format with its own settings added, so bold
    // and then italic give style 3 at depth 3. The bold step carries size 0, which is ignored
    // without the size flag, and the top keeps 10. Closing pops back to the format before.
    const struct
    {
        int32_t flags;
        int size;
        size_t depth;
        int32_t style;
        int topSize;
    } steps[] = {
        {TextFormatChange::kBold, 0, 2, 1, 10},
        {TextFormatChange::kSize | TextFormatChange::kItalic, 30, 3, 3, 30},
        {TextFormatChange::kClosing, 0, 2, 1, 10},
        {TextFormatChange::kClosing, 0, 1, 0, 10},
        // An unmatched closing tag keeps the text's own format.
        {TextFormatChange::kClosing, 0, 1, 0, 10},
    };
    for (const auto& step : steps)
    {
        TextFormatChange change;
        change.flags = step.flags;
        change.format.size = step.size;
        ApplyTextFormatChange(stack, change);
        ASSERT_EQ(stack.size(), step.depth) << step.flags;
        EXPECT_EQ(stack.back().style, step.style) << step.flags;
        EXPECT_EQ(stack.back().size, step.topSize) << step.flags;
    }

    // "<b>A</b>B" with the tags as changes: 'A' is bold, 'B' plain; a change at the very end is harmless.
    Font* font = MakeTexturedFont(16);
    const std::vector<uint16_t> text = Utf16("<b>A</b>B");
    // The text has 9 units: the opening tag at 0 to 2, 'A' at 3, the closing tag at 4 to 7 and 'B'
    // at 8. Start and length cover each tag exactly, so its characters are skipped.
    std::vector<TextFormatChange> changes(3);
    changes[0].start = 0;
    changes[0].length = 3;
    changes[0].flags = TextFormatChange::kBold;
    changes[1].start = 4;
    changes[1].length = 4;
    changes[1].flags = TextFormatChange::kClosing;
    // Position 9 is one past 'B', so no character is left for this size to apply to.
    changes[2].start = 9;
    changes[2].flags = TextFormatChange::kSize;
    changes[2].format.size = 40;
    ASSERT_TRUE(font->RequestCharacters(text.data(), text.size(), 0, 0, changes));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 1));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('B', 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('<', 0, 0));
    // Only the two letters have records, so no tag character was drawn in any size or style.
    EXPECT_EQ(font->GetCharacterInfos().size(), 2u);
}

TEST_F(DynamicTextureTest, TexturesGrowUntilTheFrameFitsAndTellTheScriptOnce)
{
    Font* font = MakeTexturedFont(16);
    // The smaller side is doubled, and the height when both are equal, so the area doubles with
    // each step.
    const struct
    {
        unsigned width, height;
    } sizes[] = {{256, 512}, {512, 512}, {512, 1024}};
    for (const auto& s : sizes)
    {
        font->GrowTexture(16);
        EXPECT_EQ(font->GetTextureWidth(), s.width);
        EXPECT_EQ(font->GetTextureHeight(), s.height);
    }
    EXPECT_EQ(font->GetTileSize(), 128u);
    // The tile size depends on the glyph size passed in, so larger glyphs get larger tiles.
    font->GrowTexture(100);
    EXPECT_EQ(font->GetTileSize(), 512u);

    // Big glyphs: the first failure rebuilds with this frame's characters, later ones grow the texture, up
    // to the device's largest texture.
    DeviceTextureLimit deviceLimit(1024);
    Font* big = MakeTexturedFont(100);
    // The same glyph size gave tiles of 512 in the larger texture above; here the tile takes up
    // the whole 256 x 256 texture.
    EXPECT_EQ(big->GetTileSize(), 256u);
    gRebuiltCallbacks = 0;
    // Registered after the font was made, so the rebuild in MakeTexturedFont isn't counted.
    SetFontTextureRebuiltFunction(&CountRebuilt);
    const std::vector<uint16_t> text = Utf16("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_TRUE(big->RequestCharacters(text.data(), text.size(), 0, 0));
    // One request may rebuild several times while it grows, but the callback comes once, when the
    // result is final.
    EXPECT_EQ(gRebuiltCallbacks, 1);
    EXPECT_GT(big->GetTextureWidth() * big->GetTextureHeight(), 256u * 256u);
    for (uint16_t c : text)
        EXPECT_TRUE(big->HasCharacterInTexture(c)) << static_cast<char>(c);
    // Characters placed before a rebuild are placed again after it, and the count shows that no
    // record was left over or doubled.
    EXPECT_EQ(big->GetCharacterInfos().size(), text.size());
    // Everything in place: no rebuild, no callback.
    ASSERT_TRUE(big->RequestCharacters(text.data(), text.size(), 0, 0));
    EXPECT_EQ(gRebuiltCallbacks, 1);
    // The callback is global, so it is removed before other tests request characters.
    SetFontTextureRebuiltFunction(nullptr);

    // Growing past the limit fails the rebuild with the error and clamps both sides.
    DeviceTextureLimit largeDevice(8192);
    // Continues the doubling until the height passes 4096, which leaves the texture at 4096 x
    // 8192. The device now allows 8192, so the failure below comes from the font's own limit of
    // 4096.
    while (font->GetTextureHeight() <= 4096)
        font->GrowTexture(16);
    LogCapture log;
    EXPECT_FALSE(font->RebuildTexture());
    EXPECT_EQ(log.CountMessages("Failed to generate dynamic font texture, because all the needed characters do "
                                "not fit onto a single texture. Try using less text or a smaller font size."),
              1u);
    // After the failure the size is back within the limit, so the font isn't left asking for a
    // texture it can't have.
    EXPECT_EQ(font->GetTextureWidth(), 4096u);
    EXPECT_EQ(font->GetTextureHeight(), 4096u);
}
} // namespace
