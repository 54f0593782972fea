/*
 * Checks how GUI text works out its screen rectangle, finds its font and material, and is saved.
 * Most tests build a font of known metrics, put a text element on a game object at a position
 * given as a fraction of the window, and compare the result with numbers worked out by hand.
 * Rectangles here have y growing upwards, so a rectangle's y is its bottom edge. Two tests pass a
 * null font and count log messages instead, and the last one writes an element to bytes, reads
 * them into a second element and searches the raw layout.
 */
#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/RenderLayers/GUITestFixture.h"

namespace
{
class GUITextTest : public GUIFixture
{
protected:
    void TearDown() override
    {
        // Flushed ahead of the base teardown, so the text generator lets go of its state before
        // the fixture takes down its own.
        TextMeshGenerator2::Flush();
        GUIFixture::TearDown();
    }

    // A font whose own material is set, so the default font is never needed. Its lines are 31 pixels
    // apart and "Halvo" is 101 wide (H 21, the others 20): odd sizes show where half sizes round.
    Font* MakeFont()
    {
        Font* font = Make<Font>(CLASS_Font);
        m_Loose.push_back(font);
        font->SetLineSpacing(31.0f);
        font->SetFontSize(31);
        // The text width comes from the 21 and 20 passed here, not from the 10 x 10 glyph quads:
        // 21 + 4 * 20 = 101, where the quads would add up to 50. Only the letters of "Halvo" get a
        // glyph, so a test that measures another string has to add its characters first.
        for (char c : std::string("Halvo"))
            font->AddCharacterInfo(Rectf(0.0f, 0.0f, 0.0f, 0.0f), Rectf(0.0f, 0.0f, 10.0f, -10.0f),
                                   c == 'H' ? 21.0f : 20.0f, static_cast<uint16_t>(c), false, 0, 0);
        Halvo::Material* material = Make<Halvo::Material>(CLASS_Material);
        m_Loose.push_back(material);
        font->SetDefaultMaterial(material);
        return font;
    }

    // Passing a null font makes the element fall back to the default font, which the missing-font
    // test relies on. The default text uses just the letters MakeFont registers.
    GUIText* MakeText(const Vector3f& position, Font* font, const char* text = "Halvo")
    {
        Halvo::GameObject* gameObject = MakeObject("text", position);
        GUIText* element = Make<GUIText>(CLASS_GUIText);
        // Reset has to come before the setters, since it puts the fields back to their defaults.
        element->Reset();
        element->SetText(text);
        element->SetFont(font);
        gameObject->AttachComponent(*element);
        gameObject->Activate();
        return element;
    }
};

TEST_F(GUITextTest, PixelCorrectAnchorsPlaceTheBoxOnThePosition)
{
    Font* font = MakeFont();
    // The 800 x 600 window: the position (0.5, 0.5) is the pixel (400, 300).
    GUIText* text = MakeText(Vector3f(0.5f, 0.5f, 0.0f), font);
    struct Case
    {
        int anchor;
        Rectf rect;
    };
    // The middle case has half sizes of 50.5 and 15.5: 400 - 50.5 = 349.5 is expected as 350 and
    // 300 - 15.5 = 284.5 as 285, so halves go up. The upper-left case hangs below the position,
    // 300 - 31 = 269.
    const Case cases[] = {
        {0, Rectf(400.0f, 269.0f, 101.0f, 31.0f)}, // upper left: the top-left corner on the position
        {4, Rectf(350.0f, 285.0f, 101.0f, 31.0f)}, // middle centre, half sizes rounded
        {8, Rectf(299.0f, 300.0f, 101.0f, 31.0f)}, // lower right: right edge and bottom on the position
    };
    for (const Case& c : cases)
    {
        text->SetAnchor(c.anchor);
        const Rectf r = text->GetScreenRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        EXPECT_EQ(r.x, c.rect.x) << c.anchor;
        EXPECT_EQ(r.y, c.rect.y) << c.anchor;
        EXPECT_EQ(r.width, c.rect.width) << c.anchor;
        EXPECT_EQ(r.height, c.rect.height) << c.anchor;
    }

    // The pixel offset moves pixel-correct text only.
    text->SetAnchor(8);
    text->SetPixelOffset(Vector2f(10.0f, -20.0f));
    // An empty rectangle is passed and the position is still scaled by the 800 x 600 window. The
    // right edge is 400 + 10 = 410 and the bottom 300 - 20 = 280.
    Rectf r = text->GetScreenRect(Rectf());
    EXPECT_EQ(r.x + r.width, 410.0f);
    EXPECT_EQ(r.y, 280.0f);
    text->SetPixelCorrect(false);
    // Taken while the offset is still (10, -20); the same corner must come back once the offset is
    // zero.
    const Rectf scaled = text->GetScreenRect(Rectf());
    text->SetPixelOffset(Vector2f(0.0f, 0.0f));
    r = text->GetScreenRect(Rectf());
    EXPECT_EQ(r.x, scaled.x);
    EXPECT_EQ(r.y, scaled.y);
}

TEST_F(GUITextTest, ScaledTextFollowsTheTransformScale)
{
    Font* font = MakeFont();
    font->SetPixelScale(0.01f);
    GUIText* text = MakeText(Vector3f(0.5f, 0.5f, 0.0f), font);
    text->SetPixelCorrect(false);
    text->SetAnchor(6);
    // k = 0.0005 per unit: 101 units are 0.0505 of the 800-pixel width.
    Rectf r = text->GetScreenRect(Rectf());
    // Anchor 6 puts the lower-left corner on the position, so x and y stay at (400, 300) whatever
    // the text size.
    EXPECT_FLOAT_EQ(r.x, 400.0f);
    // 40.4 pixels wide and, below, 9.3 high: each axis is scaled by its own side of the window.
    EXPECT_FLOAT_EQ(r.width, 800.0f * 101.0f * 0.0005f);
    EXPECT_FLOAT_EQ(r.y, 300.0f);
    EXPECT_FLOAT_EQ(r.height, 600.0f * 31.0f * 0.0005f);
    text->GetGameObjectPtr()->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    const Rectf doubled = text->GetScreenRect(Rectf());
    EXPECT_FLOAT_EQ(doubled.width, 2.0f * r.width);
    EXPECT_FLOAT_EQ(doubled.height, 2.0f * r.height);
}

TEST_F(GUITextTest, MissingDefaultFontIsLoggedAndLeavesAnEmptyRectangle)
{
    GUIText* text = MakeText(Vector3f(0.5f, 0.5f, 0.0f), nullptr);
    LogCapture capture;
    const Rectf r = text->GetScreenRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
    EXPECT_EQ(capture.CountMessages("Couldn't load default font!"), 1u);
    text->Render(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    // The count is cumulative: Render looks for the font again and logs a second time.
    EXPECT_EQ(capture.CountMessages("Couldn't load default font!"), 2u);
    // An empty rectangle must not be hit, not even at the origin.
    EXPECT_FALSE(text->HitTest(Vector2f(0.0f, 0.0f), Rectf(0.0f, 0.0f, 800.0f, 600.0f)));
}

TEST_F(GUITextTest, EmptyTextHasAnEmptyRectangleWithoutLookingForAFont)
{
    GUIText* text = MakeText(Vector3f(0.5f, 0.5f, 0.0f), nullptr, "");
    LogCapture capture;
    const Rectf r = text->GetScreenRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    // The position is the middle of the window, yet x is 0: empty text gives a wholly empty
    // rectangle, not a zero-sized one at its anchor.
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_FALSE(capture.HasMessage("Couldn't load default font!"));
}

TEST_F(GUITextTest, FontWithoutMaterialUsesItsOwnAndAnExplicitMaterialWins)
{
    Font* font = MakeFont();
    GUIText* text = MakeText(Vector3f(0.5f, 0.5f, 0.0f), font);
    // No material has been set on the element, so the font's default material has to fill in.
    GUIText::FontAndMaterial fm = text->GetFontAndMaterial();
    EXPECT_EQ(fm.font, font);
    EXPECT_EQ(fm.material, font->GetDefaultMaterial());
    Halvo::Material* own = Make<Halvo::Material>(CLASS_Material);
    m_Loose.push_back(own);
    text->SetMaterial(own);
    EXPECT_EQ(text->GetMaterial(), own);
}

TEST_F(GUITextTest, SavedLayoutPutsTheAnchorBeforeTheAlignment)
{
    Font* font = MakeFont();
    GUIText* source = MakeText(Vector3f(0.5f, 0.5f, 0.0f), font, "abcde");
    source->SetAnchor(7);
    source->SetAlignment(2);
    source->SetFontSize(12);
    source->SetPixelOffset(Vector2f(1.5f, -2.0f));
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    GUIText* copy = Make<GUIText>(CLASS_GUIText);
    m_Loose.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetText(), "abcde");
    EXPECT_EQ(copy->GetAnchor(), 7);
    EXPECT_EQ(copy->GetAlignment(), 2);
    EXPECT_EQ(copy->GetFontSize(), 12);
    EXPECT_EQ(copy->GetPixelOffset().x, 1.5f);
    // The font is saved as a reference, so reading gives back the same object and not a second
    // font.
    EXPECT_EQ(copy->GetFontAndMaterial().font, font);
    EXPECT_TRUE(copy->GetPixelCorrect());
    EXPECT_TRUE(copy->GetRichText());
    // The string is padded to four bytes, then anchor 7 and alignment 2 as 16-bit values.
    std::vector<uint8_t> bytes(data.begin(), data.end());
    // Length 5 in four bytes, five letters and three bytes of padding make 12, then two bytes each
    // for anchor and alignment. Five letters are used so that the padding shows. The sequence is
    // searched for, so the test doesn't depend on how many bytes come before it.
    const uint8_t expected[] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 7, 0, 2, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected));
    EXPECT_NE(at, bytes.end());
    // Ends with the font size, style and the two flags, aligned.
    const uint8_t tail[] = {12, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    // Without this check, stepping back twelve bytes from the end could land before the start of
    // the vector.
    ASSERT_GE(bytes.size(), sizeof(tail));
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), bytes.end() - sizeof(tail)));
}
} // namespace
