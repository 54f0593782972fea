#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/FontFaceFiles.h"

namespace
{
// The packing rules written out plainly: every corner tested against every placed rectangle. The font's
// packer indexes its rectangles; whatever it does, it must place exactly where this one does.
class PlainTilePacker
{
public:
    PlainTilePacker(unsigned tileSize, unsigned tileCount) : m_TileSize(tileSize), m_TileCount(tileCount)
    {
        Reset();
    }

    bool Pack(int width, int height, int& outX, int& outY)
    {
        std::vector<Corner>::iterator chosen;
        for (;;)
        {
            chosen = std::find_if(m_Corners.begin() + m_Search, m_Corners.end(),
                                  [&](const Corner& c) { return Fits(c.first, c.second, width, height); });
            if (chosen == m_Corners.end() && m_Search != 0)
            {
                m_Search = 0;
                continue;
            }
            if (chosen != m_Corners.end())
                break;
            if (m_Tile + 1 >= m_TileCount)
                return false;
            ++m_Tile;
            Reset();
        }
        int x = chosen->first;
        int y = chosen->second;
        for (int n = x - 1; n > 0 && Fits(n, y, width, height); --n)
            x = n;
        for (int n = y - 1; n > 0 && Fits(x, n, width, height); --n)
            y = n;
        m_Placed.push_back({x, y, width, height});
        // The search goes on at the corner that followed the one used, whatever is inserted before it.
        const bool last = chosen + 1 == m_Corners.end();
        const Corner next = last ? Corner() : *(chosen + 1);
        m_Corners.erase(chosen);
        Insert(Corner(x + width, y));
        Insert(Corner(x, y + height));
        m_Search = last ? m_Corners.size()
                        : static_cast<size_t>(std::lower_bound(m_Corners.begin(), m_Corners.end(), next, Before) -
                                              m_Corners.begin());
        outX = x;
        outY = y;
        return true;
    }

    unsigned Tile() const { return m_Tile; }
    std::vector<std::pair<int, int>> Corners() const { return m_Corners; }

private:
    typedef std::pair<int, int> Corner;
    struct Rect
    {
        int x, y, width, height;
    };

    static bool Before(const Corner& a, const Corner& b)
    {
        const long long sa = static_cast<long long>(a.first) + a.second;
        const long long sb = static_cast<long long>(b.first) + b.second;
        return sa != sb ? sa < sb : a.first < b.first;
    }

    void Reset()
    {
        m_Placed.clear();
        m_Corners.assign(1, Corner(0, 0));
        m_Search = 0;
    }

    void Insert(const Corner& c)
    {
        std::vector<Corner>::iterator at = std::lower_bound(m_Corners.begin(), m_Corners.end(), c, Before);
        if (at == m_Corners.end() || *at != c)
            m_Corners.insert(at, c);
    }

    bool Fits(int x, int y, int width, int height) const
    {
        // The far edges are compared unsigned: one below 0 is past the tile too.
        const long long right = static_cast<long long>(x) + width;
        const long long bottom = static_cast<long long>(y) + height;
        if (x < 0 || y < 0 || right < 0 || bottom < 0 || right > static_cast<long long>(m_TileSize) ||
            bottom > static_cast<long long>(m_TileSize))
            return false;
        for (const Rect& p : m_Placed)
            if (p.x + p.width > x && p.y + p.height > y && p.x < x + width && p.y < y + height)
                return false;
        return true;
    }

    unsigned m_TileSize;
    unsigned m_TileCount;
    unsigned m_Tile = 0;
    std::vector<Rect> m_Placed;
    std::vector<Corner> m_Corners;
    size_t m_Search = 0;
};

class FontPackingTest : public FontObjectsTest
{
protected:
    void SetUp() override
    {
        m_SavedLimit = gGraphicsCaps.maxTextureSize;
        gGraphicsCaps.maxTextureSize = 4096;
    }
    void TearDown() override
    {
        FontObjectsTest::TearDown();
        gGraphicsCaps.maxTextureSize = m_SavedLimit;
    }

    // A dynamic font without a face: only its texture and packer are used.
    Font* MakePackingFont(int fontSize)
    {
        Font* font = Make<Font>(CLASS_Font);
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(fontSize);
        font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
        EXPECT_TRUE(font->RebuildTexture());
        return font;
    }

    int m_SavedLimit = 0;
};

TEST_F(FontPackingTest, PlacesEveryRectangleWhereThePlainRulesDo)
{
    // Glyph-like sizes, rows of one height, and the odd ones: empty rectangles, lines one pixel thin,
    // rectangles as large as the tile. Several seeds, each until the texture is full.
    struct Mix
    {
        const char* what;
        int fontSize;
        int smallest, largest;
        int heightFactor;
        int emptyEvery;
    };
    const Mix mixes[] = {
        {"glyphs at 16 pixels", 16, 3, 20, 1, 0},
        {"glyphs at 4 pixels, many small tiles", 4, 1, 8, 1, 0},
        {"with empty rectangles", 16, 1, 14, 1, 5},
        {"thin and tall", 16, 1, 40, 3, 0},
        {"up to the whole tile", 16, 1, 128, 1, 0},
        {"with negative sides", 16, -3, 14, 1, 0},
    };
    for (const Mix& mix : mixes)
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            Font* font = MakePackingFont(mix.fontSize);
            const unsigned tile = font->GetTileSize();
            const unsigned tiles = (font->GetTextureHeight() / tile) * (font->GetTextureWidth() / tile);
            PlainTilePacker plain(tile, tiles);
            std::mt19937 random(seed);
            std::uniform_int_distribution<int> side(mix.smallest, mix.largest);
            for (int n = 0; n < 5000; ++n)
            {
                int width = side(random);
                int height = std::max(std::min(side(random) * mix.heightFactor, 128), -3);
                if (mix.emptyEvery != 0 && n % mix.emptyEvery == 0)
                    (n % 2 == 0 ? width : height) = 0;
                int x = -1, y = -1, plainX = -1, plainY = -1;
                const bool placed = font->PackRectangle(width, height, x, y);
                ASSERT_EQ(placed, plain.Pack(width, height, plainX, plainY))
                    << mix.what << ", seed " << seed << ", rectangle " << n;
                if (!placed)
                    break;
                ASSERT_EQ(std::make_pair(x, y), std::make_pair(plainX, plainY))
                    << mix.what << ", seed " << seed << ", rectangle " << n << " (" << width << " x " << height
                    << ")";
                ASSERT_EQ(font->GetTileIndex(), plain.Tile()) << mix.what << ", seed " << seed << ", rectangle " << n;
            }
            EXPECT_EQ(font->GetFreeCorners(), plain.Corners()) << mix.what << ", seed " << seed;
        }
}

TEST_F(FontPackingTest, SpacingFromTheFileThatOverflowsIsRefusedNotWrapped)
{
    // Spacing and padding come from the file: a side near the int range must not wrap into a fit.
    Font* font = MakePackingFont(16);
    int x = -1, y = -1;
    ASSERT_TRUE(font->PackRectangle(10, 10, x, y));
    EXPECT_FALSE(font->FitsInTile(20, 0, 0x7FFFFFF0, 4));
    EXPECT_FALSE(font->FitsInTile(0, 20, 4, 0x7FFFFFF0));
    EXPECT_TRUE(font->FitsInTile(20, 0, 4, 4));
}
TEST_F(FontPackingTest, WithoutADeviceLimitTheTextureMayBeAsLargeAsAnyDynamicTexture)
{
    // Before a device tells its largest texture the limit is 4096, not 0: with 0 every rebuild failed and
    // the packer went on with a texture of no size (a division by zero).
    gGraphicsCaps.maxTextureSize = 0;
    Font* font = Make<Font>(CLASS_Font);
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->SetFontData(ReadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    font->SetFontNamesNoRebuild({"DejaVu Sans"});
    font->PostLoad(1);
    font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
    LogCapture log;
    ASSERT_TRUE(font->RebuildTexture());
    const uint16_t text[] = {'H', 'i'};
    EXPECT_TRUE(font->RequestCharacters(text, 2, 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('H'));
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 256u);
    EXPECT_EQ(log.CountMessages("Failed to generate dynamic font texture, because all the needed characters do not "
                                "fit onto a single texture. Try using less text or a smaller font size."),
              0u);
}
// Every glyph upload's rectangle, against the texture's size at the time.
class GlyphBoundsDevice : public HeadlessGfxDevice
{
public:
    explicit GlyphBoundsDevice(const Font*& font) : HeadlessGfxDevice(4, 4), m_Font(font)
    {
        SetGraphicsDevice(this);
    }
    ~GlyphBoundsDevice() override { SetGraphicsDevice(nullptr); }

    void UploadTextureSubData2D(TextureID, const uint8_t*, int dataSize, int, int x, int y, int width, int height,
                                int, int) override
    {
        ++uploads;
        const bool inside = x >= 0 && y >= 0 && x + width <= static_cast<int>(m_Font->GetTextureWidth()) &&
                            y + height <= static_cast<int>(m_Font->GetTextureHeight()) && width * height <= dataSize;
        if (!inside)
            ++outside;
    }

    int uploads = 0;
    int outside = 0;

private:
    const Font*& m_Font;
};

TEST_F(FontPackingTest, SpacingAndPaddingFromTheFileAreKeptWithinTheTexture)
{
    // Negative padding moved each upload up and left of its rectangle: the first glyph of a tile went
    // outside the texture. Negative spacing let glyphs run past their rectangles into the next.
    const struct
    {
        int spacing, padding;
    } cases[] = {{1, 0}, {0, -1}, {-6, 0}, {-3, -2}, {0x7FFFFFFF, 0x40000001}};
    LogCapture log;
    for (const auto& c : cases)
    {
        const Font* current = nullptr;
        GlyphBoundsDevice device(current);
        Font* font = Make<Font>(CLASS_Font);
        current = font;
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(12);
        font->SetCharacterSpacing(c.spacing);
        font->SetCharacterPadding(c.padding);
        font->SetFontData(ReadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        font->SetFontNamesNoRebuild({"DejaVu Sans"});
        font->PostLoad(1);
        font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
        ASSERT_TRUE(font->RebuildTexture());
        std::vector<uint16_t> text;
        for (uint16_t ch = '!'; ch <= '~'; ++ch)
            text.push_back(ch);
        font->RequestCharacters(text.data(), text.size(), 0, 0);
        EXPECT_EQ(device.outside, 0) << c.spacing << " " << c.padding;
        if (c.spacing >= 0 && c.padding >= 0 && c.padding < 100)
        {
            EXPECT_GT(device.uploads, 90) << c.spacing << " " << c.padding;
        }
        // Records keep to the texture as well.
        for (const CharacterInfo& info : font->GetCharacterInfos())
        {
            EXPECT_GE(info.uv.x, 0.0f);
            EXPECT_LE(info.uv.x + info.uv.width, 1.0f + 1e-5f);
            EXPECT_GE(info.uv.y + info.uv.height, -1e-5f);
            EXPECT_LE(info.uv.y, 1.0f + 1e-5f);
        }
    }
    EXPECT_EQ(log.CountMessages("Font character spacing and padding are kept between 0 and 4096."), 1u);
}
} // namespace
