// Measuring, state choice and drawing of GUI styles, counted through the recorded quads and texts.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/LogCapture.h"
#include "tests/Runtime/IMGUI/GUIStyleTestFixture.h"

namespace
{
::testing::AssertionResult RectIs(const Rectf& actual, float x, float y, float width, float height)
{
    // The comparison is exact, with no tolerance. The expected numbers are whole or come from the
    // same simple sums in float, so even a fraction of a pixel counts as a difference.
    if (actual.x == x && actual.y == y && actual.width == width && actual.height == height)
        return ::testing::AssertionSuccess();
    // The actual rectangle goes into the message because EXPECT_TRUE on its own would report only
    // that the check was false.
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height << ")";
}

const Rectf kNoClip(-10000.0f, -10000.0f, 40000.0f, 40000.0f);

// Measuring

TEST_F(GUIStyleTest, AnEmptyContentMeasuresPaddingAndOneLine)
{
    // The offsets run left, right, top, bottom, so this padding adds 3 + 5 = 8 to the width and 2
    // + 4 = 6 to the height.
    m_Style.m_Padding = RectOffset{3, 5, 2, 4};
    const Vector2f size = m_Style.CalcSize(GUIContent());
    EXPECT_EQ(8.0f, size.x);
    // Without text the width is padding alone, but one line of height is still kept, so an empty
    // field is as tall as one holding a single line.
    EXPECT_EQ(kLineHeight + 6.0f, size.y);
    EXPECT_EQ(kLineHeight, m_Style.GetLineHeight());

    // Text: its laid-out width and height plus the padding; "abc" advances 7 + 9 + 10.
    const Vector2f text = m_Style.CalcSize(Content(UTF16String("abc")));
    EXPECT_EQ(26.0f + 8.0f, text.x);
    const TextMeshGenerator2* generator =
        m_Style.GetGenerator(Rectf(0, 0, 0, 0), Content(UTF16String("abc")));
    // The expected height is read from the generator instead of being written as a number, so the
    // check follows the fake font's layout. The pointer is dereferenced next, hence ASSERT.
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetTextRect().height + 6.0f, text.y);
    EXPECT_EQ(generator->GetTextRect().height + 6.0f,
              m_Style.CalcHeight(Content(UTF16String("abc")), 100.0f));
}

TEST_F(GUIStyleTest, FixedSizesWinOverTheContent)
{
    // One unit per side makes the free width 26 + 2 = 28 in the second row below.
    m_Style.m_Padding = RectOffset{1, 1, 1, 1};
    const GUIContent content = Content(UTF16String("abc"));
    const struct
    {
        // Zero in either fixed field means not fixed, so that dimension is measured from the
        // content.
        float fixedWidth;
        float fixedHeight;
        float width;
        // A negative height marks a row whose height is not compared.
        float height;
        bool laysOut; // whether the text had to be laid out
    } cases[] = {
        {40.0f, 30.0f, 40.0f, 30.0f, false},
        {0.0f, 30.0f, 28.0f, 30.0f, true},
        {40.0f, 0.0f, 40.0f, -1.0f, true},
    };
    for (const auto& c : cases)
    {
        // The generators kept from the previous row are dropped first. All rows measure the same
        // text, and one served from the cache would leave the count unchanged and look as if no
        // layout had been needed.
        TextMeshGenerator2::Flush();
        m_Style.m_FixedWidth = c.fixedWidth;
        m_Style.m_FixedHeight = c.fixedHeight;
        // The count is taken after the flush and directly before CalcSize, so a difference can
        // come only from this one call.
        const int before = TextMeshGenerator2::GetGeneratedCount();
        const Vector2f size = m_Style.CalcSize(content);
        EXPECT_EQ(c.width, size.x) << c.fixedWidth << " x " << c.fixedHeight;
        if (c.height >= 0.0f)
        {
            EXPECT_EQ(c.height, size.y) << c.fixedWidth << " x " << c.fixedHeight;
        }
        // Only the row with both sizes fixed may skip the layout. One free dimension is enough to
        // need the text, even when the other is fixed.
        EXPECT_EQ(c.laysOut, TextMeshGenerator2::GetGeneratedCount() != before)
            << c.fixedWidth << " x " << c.fixedHeight;
    }
}

TEST_F(GUIStyleTest, AnImageOnlyWrappedStyleHasNoTextToPointInto)
{
    m_Style.m_ImagePosition = 2;
    m_Style.m_WordWrap = true;
    const GUIContent content = Content(UTF16String("abc"));
    const Rectf rect(10, 10, 100, 40);
    // With no generator to ask, the two cursor queries below have to answer by themselves:
    // position (0, 0), not the rect's corner, and index 0 even for a point inside the rect.
    EXPECT_EQ(m_Style.GetGenerator(rect, content), nullptr);
    const Vector2f p = m_Style.GetCursorPixelPosition(rect, content, 2);
    EXPECT_EQ(0.0f, p.x);
    EXPECT_EQ(0.0f, p.y);
    EXPECT_EQ(0, m_Style.GetCursorStringIndex(rect, content, Vector2f(30, 15)));

    // Text only: the offsets move the reported positions.
    m_Style.m_ImagePosition = 3;
    m_Style.m_ContentOffset = Vector2f(2, 0);
    m_Style.m_ClipOffset = Vector2f(3, 0);
    // Index 2 lies after "ab", which advances 7 + 9 = 16. Adding the rect's x of 10 and the two
    // offsets, 2 + 3, gives 31.
    EXPECT_EQ(10.0f + 16.0f + 5.0f, m_Style.GetCursorPixelPosition(rect, content, 2).x);
}

// The line height follows the font the style resolves to: its own, else the default GUI font.
TEST_F(GUIStyleTest, LineHeightIsTheResolvedFontsSpacingAtTheStyleSize)
{
    Font* dejaVu = MakeDejaVuFont();
    // The default font is static and outlives the test, so it is saved here and put back at the
    // end.
    const int previousDefault = GUIStyle::GetDefaultFont();
    GUIStyle::SetDefaultFont(dejaVu->GetInstanceID());
    GUIStyle unset;
    unset.m_FontSize = 32;
    EXPECT_EQ(dejaVu->GetLineSpacing(32), unset.GetLineHeight());
    // The spacing at size 32 has to differ from that at size 0, otherwise the check above would
    // pass even if the style ignored its font size.
    EXPECT_NE(dejaVu->GetLineSpacing(32), dejaVu->GetLineSpacing(0));
    // The default font is still set at this point, so the next check shows that the style's own
    // font takes precedence over it.
    unset.m_Font = m_Font->GetInstanceID();
    EXPECT_EQ(m_Font->GetLineSpacing(32), unset.GetLineHeight());
    GUIStyle::SetDefaultFont(previousDefault);
}

// No font anywhere: measuring logs the font error and gives sizes without text, never a fault.
TEST_F(GUIStyleTest, WithoutAnyFontMeasuringLogsAndAnswersZeroText)
{
    const int previousDefault = GUIStyle::GetDefaultFont();
    GUIStyle::SetDefaultFont(0);
    // A fresh style is used because the fixture gives m_Style a font, which would hide the missing
    // default.
    GUIStyle style;
    style.m_Padding = RectOffset{2, 2, 0, 0};
    LogCapture log;
    EXPECT_EQ(0.0f, style.GetLineHeight());
    // Only the horizontal padding is left, 2 + 2 = 4; the three characters add nothing.
    EXPECT_EQ(4.0f, style.CalcSize(Content(UTF16String("abc"))).x);
    // A lower bound is used because both measuring calls above may log the message.
    EXPECT_GE(log.CountMessages("Couldn't load default font or font material!"), 1u);
    GUIStyle::SetDefaultFont(previousDefault);
}

// State choice

TEST_F(GUIStyleTest, TheStateShownNeedsItsOwnBackground)
{
    // One texture serves every state. The test compares which state object is returned, so a
    // background only has to be present or absent.
    Texture2D* texture = MakeTexture();
    const InstanceID bg = texture->GetInstanceID();
    // These values index the expected array in the loop, so the two must keep the same order.
    enum Which
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal
    };
    const struct
    {
        const char* what;
        InstanceID hover, active, focused, onNormal;
        bool enabled, isHover, isActive, on, focus;
        Which shown;
    } cases[] = {
        {"hovered without a hover background", 0, bg, bg, 0, true, true, false, false, false, kNormal},
        {"hovered with one", bg, 0, 0, 0, true, true, false, false, false, kHover},
        {"focused without a focused background, not hovered", bg, 0, 0, 0, true, false, false, false, true,
         kHover},
        {"focused without a focused background, hovered", bg, 0, 0, 0, true, true, false, false, true,
         kHover},
        {"focused with one", bg, 0, bg, 0, true, true, false, false, true, kFocused},
        {"hovered and active", bg, bg, bg, 0, true, true, true, false, true, kActive},
        {"active but not hovered", bg, bg, 0, 0, true, false, true, false, false, kNormal},
        {"disabled and hovered", bg, bg, bg, 0, false, true, true, false, false, kNormal},
        {"disabled and on, on-normal with a background", bg, bg, bg, bg, false, true, true, true, false,
         kOnNormal},
        {"disabled and on, on-normal without", bg, bg, bg, 0, false, true, true, true, false, kNormal},
        {"on and nothing else", 0, 0, 0, bg, true, false, false, true, false, kOnNormal},
    };
    // For example, "focused without a focused background, not hovered" has only a hover background
    // and still yields kHover: focus falls back to the hover state without the mouse. "Active but
    // not hovered" yields kNormal although an active background exists.
    for (const auto& c : cases)
    {
        GUIStyle style;
        style.m_Hover.m_Background = c.hover;
        style.m_Active.m_Background = c.active;
        style.m_Focused.m_Background = c.focused;
        style.m_OnNormal.m_Background = c.onNormal;
        // The on variants carry the same backgrounds, so the on cases test the same rules.
        style.m_OnHover.m_Background = c.hover;
        style.m_OnActive.m_Background = c.active;
        style.m_OnFocused.m_Background = c.focused;
        GUIState& gui = GetGUIState();
        gui.m_Enabled = c.enabled ? 1 : 0;
        // GetStyleState returns a reference to one of the style's own members, so the address
        // alone identifies the choice.
        const GUIStyleState& shown = style.GetStyleState(gui, c.isHover, c.isActive, c.on, c.focus);
        // With c.on set, the middle three entries switch to their on variants, while normal and
        // on-normal keep separate slots. The disabled and on row without an on-normal background
        // therefore expects entry 0, the plain normal state.
        const GUIStyleState* expected[] = {&style.m_Normal, c.on ? &style.m_OnHover : &style.m_Hover,
                                           c.on ? &style.m_OnActive : &style.m_Active,
                                           c.on ? &style.m_OnFocused : &style.m_Focused, &style.m_OnNormal};
        EXPECT_EQ(expected[c.shown], &shown) << c.what;
    }
    GetGUIState().m_Enabled = 1;
}

// Drawing

TEST_F(GUIStyleTest, DrawRoundsTheRectAndGrowsTheBackgroundByTheOverflow)
{
    Texture2D* background = MakeTexture();
    m_Style.m_Normal.m_Background = background->GetInstanceID();
    // Four different values make a swapped pair of sides visible in the recorded borders.
    m_Style.m_Border = RectOffset{4, 5, 6, 7};
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              // The edges are rounded, not the size. Horizontally 0.4 goes to 0 and 10.6 to 11,
              // giving width 11; vertically 0.6 goes to 1 and 10.8 to 11, giving height 10.
              m_Style.Draw(gui, Rectf(0.4f, 0.6f, 10.2f, 10.2f), GUIContent(), false, false, false, false);
              // The style is changed between draws of the same repaint, so each Draw has to read
              // the current fields.
              m_Style.m_Overflow = RectOffset{1, 2, 3, 4};
              m_Style.Draw(gui, Rectf(0.4f, 0.6f, 10.2f, 10.2f), GUIContent(), false, false, false, false);
              // A fixed size replaces the rect's.
              m_Style.m_Overflow = RectOffset{};
              m_Style.m_FixedWidth = 20.0f;
              m_Style.Draw(gui, Rectf(5, 5, 10, 10), GUIContent(), false, false, false, false);
          });
    const std::vector<DrawnQuad> quads = m_Backend.Of(background);
    ASSERT_EQ(3u, quads.size());
    EXPECT_TRUE(RectIs(quads[0].rect, 0, 1, 11, 10));
    // The overflow moves the rounded rect (0, 1, 11, 10) out by 1 left, 2 right, 3 top and 4
    // bottom: x -1, y 1 - 3 = -2, width 11 + 3 = 14, height 10 + 7 = 17.
    EXPECT_TRUE(RectIs(quads[1].rect, -1, -2, 14, 17));
    EXPECT_TRUE(RectIs(quads[2].rect, 5, 5, 20, 10));
    // The recorder stores left, right, top, bottom, and its plain DrawTexture stores zeros. These
    // values therefore also show that the bordered call was taken.
    EXPECT_EQ(4, quads[0].borders[0]);
    EXPECT_EQ(5, quads[0].borders[1]);
    EXPECT_EQ(6, quads[0].borders[2]);
    EXPECT_EQ(7, quads[0].borders[3]);
    // The background is drawn in untinted opaque white, since nothing here changes the GUI colour.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255).GetUInt32(), quads[0].color.GetUInt32());
}

TEST_F(GUIStyleTest, OnlyRowsOutsideTheClipAreCulled)
{
    Texture2D* background = MakeTexture();
    m_Style.m_Normal.m_Background = background->GetInstanceID();
    const Rectf clip(0, 0, 100, 50);
    OnGUI(
        kGUIRepaint,
        [&](GUIState& gui)
        {
            // The visible rows are 0 to 50. A rect ending at -10 or starting at 60 is culled, but
            // one that just touches an edge, ending at 0 or starting at 50, is still drawn. The
            // rect at x 200 is drawn too, because the horizontal position is not tested.
            const struct
            {
                Rectf rect;
                bool drawn;
            } cases[] = {
                {Rectf(10, -30, 20, 20), false}, {Rectf(10, 60, 20, 20), false},
                {Rectf(200, 10, 20, 20), true},  {Rectf(10, -20, 20, 20), true},
                {Rectf(10, 50, 20, 20), true},
            };
            for (const auto& c : cases)
            {
                // Earlier rows share this OnGUI bracket, so the recorder is emptied to judge one
                // draw at a time.
                m_Backend.Clear();
                m_Style.Draw(gui, c.rect, GUIContent(), false, false, false, false);
                EXPECT_EQ(c.drawn, !m_Backend.quads.empty()) << c.rect.x << ", " << c.rect.y;
                if (!m_Backend.quads.empty())
                {
                    EXPECT_TRUE(RectIs(m_Backend.quads[0].clip, 0, 0, 100, 50));
                }
            }
        },
        Vector2f(0, 0), &clip);
}

TEST_F(GUIStyleTest, TheClipMatrixMapsTheClipRectOntoTheOpaqueInterior)
{
    SetGUIClipRect(Rectf(10, 20, 100, 50));
    const Matrix4x4f& m = m_Device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    // The opaque interior is 14 of 16 texels, 0.875 of the texture. Spread over the clip size this
    // gives 0.875 / 100 = 0.00875 across and 0.875 / 50 = 0.0175 down.
    EXPECT_NEAR(0.00875f, m.Get(0, 0), 1e-7f);
    EXPECT_NEAR(0.0175f, m.Get(1, 1), 1e-7f);
    // The clip's left edge has to land one texel in, at 1 / 16 = 0.0625, so the shift is 0.0625 -
    // 10 x 0.00875 = -0.025. Vertically it is 0.0625 - 20 x 0.0175 = -0.2875.
    EXPECT_NEAR(-0.025f, m.Get(0, 3), 1e-7f);
    EXPECT_NEAR(-0.2875f, m.Get(1, 3), 1e-6f);
    // The third row ignores the incoming z and yields a constant 1.
    EXPECT_EQ(0.0f, m.Get(2, 2));
    EXPECT_EQ(1.0f, m.Get(2, 3));
    EXPECT_TRUE(RectIs(GetGUIClipRect(), 10, 20, 100, 50));

    // Texel under a point (x, y) of GUI space.
    auto alphaAt = [](const Matrix4x4f& matrix, float x, float y)
    {
        const float u = matrix.Get(0, 0) * x + matrix.Get(0, 3);
        const float v = matrix.Get(1, 1) * y + matrix.Get(1, 3);
        // This is checked before the casts below, because converting an infinite or NaN float to
        // int is undefined.
        EXPECT_TRUE(std::isfinite(u) && std::isfinite(v)) << x << ", " << y;
        // Clamping does what clamped texture addressing does: a point far outside the clip reads
        // the outermost texel, which is transparent.
        const int tx = std::clamp(static_cast<int>(std::floor(u * 16.0f)), 0, 15);
        const int ty = std::clamp(static_cast<int>(std::floor(v * 16.0f)), 0, 15);
        return GUIClipTexturePixel(tx, ty);
    };
    // Half a pixel inside the corner gives u = 10.5 x 0.00875 - 0.025 = 0.066875, which times 16
    // is 1.07, the first opaque texel. At x 9.5 the product is 0.93, so texel 0 of the frame is
    // read.
    EXPECT_EQ(255, alphaAt(m, 10.5f, 20.5f));
    EXPECT_EQ(255, alphaAt(m, 109.5f, 69.5f));
    EXPECT_EQ(0, alphaAt(m, 9.5f, 40.0f));
    EXPECT_EQ(0, alphaAt(m, 50.0f, 70.5f));

    // Without area nothing is visible, and no coordinate is infinite or NaN (x 0 included).
    for (const Rectf& empty : {Rectf(0, 0, 0, 10), Rectf(5, 5, 10, 0), Rectf(5, 5, -3, -3)})
    {
        SetGUIClipRect(empty);
        const Matrix4x4f& e = m_Device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
        // At x 0 an infinite scale would turn into NaN. The fixed y of 7 lies within the rows of
        // the first rect, and x 5 and 7 lie within the columns of the second, so a missing extent
        // in one direction has to hide everything.
        for (float x : {-100.0f, 0.0f, 5.0f, 7.0f, 1000.0f})
            EXPECT_EQ(0, alphaAt(e, x, 7.0f)) << empty.width << " x " << empty.height << " at " << x;
    }
}

TEST_F(GUIStyleTest, TheClipTextureIsAnOpaqueSquareInATransparentFrame)
{
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    // A second call has to return the same texture; it is made once and then shared.
    EXPECT_EQ(texture, GetGUIClipTexture());
    EXPECT_EQ(16, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_EQ(13, texture->GetHideFlags());
    const uint8_t* pixels = texture->GetRawImageData();
    ASSERT_NE(pixels, nullptr);
    int opaque = 0;
    for (int i = 0; i < 256; ++i)
        opaque += pixels[i] == 255 ? 1 : 0;
    // A transparent frame one texel wide leaves 14 x 14 = 196 of the 256 texels opaque.
    EXPECT_EQ(14 * 14, opaque);
    EXPECT_EQ(0, pixels[0]);
    // Index 17 is row 1, column 1, the first texel inside the frame. The next check reads row 15,
    // column 7, in the frame's last row.
    EXPECT_EQ(255, pixels[16 + 1]);
    EXPECT_EQ(0, pixels[16 * 15 + 7]);
    Halvo::Material* blend = GetGUIBlendMaterial();
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(13, blend->GetHideFlags());
    EXPECT_EQ(blend, GetGUIBlendMaterial());
    // Text has a material of its own, so changes made to one do not reach the other.
    EXPECT_NE(GetGUITextMaterial(), blend);
}

TEST_F(GUIStyleTest, SelectionAndCursorBarsSitAtTheCursorPositions)
{
    m_Style.m_TextClipping = 0;
    // Ten-pixel characters: index 1 at x 10, index 3 at x 30, the end (4) at 40.
    const GUIContent content = Content(UTF16String("xxxx"));
    const ColorRGBAf cursor(1, 0, 0, 1);
    const ColorRGBAf selection(0, 0, 1, 1);
    Texture* white = GetWhiteTexture();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              // Of the last two flags, the first is keyboard focus and the second asks for the
              // composition underline. The indices 1 and 3 bound the selection.
              m_Style.DrawWithTextSelection(gui, Rectf(0, 0, 100, 20), content, false, false, false, true,
                                            false, 1, 3, cursor, selection);
          });
    std::vector<DrawnQuad> bars = m_Backend.Of(white);
    // A range that is not empty gives the selection bar alone, with no cursor bar beside it.
    ASSERT_EQ(1u, bars.size());
    // The bar runs from x 10 to x 30 and includes the column of the end position, so it is 21
    // wide.
    EXPECT_TRUE(RectIs(bars[0].rect, 10, 0, 21, kLineHeight));
    EXPECT_EQ(ColorRGBA32(selection).GetUInt32(), bars[0].color.GetUInt32());
    EXPECT_EQ(1u, m_Backend.texts.size());

    // A cursor at the end of a text reaching the right edge moves one pixel in.
    const float ends[][2] = {{40.0f, 39.0f}, {41.0f, 40.0f}};
    for (const auto& end : ends)
    {
        m_Backend.Clear();
        OnGUI(kGUIRepaint,
              [&](GUIState& gui)
              {
                  // Equal indices mean an empty selection, which draws the cursor. At width 40 the
                  // end position 40 is just past the last column and becomes 39; at width 41 it
                  // already is the last column and stays.
                  m_Style.DrawWithTextSelection(gui, Rectf(0, 0, end[0], 20), content, false, false, false,
                                                true, false, 4, 4, cursor, selection);
              });
        bars = m_Backend.Of(white);
        ASSERT_EQ(1u, bars.size());
        EXPECT_TRUE(RectIs(bars[0].rect, end[1], 0, 1, kLineHeight)) << "rect width " << end[0];
        EXPECT_EQ(ColorRGBA32(cursor).GetUInt32(), bars[0].color.GetUInt32());
    }

    // Without keyboard focus neither is drawn; DrawCursor draws the bar on its own.
    m_Backend.Clear();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              m_Style.DrawWithTextSelection(gui, Rectf(0, 0, 100, 20), content, false, false, false, false,
                                            false, 1, 3, cursor, selection);
              // This is checked inside the bracket, before DrawCursor adds its own bar to the same
              // recorder.
              EXPECT_TRUE(m_Backend.Of(white).empty());
              m_Style.DrawCursor(gui, Rectf(0, 0, 100, 20), content, 1, cursor);
          });
    bars = m_Backend.Of(white);
    ASSERT_EQ(1u, bars.size());
    EXPECT_TRUE(RectIs(bars[0].rect, 10, 0, 1, kLineHeight));
}

TEST_F(GUIStyleTest, ASelectionOverLinesAndACompositionUnderline)
{
    m_Style.m_WordWrap = true;
    // "xxxx xxxx" wraps at 50 into two lines of four.
    const GUIContent content = Content(UTF16String("xxxx xxxx"));
    const Rectf rect(0, 0, 50, 100);
    const Vector2f p1 = m_Style.GetCursorPixelPosition(rect, content, 2);
    const Vector2f p2 = m_Style.GetCursorPixelPosition(rect, content, 7);
    // The bars below make sense only if the two indices are on different lines, so the test stops
    // here if the text did not wrap.
    ASSERT_GT(p2.y, p1.y);
    Texture* white = GetWhiteTexture();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              // The indices are passed in reverse, 7 then 2, as when selecting backwards. The bars
              // must still start at the smaller one.
              m_Style.DrawWithTextSelection(gui, rect, content, false, false, false, true, false, 7, 2,
                                            ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
          });
    std::vector<DrawnQuad> bars = m_Backend.Of(white);
    ASSERT_EQ(3u, bars.size());
    EXPECT_TRUE(RectIs(bars[0].rect, p1.x, p1.y, 50 - p1.x, kLineHeight));
    EXPECT_TRUE(RectIs(bars[1].rect, 0, p1.y + kLineHeight, 50, p2.y - p1.y - kLineHeight));
    EXPECT_TRUE(RectIs(bars[2].rect, 0, p2.y, p2.x + 1, kLineHeight));

    // The composition: an underline per line, then the cursor at its end.
    m_Backend.Clear();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              // The composition flag is set now, so the same range gets underlines in place of the
              // selection bars.
              m_Style.DrawWithTextSelection(gui, rect, content, false, false, false, true, true, 2, 7,
                                            ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
          });
    bars = m_Backend.Of(white);
    ASSERT_EQ(3u, bars.size());
    const float thickness = 1.0f; // max(1, 20 x 0.03)
    // The underline's top is at 19 - 1 = 18 below the top of its line. The first piece runs from
    // index 2 to the right edge plus one, the second from the left edge to index 7 plus one.
    EXPECT_TRUE(RectIs(bars[0].rect, p1.x, p1.y + 19.0f - thickness, 50 - p1.x + 1, thickness));
    EXPECT_TRUE(RectIs(bars[1].rect, 0, p1.y + 20.0f + 19.0f - thickness, p2.x + 1, thickness));
    EXPECT_TRUE(RectIs(bars[2].rect, p2.x, p2.y, 1, kLineHeight));
}

// A script's negative font size gives a negative line height (the layout itself drops the size on this
// font): the underline must still end rather than step back up the lines for ever.
TEST_F(GUIStyleTest, ACompositionUnderlineEndsWithANegativeLineHeight)
{
    m_Style.m_WordWrap = true;
    // Text, rect and indices match the composition case of the previous test, so only the font
    // size accounts for the different count of quads.
    m_Style.m_FontSize = -16;
    const GUIContent content = Content(UTF16String("xxxx xxxx"));
    const Rectf rect(0, 0, 50, 100);
    EXPECT_LT(m_Style.GetLineHeight(), 0.0f);
    // The two indices still sit on separate lines, so the underline really has several lines to
    // cover.
    ASSERT_GT(m_Style.GetCursorPixelPosition(rect, content, 7).y,
              m_Style.GetCursorPixelPosition(rect, content, 2).y);
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              m_Style.DrawWithTextSelection(gui, rect, content, false, false, false, true, true, 2, 7,
                                            ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
          });
    // The last line's piece and the cursor.
    EXPECT_EQ(2u, m_Backend.Of(GetWhiteTexture()).size());
}

TEST_F(GUIStyleTest, DisabledDrawsAtHalfAlphaWithoutCursorOrSelection)
{
    Texture2D* background = MakeTexture();
    Texture2D* image = MakeTexture(8, 8);
    m_Style.m_Normal.m_Background = background->GetInstanceID();
    m_Style.m_Normal.m_TextColor = ColorRGBAf(0, 1, 0, 1);
    const GUIContent content = Content(UTF16String("xxxx"), image->GetInstanceID());
    for (int enabled : {1, 0})
    {
        m_Backend.Clear();
        OnGUI(kGUIRepaint,
              [&](GUIState& gui)
              {
                  gui.m_Enabled = enabled;
                  m_Style.DrawWithTextSelection(gui, Rectf(0, 0, 100, 20), content, false, false, false, true,
                                                false, 1, 3, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
                  m_Style.DrawCursor(gui, Rectf(0, 0, 100, 20), content, 1, ColorRGBAf(1, 0, 0, 1));
              });
        // Half of 255 is 127.5, which rounds up to 128.
        const uint8_t alpha = enabled ? 255 : 128;
        ASSERT_EQ(1u, m_Backend.Of(background).size()) << enabled;
        EXPECT_EQ(alpha, m_Backend.Of(background)[0].color.a) << enabled;
        ASSERT_EQ(1u, m_Backend.Of(image).size()) << enabled;
        EXPECT_EQ(alpha, m_Backend.Of(image)[0].color.a) << enabled;
        ASSERT_EQ(1u, m_Backend.texts.size()) << enabled;
        EXPECT_EQ(enabled ? 1.0f : 0.5f, m_Backend.texts[0].color.a);
        // Disabling scales only the alpha; the colour channels keep the style's values.
        EXPECT_EQ(1.0f, m_Backend.texts[0].color.g);
        // Selection and the separate cursor only while enabled.
        EXPECT_EQ(enabled ? 2u : 0u, m_Backend.Of(GetWhiteTexture()).size()) << enabled;
    }
}

TEST_F(GUIStyleTest, AnImageBesideTextShrinksToTheRoomLeftButNeverGrows)
{
    const struct
    {
        float width;
        int imagePosition;
        Rectf image;
        Rectf text;
    } cases[] = {
        // Image left: (50 - 26) / 64 of the image fits; the text follows one pixel after it.
        {50.0f, 0, Rectf(0, 4, 24, 12), Rectf(25, 0, 26, 20)},
        {500.0f, 0, Rectf(0, 0, 64, 32), Rectf(65, 6, 26, 20)},
        // Image above: the height left after the text line limits it.
        {500.0f, 1, Rectf(0, 0, 40, 20), Rectf(7, 20, 26, 20)},
        // Image only: scaled to fit, never grown.
        {32.0f, 2, Rectf(0, 0, 32, 16), Rectf(0, 0, 0, 0)},
        {500.0f, 3, Rectf(0, 0, 0, 0), Rectf(0, 0, 26, 20)},
    };
    for (const auto& c : cases)
    {
        const Rectf content(0, 0, c.width, 40);
        const float imageHeight = c.imagePosition == 1 ? 33.0f : 32.0f;
        const float imageWidth = c.imagePosition == 1 ? 66.0f : 64.0f;
        // The placement is a static function of plain numbers, so no event, font or drawing is
        // needed. Text of 26 x 20 is passed in each row, with alignment 0 and no offset.
        const GUIStyle::ContentPlacement placement = GUIStyle::CalcImageAndTextRects(
            content, imageWidth, imageHeight, 26.0f, 20.0f, c.imagePosition, 0, Vector2f(0, 0));
        // In the first row 24 / 64 = 0.375 scales the height to 12, centred on the 20 high text at
        // y 4. In the image-above row 40 - 20 = 20 is left, so 66 x 33 shrinks to 40 x 20, and the
        // text is centred under it at (40 - 26) / 2 = 7.
        EXPECT_TRUE(RectIs(placement.imageRect, c.image.x, c.image.y, c.image.width, c.image.height))
            << c.width << " position " << c.imagePosition;
        EXPECT_TRUE(RectIs(placement.textRect, c.text.x, c.text.y, c.text.width, c.text.height))
            << c.width << " position " << c.imagePosition;
    }
    // Middle centre moves the block by half the room left; the content offset adds on.
    const GUIStyle::ContentPlacement centred = GUIStyle::CalcImageAndTextRects(
        Rectf(10, 10, 100, 40), 0.0f, 0.0f, 26.0f, 20.0f, 3, 4, Vector2f(2, 3));
    // Horizontally 10 + (100 - 26) / 2 + 2 = 49, and vertically 10 + (40 - 20) / 2 + 3 = 23.
    EXPECT_TRUE(RectIs(centred.textRect, 49, 23, 26, 20));
}

TEST_F(GUIStyleTest, ClippedContentOutsideTheVisibleRectDrawsNothing)
{
    Texture2D* image = MakeTexture(8, 8);
    m_Style.m_TextClipping = 1;
    m_Style.m_ImagePosition = 0;
    // Twelve characters of ten pixels are 120 wide, far more than the 30 wide rects used below, so
    // the content needs clipping.
    const GUIContent content = Content(UTF16String("xxxxxxxxxxxx"), image->GetInstanceID());
    const Rectf clip(0, 0, 100, 50);
    OnGUI(
        kGUIRepaint,
        [&](GUIState& gui)
        {
            // Too wide for its rect, which lies beside the visible clip: neither text nor image.
            m_Style.Draw(gui, Rectf(150, 10, 30, 20), content, false, false, false, false);
            EXPECT_TRUE(m_Backend.texts.empty());
            EXPECT_TRUE(m_Backend.Of(image).empty());
            // Partly visible: drawn through the content rect cut to the clip, then the clip is back.
            m_Style.Draw(gui, Rectf(80, 10, 30, 20), content, false, false, false, false);
            // A failed ASSERT returns only from this lambda, so OnGUI still pops the clip and
            // closes its bracket.
            ASSERT_EQ(1u, m_Backend.texts.size());
            // The rect spans x 80 to 110 and the visible clip ends at 100, so a width of 20 is
            // left.
            EXPECT_TRUE(RectIs(m_Backend.texts[0].clip, 80, 10, 20, 20));
            // The narrower clip must be gone after the draw, or whatever is drawn next would be
            // cut to this control.
            EXPECT_TRUE(RectIs(GetGUIClipRect(), 0, 0, 100, 50));
        },
        Vector2f(0, 0), &clip);
}

TEST_F(GUIStyleTest, DrawControlHoversMarksTheMouseAndSetsTooltips)
{
    Texture2D* normal = MakeTexture();
    Texture2D* hover = MakeTexture();
    Texture2D* active = MakeTexture();
    m_Style.m_Normal.m_Background = normal->GetInstanceID();
    m_Style.m_Hover.m_Background = hover->GetInstanceID();
    m_Style.m_Active.m_Background = active->GetInstanceID();
    GUIContent content = Content(UTF16String("b"));
    content.m_Tooltip = UTF16String("tip");
    const Rectf rect(10, 10, 50, 20);
    const struct
    {
        Vector2f mouse;
        int hot;
        Texture2D* shown;
        bool mouseUsed;
        bool tooltip;
    } cases[] = {
        {Vector2f(20, 15), 0, hover, true, true},   {Vector2f(20, 15), 7, active, true, true},
        {Vector2f(20, 15), 99, normal, true, true}, {Vector2f(5, 5), 0, normal, false, false},
        {Vector2f(5, 5), 7, normal, false, true},
    };
    for (const auto& c : cases)
    {
        m_Backend.Clear();
        OnGUI(
            kGUIRepaint,
            [&](GUIState& gui)
            {
                // The control drawn below has id 7, so 7 means it is pressed, 99 that another
                // control holds the mouse, and 0 that none does. Another hot control suppresses
                // the hover look, but the mouse still counts as used.
                GetGUIRunState().m_HotControl = c.hot;
                // The flag is cleared here so that the check after DrawControl sees only what this
                // call set.
                gui.m_MouseUsed = 0;
                m_Style.DrawControl(gui, rect, content, 7, false);
                EXPECT_EQ(c.mouseUsed ? 1 : 0, gui.m_MouseUsed) << c.hot;
                // The fourth row expects no tooltip after three rows that set one, so a tooltip
                // must not carry over between brackets. In the last row the pressed control keeps
                // its tooltip although the mouse has left it.
                EXPECT_EQ(c.tooltip, gui.m_MouseTooltip.has_value()) << c.hot;
                EXPECT_FALSE(gui.m_KeyboardTooltip.has_value());
            },
            c.mouse);
        // The hot control is global run state, so it is released before the next pass.
        GetGUIRunState().m_HotControl = 0;
        ASSERT_FALSE(m_Backend.quads.empty());
        EXPECT_EQ(c.shown, m_Backend.quads[0].texture) << c.mouse.x << ", hot " << c.hot;
    }

    // Id 0 is no control: with no hot and no keyboard control it is hovered, never pressed or focused.
    Texture2D* focused = MakeTexture();
    // A focused background is supplied so that wrong focus would show. Without it, focus would
    // fall back to the hover look and be hard to tell apart.
    m_Style.m_Focused.m_Background = focused->GetInstanceID();
    for (const Vector2f& mouse : {Vector2f(20, 15), Vector2f(5, 5)})
    {
        m_Backend.Clear();
        OnGUI(
            kGUIRepaint,
            [&](GUIState& gui)
            {
                // With nothing hot and no keyboard control, both fields hold 0 and equal this id,
                // so comparing ids alone would report it as pressed and focused.
                m_Style.DrawControl(gui, rect, content, 0, false);
                EXPECT_FALSE(gui.m_KeyboardTooltip.has_value());
            },
            mouse);
        ASSERT_FALSE(m_Backend.quads.empty());
        EXPECT_EQ(mouse.x == 20 ? hover : normal, m_Backend.quads[0].texture) << mouse.x;
    }
    // The focused background is removed again so that focus falls back to the hover background in
    // the last case.
    m_Style.m_Focused.m_Background = 0;

    // Keyboard focus shows (focus as hover here) and gives the keyboard tooltip.
    m_Backend.Clear();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              // The mouse is at its default place far outside the rect, so the hover background
              // and the tooltip can come only from keyboard focus.
              gui.m_KeyboardControl = 7;
              m_Style.DrawControl(gui, rect, content, 7, false);
              EXPECT_TRUE(gui.m_KeyboardTooltip.has_value());
              gui.m_KeyboardControl = 0;
          });
    ASSERT_FALSE(m_Backend.quads.empty());
    EXPECT_EQ(hover, m_Backend.quads[0].texture);
}
} // namespace
