// Text laid out into a generator's mesh: pen advance, cursor positions, line alignment, wrapping, tabs,
// newlines, markup characters, quads, kerning and the character limit, on a font with fixed advances and
// on DejaVu Sans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Shaders/VertexChannels.h"
#include "core-math/FloatConversion.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/TextTestFixture.h"

namespace
{
using TextLayoutTest = TextTest;

const ColorTexVertex* Vertices(const TextMeshGenerator2& generator)
{
    const Mesh* mesh = generator.GetMesh();
    EXPECT_NE(mesh, nullptr);
    return mesh != nullptr
               ? reinterpret_cast<const ColorTexVertex*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelVertex))
               : nullptr;
}

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

void ExpectCursor(const TextMeshGenerator2& generator, size_t index, float x, float y)
{
    ASSERT_LT(index, generator.GetCursorPositions().size());
    EXPECT_FLOAT_EQ(generator.GetCursorPositions()[index].x, x) << "index " << index;
    EXPECT_FLOAT_EQ(generator.GetCursorPositions()[index].y, y) << "index " << index;
}

int IndexCount(const TextMeshGenerator2& generator, int submesh)
{
    const Mesh* mesh = generator.GetMesh();
    return mesh != nullptr && submesh < mesh->GetSubMeshCount() ? static_cast<int>(mesh->GetSubMesh(submesh).indexCount)
                                                                : -1;
}

TEST_F(TextLayoutTest, TwoGlyphsAdvanceThePen)
{
    const TextMeshGenerator2& ab = Generate("ab", MakeFakeFont());
    ExpectRect(ab.GetTextRect(), 0.0f, 0.0f, 16.0f, kLineHeight);
    ASSERT_EQ(ab.GetCursorPositions().size(), 3u);
    ExpectCursor(ab, 0, 0.0f, 0.0f);
    ExpectCursor(ab, 1, 7.0f, 0.0f);
    ExpectCursor(ab, 2, 16.0f, 0.0f);
    // Four vertices per character and the closing newline; glyph b from 2 above the pen to 8 below it.
    ASSERT_EQ(ab.GetMesh()->GetVertexCount(), 12u);
    const ColorTexVertex* v = Vertices(ab);
    EXPECT_FLOAT_EQ(v[4].x, 7.0f);
    EXPECT_FLOAT_EQ(v[4].y, -2.0f);
    EXPECT_FLOAT_EQ(v[6].x, 16.0f);
    EXPECT_FLOAT_EQ(v[6].y, -12.0f);
    EXPECT_EQ(v[4].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(IndexCount(ab, 0), 12);
    const uint16_t* indices = ab.GetMesh()->GetSubMeshIndices(0);
    const uint16_t expected[] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(indices[k], expected[k]) << k;
}

TEST_F(TextLayoutTest, LinesAlignAroundTheAnchor)
{
    Font* font = MakeFakeFont();
    // Five glyphs of 10: one 50-pixel line.
    const TextMeshGenerator2& centred = Generate("ccccc", font, 1);
    ExpectRect(centred.GetTextRect(), -25.0f, 0.0f, 50.0f, kLineHeight);
    EXPECT_FLOAT_EQ(Vertices(centred)[0].x, -25.0f);
    ExpectCursor(centred, 5, 25.0f, 0.0f);
    const TextMeshGenerator2& right = Generate("ccccc", font, 2);
    ExpectRect(right.GetTextRect(), -50.0f, 0.0f, 50.0f, kLineHeight);
    EXPECT_FLOAT_EQ(Vertices(right)[0].x, -50.0f);
    // Centred lines of odd widths round to whole pixels when pixel correct, not otherwise.
    EXPECT_FLOAT_EQ(Generate("a", font, 1).GetTextRect().x, -4.0f);
    EXPECT_FLOAT_EQ(Generate("a", font, 1, 0.0f, false, false).GetTextRect().x, -3.5f);
}

TEST_F(TextLayoutTest, WrappingMovesWordsAndBreaksWideOnes)
{
    Font* font = MakeFakeFont();
    // Two words of 80 and a space: the second goes to line 2 at x 0; line 1 is as wide as its word.
    const TextMeshGenerator2& words = Generate("cccccccc dddddddd", font, 2, 100.0f);
    ExpectRect(words.GetTextRect(), -80.0f, 0.0f, 80.0f, 2.0f * kLineHeight);
    EXPECT_FLOAT_EQ(Vertices(words)[0].x, -80.0f);
    ExpectCursor(words, 9, -80.0f, kLineHeight);
    EXPECT_FLOAT_EQ(Vertices(words)[4 * 9].x, -80.0f);
    const TextMeshGenerator2& left = Generate("cccccccc dddddddd", font, 0, 100.0f);
    ExpectCursor(left, 9, 0.0f, kLineHeight);
    ExpectCursor(left, 17, 80.0f, kLineHeight);

    // One word of 120: it breaks before the character that crosses 100.
    const TextMeshGenerator2& wide = Generate("cccccccccccc", font, 0, 100.0f);
    ExpectCursor(wide, 9, 90.0f, 0.0f);
    ExpectCursor(wide, 10, 0.0f, kLineHeight);
    EXPECT_FLOAT_EQ(Vertices(wide)[4 * 10].x, 0.0f);
    ExpectRect(wide.GetTextRect(), 0.0f, 0.0f, 100.0f, 2.0f * kLineHeight);
}

TEST_F(TextLayoutTest, NewlinesAndTabs)
{
    Font* font = MakeFakeFont();
    const TextMeshGenerator2& trailing = Generate("ab\n", font);
    ExpectRect(trailing.GetTextRect(), 0.0f, 0.0f, 16.0f, 2.0f * kLineHeight);
    ExpectCursor(trailing, 3, 0.0f, kLineHeight);
    // A tab at 20 with stops every 16 goes to 32; the stop counts in the line's width.
    const TextMeshGenerator2& tab = Generate("cc\tc", font);
    ExpectCursor(tab, 3, 32.0f, 0.0f);
    ExpectRect(tab.GetTextRect(), 0.0f, 0.0f, 42.0f, kLineHeight);
    // A stop past the wrap width starts a new line one tab in.
    const TextMeshGenerator2& wrappedTab = Generate("cc\tc", font, 0, 30.0f);
    ExpectCursor(wrappedTab, 3, 16.0f, kLineHeight);
    // A tab size of 0 gives no stop: the pen stays.
    const TextMeshGenerator2& noStops = Generate("c\tc", font, 0, 0.0f, false, true, 0, 0.0f);
    ExpectCursor(noStops, 2, 10.0f, 0.0f);
    // Spaces and newlines draw nothing.
    EXPECT_EQ(IndexCount(Generate("a \nb", font), 0), 12);
}

TEST_F(TextLayoutTest, MarkupCharactersTakeNoRoom)
{
    LogCapture log;
    const TextMeshGenerator2& text = Generate("a<b>c</b>", MakeFakeFont(), 0, 0.0f, true);
    for (size_t k : {1u, 2u, 3u, 5u, 6u, 7u, 8u})
        ExpectCursor(text, k, 0.0f, 0.0f);
    ExpectCursor(text, 4, 7.0f, 0.0f);
    ExpectCursor(text, 9, 17.0f, 0.0f);
    EXPECT_EQ(IndexCount(text, 0), 12);
    // The tag's quads sit at the pen where the tag stands.
    EXPECT_FLOAT_EQ(Vertices(text)[4 * 2].x, 7.0f);
    // Without rich text the tags are characters.
    ExpectCursor(Generate("a<b>c</b>", MakeFakeFont()), 9, 85.0f, 0.0f);
}

TEST_F(TextLayoutTest, QuadsAndMaterialsGoToTheirSubmeshes)
{
    Font* font = MakeFakeFont();
    const TextMeshGenerator2& quad =
        Generate("a<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1>b", font, 0, 0.0f, true);
    const Mesh* mesh = quad.GetMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(IndexCount(quad, 0), 12);
    EXPECT_EQ(IndexCount(quad, 1), 6);
    // The image is the tag's last character: an ascent-sized square (bitmap fonts do not scale it) at the
    // pen, with the markup's texture rect; the pen moves past it.
    const int j = 54;
    const ColorTexVertex* v = Vertices(quad);
    EXPECT_FLOAT_EQ(v[4 * j].x, 7.0f);
    EXPECT_FLOAT_EQ(v[4 * j + 1].x, 19.0f);
    EXPECT_FLOAT_EQ(v[4 * j].u, 0.5f);
    EXPECT_FLOAT_EQ(v[4 * j + 1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[4 * j].v, 1.0f);
    ExpectCursor(quad, 55, 19.0f, 0.0f);
    // The quad counts in no line width.
    EXPECT_FLOAT_EQ(quad.GetTextRect().width, 16.0f);

    LogCapture log;
    const TextMeshGenerator2& wrong = Generate("<material=9>x</material>", font, 0, 0.0f, true);
    EXPECT_EQ(log.CountMessages("Only 8 materials are allowed per TextMesh."), 1u) << log.Console();
    EXPECT_EQ(wrong.GetMesh()->GetSubMeshCount(), 1);
    EXPECT_EQ(IndexCount(wrong, 0), 6);
}

TEST_F(TextLayoutTest, KerningComparesWholeCharacters)
{
    Font* font = MakeFakeFont();
    KerningPair pair;
    pair.first.first = 'A';
    pair.first.second = 'V';
    pair.second = -3.0f;
    font->GetKerningValues().push_back(pair);
    ExpectCursor(Generate("AV", font), 2, 17.0f, 0.0f);
    // U+0141 shares its low byte with "A" but is another character.
    std::u16string lv = u"\u0141V";
    const TextMeshGenerator2& wide = TextMeshGenerator2::Get(UTF16String::FromUnits(lv), font, 0, 0, 0.0f, 16.0f,
                                                             1.0f, false, true, 0, 0);
    ExpectCursor(wide, 2, 21.0f, 0.0f);
}

TEST_F(TextLayoutTest, LongTextsStopAtTheIndexLimit)
{
    const std::string text(20000, 'c');
    const TextMeshGenerator2& generator = Generate(text.c_str(), MakeFakeFont());
    EXPECT_EQ(generator.GetCursorPositions().size(), 16383u);
    EXPECT_EQ(generator.GetMesh()->GetVertexCount(), 4u * 16382u + 4u);
    EXPECT_EQ(IndexCount(generator, 0), 6 * 16382);
    // Positions past the limit read the last one.
    EXPECT_FLOAT_EQ(generator.GetCursorPosition(Rectf(0, 0, 0, 0), 19999).x, 163820.0f);
}

TEST_F(TextLayoutTest, DejaVuGlyphsAdvanceByTheirWidths)
{
    Font* font = MakeDejaVuFont(16);
    const TextMeshGenerator2& ab = Generate("ab", font);
    const float a = std::floor(font->GetCharacterWidth('a') + 0.5f);
    const float b = std::floor(font->GetCharacterWidth('b') + 0.5f);
    EXPECT_GT(a, 5.0f);
    ExpectRect(ab.GetTextRect(), 0.0f, 0.0f, a + b, std::floor(font->GetLineSpacing() + 0.5f));
    ExpectCursor(ab, 1, a, 0.0f);
    ExpectCursor(ab, 2, a + b, 0.0f);
    // Glyphs cover some of the texture; every index names a vertex.
    const ColorTexVertex* v = Vertices(ab);
    EXPECT_GT(v[1].x - v[0].x, 0.0f);
    EXPECT_GT(v[1].u, v[0].u);
    const Mesh* mesh = ab.GetMesh();
    ASSERT_EQ(IndexCount(ab, 0), 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_LT(mesh->GetSubMeshIndices(0)[k], mesh->GetVertexCount());

    // A larger size in markup moves the first line down by the ascent's growth.
    const TextMeshGenerator2& big = Generate("x<size=32>y</size>", font, 0, 0.0f, true);
    const float offset = std::floor(font->GetAscent() * (32.0f / 16.0f - 1.0f) + 0.5f);
    EXPECT_FLOAT_EQ(big.GetTextRect().y, offset);
    EXPECT_GT(big.GetTextRect().width, Generate("xy", font).GetTextRect().width);
}

// The generator states each submesh's vertex range and box from its quads; they are what the mesh finds
// again from the indices, for moved, aligned, wrapped and interleaved materials alike.
TEST_F(TextLayoutTest, SubmeshRangesAndBoxesAreThoseOfTheirIndices)
{
    Font* font = MakeFakeFont();
    struct Case
    {
        const char* text;
        int alignment;
        float wrap;
        bool pixelCorrect;
    };
    const Case cases[] = {
        {"ab cd", 0, 0.0f, true},
        {"cccccccc dddddddd\nab", 1, 100.0f, false},
        {"<material=2>xy</material>ab<material=2>z</material>\tq", 2, 40.0f, true},
        {"a<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1>b<material=3>c d</material>", 1, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = Generate(c.text, font, c.alignment, c.wrap, true, c.pixelCorrect).GetMesh();
        ASSERT_NE(mesh, nullptr) << c.text;
        for (int k = 0; k < mesh->GetSubMeshCount(); ++k)
        {
            const SubMesh stated = mesh->GetSubMesh(k);
            mesh->UpdateSubMeshVertexRange(k);
            mesh->RecalculateSubMeshBounds(k);
            const SubMesh& found = mesh->GetSubMesh(k);
            EXPECT_EQ(stated.firstVertex, found.firstVertex) << c.text << " submesh " << k;
            EXPECT_EQ(stated.vertexCount, found.vertexCount) << c.text << " submesh " << k;
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_EQ(stated.localAABB.GetCenter()[axis], found.localAABB.GetCenter()[axis])
                    << c.text << " submesh " << k << " axis " << axis;
                EXPECT_EQ(stated.localAABB.GetExtent()[axis], found.localAABB.GetExtent()[axis])
                    << c.text << " submesh " << k << " axis " << axis;
            }
        }
        TextMeshGenerator2::Flush();
    }
}

// The four-at-once pixel snap of a glyph rectangle gives each component bit for bit what Roundf gives.
TEST(TextRounding, RectComponentsRoundAsRoundfDoes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.4999998f, -2.5000002f, 0.49999997f,
                            -0.49999997f, 7.25f, -7.75f, 1e-40f, -1e-40f, 8388607.5f, -8388607.5f, 8388608.0f,
                            -8388609.0f, 16777215.0f, 1e10f, -1e10f, 3e9f, inf, -inf,
                            std::numeric_limits<float>::quiet_NaN()};
    const size_t count = sizeof(values) / sizeof(values[0]);
    for (size_t i = 0; i < count; ++i)
    {
        const float in[4] = {values[i], values[(i + 7) % count], values[(i + 13) % count], values[(i + 19) % count]};
        const Rectf rounded = RoundRectComponents(Rectf(in[0], in[1], in[2], in[3]));
        const float out[4] = {rounded.x, rounded.y, rounded.width, rounded.height};
        for (int k = 0; k < 4; ++k)
        {
            const float expected = Roundf(in[k]);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[k])) << in[k];
            else
                EXPECT_EQ(std::memcmp(&expected, &out[k], sizeof(float)), 0)
                    << in[k] << " rounds to " << expected << ", not " << out[k];
        }
    }
}
} // namespace
