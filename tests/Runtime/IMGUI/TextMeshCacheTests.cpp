// The generator cache: one generator per distinct request, dropped six frames after its last use, size
// overrides on bitmap fonts, the anchor that matches any, cursor queries, the empty generator of a text
// without any font, and generators a font rebuild takes out of the cache while callers still hold them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ChannelAssignments.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/TextTestFixture.h"

namespace
{
using TextMeshCacheTest = TextTest;

TEST_F(TextMeshCacheTest, ATextAskedForEveryFrameKeepsOneGeneratorUntilSixFramesUnused)
{
    Font* font = MakeFakeFont();
    TextMeshGenerator2& first = Generate("kept", font);
    // New generators are not stamped: one never asked for again goes at the first collection at frame 6.
    Generate("once", font);
    EXPECT_EQ(first.GetLastUsedFrame(), 0);
    for (int frame = 1; frame <= 4; ++frame)
    {
        NextFrame();
        EXPECT_EQ(&Generate("kept", font), &first);
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);
    EXPECT_EQ(first.GetLastUsedFrame(), 4);
    // Last asked for at frame 4: still there at frame 9, gone at frame 10.
    for (int frame = 5; frame <= 9; ++frame)
    {
        NextFrame();
        TextMeshGenerator2::GarbageCollect();
        EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), frame < 6 ? 2 : 1) << frame;
    }
    NextFrame();
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 0);
    // Drawing counts as use.
    TextMeshGenerator2& drawn = Generate("drawn", font);
    for (int frame = 0; frame < 8; ++frame)
    {
        NextFrame();
        drawn.Render(ChannelAssignments());
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 1);
}

TEST_F(TextMeshCacheTest, EverySettingIsPartOfTheKey)
{
    Font* font = MakeFakeFont();
    Font* other = MakeFakeFont();
    TextMeshGenerator2& base = Generate("text", font, 0, 100.0f);
    EXPECT_EQ(&Generate("text", font, 0, 100.0f), &base);
    EXPECT_NE(&Generate("text", font, 0, 100.0001f), &base);
    EXPECT_NE(&Generate("text", other, 0, 100.0f), &base);
    EXPECT_NE(&Generate("texts", font, 0, 100.0f), &base);
    EXPECT_NE(&Generate("text", font, 1, 100.0f), &base);
    EXPECT_NE(&Generate("text", font, 0, 100.0f, true), &base);
    EXPECT_NE(&Generate("text", font, 0, 100.0f, false, false), &base);
    EXPECT_NE(&Generate("text", font, 0, 100.0f, false, true, 0, 8.0f), &base);
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 8);
    // Alignment 3 takes the anchor's column; anchor 9 matches any anchor and alignment and stores 0.
    TextMeshGenerator2& derived = Generate("x", font, 3, 0.0f, false, true, 5);
    EXPECT_EQ(derived.GetAlignment(), 2);
    EXPECT_EQ(&Generate("x", font, 2, 0.0f, false, true, 5), &derived);
    EXPECT_EQ(&Generate("x", font, 0, 0.0f, false, true, TextMeshGenerator2::kAnyAnchor), &derived);
    EXPECT_EQ(Generate("y", font, 1, 0.0f, false, true, TextMeshGenerator2::kAnyAnchor).GetAnchor(), 0);
    // Empty texts are equal however they are held.
    EXPECT_EQ(&Generate("", font), &TextMeshGenerator2::Get(UTF16String(), font, 0, 0, 0.0f, 16.0f, 1.0f, false,
                                                             true, 0, 0));
}

TEST_F(TextMeshCacheTest, SizeOverridesOnABitmapFontWarnOncePerMiss)
{
    Font* font = MakeFakeFont();
    LogCapture log;
    TextMeshGenerator2& plain = Generate("a", font);
    TextMeshGenerator2& sized = Generate("a", font, 0, 0.0f, false, true, 0, 16.0f, 20);
    EXPECT_EQ(&sized, &plain);
    EXPECT_EQ(log.CountMessages("Font size and style overrides are only supported for dynamic fonts."), 0u);
    TextMeshGenerator2& other = Generate("b", font, 0, 0.0f, false, true, 0, 16.0f, 20);
    Generate("b", font, 0, 0.0f, false, true, 0, 16.0f, 20);
    EXPECT_EQ(other.GetFontSize(), 0);
    EXPECT_EQ(log.CountMessages("Font size and style overrides are only supported for dynamic fonts."), 1u)
        << log.Console();
    // A dynamic font keeps the size.
    EXPECT_EQ(Generate("a", MakeDejaVuFont(), 0, 0.0f, false, true, 0, 16.0f, 20).GetFontSize(), 20);
}

TEST_F(TextMeshCacheTest, CursorQueries)
{
    Font* font = MakeFakeFont();
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    // "ab" on line 1, "cc" on line 2.
    const TextMeshGenerator2& text = Generate("ab\ncc", font);
    const struct
    {
        int index;
        float x, y;
    } positions[] = {{-5, 100, 50}, {0, 100, 50}, {2, 116, 50}, {3, 100, 70}, {5, 120, 70}, {99, 120, 70}};
    for (const auto& p : positions)
    {
        const Vector2f at = text.GetCursorPosition(rect, p.index);
        EXPECT_FLOAT_EQ(at.x, p.x) << p.index;
        EXPECT_FLOAT_EQ(at.y, p.y) << p.index;
    }
    const struct
    {
        float x, y;
        int index;
    } points[] = {
        {50, 55, 0},   // left of line 1: its first index
        {104, 55, 1},  // past the middle of "a"
        {102, 55, 0},
        {400, 55, 2},  // right of line 1: after its last character
        {90, 75, 3},   // left of line 2
        {400, 75, 5},  // right of the end
        {110, 20, 0},  // above the text
        {105, 500, 5}, // below it: the end
    };
    for (const auto& p : points)
        EXPECT_EQ(text.GetCursorIndexAtPosition(rect, Vector2f(p.x, p.y)), p.index) << p.x << ", " << p.y;

    // Anchors place the text in the rect: centre column, lower row.
    const TextMeshGenerator2& anchored = Generate("ab", font, 3, 0.0f, false, true, 7);
    const Vector2f offset = anchored.GetTextOffset(rect);
    EXPECT_FLOAT_EQ(offset.x, 200.0f);
    EXPECT_FLOAT_EQ(offset.y, 130.0f);
    EXPECT_FLOAT_EQ(anchored.GetCursorPosition(rect, 0).x, 192.0f);
}

TEST_F(TextMeshCacheTest, WithoutAnyFontTheGeneratorIsEmpty)
{
    // No font given and no built-in "Arial.ttf" in a test process.
    LogCapture log;
    TextMeshGenerator2& empty = Generate("Halvo", nullptr);
    EXPECT_EQ(&Generate("Halvo", nullptr), &empty);
    Generate("other", nullptr);
    EXPECT_EQ(log.CountMessages("No font to lay out text with"), 2u) << log.Console();
    EXPECT_EQ(empty.GetMesh(), nullptr);
    const Rectf& r = empty.GetTextRect();
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
    const Vector2f at = empty.GetCursorPosition(Rectf(0, 0, 10, 10), 3);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(empty.GetCursorIndexAtPosition(Rectf(0, 0, 10, 10), Vector2f(50.0f, 5.0f)), 0);
    empty.Render(ChannelAssignments());
}

TEST_F(TextMeshCacheTest, AFontRebuildUnlinksGeneratorsCallersStillHold)
{
    Font* font = MakeDejaVuFont(16);
    TextMeshGenerator2& held = Generate("held", font);
    const int generated = TextMeshGenerator2::GetGeneratedCount();
    // Large glyphs of many characters overflow the packing: the texture is rebuilt inside the request with
    // only this frame's characters.
    std::string big = "<size=48>";
    for (char c = 'A'; c <= 'Z'; ++c)
        big.push_back(c);
    for (char c = 'a'; c <= 'z'; ++c)
        big.push_back(c);
    big += "</size>";
    TextMeshGenerator2& large = Generate(big.c_str(), font, 0, 0.0f, true);
    // The held generator is out of the cache but alive until the next collection.
    EXPECT_EQ(held.GetText(), UTF16String("held"));
    EXPECT_EQ(held.GetTextRect().height, std::floor(font->GetLineSpacing() + 0.5f));
    EXPECT_NE(&Generate("held", font), &held);
    EXPECT_EQ(TextMeshGenerator2::GetGeneratedCount(), generated + 2);
    (void)large;
    TextMeshGenerator2::FlushAfterFontRebuild();
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 0);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 0);
}
} // namespace
