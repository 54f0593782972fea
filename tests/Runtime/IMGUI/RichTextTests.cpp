// Rich-text tags into format changes: positions, flags and values, colour names and codes, quads, and
// the rule that improperly nested markup applies nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/RichText.h"
#include "Runtime/IMGUI/TextUtil.h"

namespace
{
std::vector<TextFormatChange> Parse(const char* text)
{
    std::vector<TextFormatChange> changes;
    ParseRichText(UTF16String(text), changes);
    return changes;
}

struct RGBA
{
    int r, g, b, a;
};

void ExpectColor(const ColorRGBA32& color, RGBA expected, const std::string& what)
{
    EXPECT_EQ(color.r, expected.r) << what;
    EXPECT_EQ(color.g, expected.g) << what;
    EXPECT_EQ(color.b, expected.b) << what;
    EXPECT_EQ(color.a, expected.a) << what;
}

TEST(RichTextTest, BoldTagsGiveAnOpeningAndAClosingChange)
{
    const std::vector<TextFormatChange> changes = Parse("<b>bold</b>");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].start, 0);
    EXPECT_EQ(changes[0].length, 3);
    EXPECT_EQ(changes[0].flags, 1);
    EXPECT_EQ(changes[1].start, 7);
    EXPECT_EQ(changes[1].length, 4);
    EXPECT_EQ(changes[1].flags, 0x8001);
    // Capitals match; a longer name is no tag.
    EXPECT_EQ(Parse("<B>x</B>").size(), 2u);
    EXPECT_TRUE(Parse("<bold>x</bold>").empty());
    EXPECT_TRUE(Parse("a < b").empty());
}

TEST(RichTextTest, ColourValuesByCodeAndByName)
{
    const struct
    {
        const char* value;
        RGBA color;
    } cases[] = {
        {"#f00", {255, 0, 0, 255}},
        {"#F0F", {255, 0, 255, 255}},
        {"#0f08", {0, 255, 0, 136}},
        {"#FF000080", {255, 0, 0, 128}},
        {"#102030", {16, 32, 48, 255}},
        {"\"red\"", {255, 0, 0, 255}},
        {"'lime'", {0, 255, 0, 255}},
        {"RED", {255, 0, 0, 255}},
        {"lightblue", {173, 216, 230, 255}},
        {"magenta", {255, 0, 255, 255}},
        // Neither a name nor a code: opaque white.
        {"#12", {255, 255, 255, 255}},
        {"reddish", {255, 255, 255, 255}},
        {"\"red'", {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("<color=") + c.value + ">x</color>";
        const std::vector<TextFormatChange> changes = Parse(text.c_str());
        ASSERT_EQ(changes.size(), 2u) << text;
        EXPECT_EQ(changes[0].flags, 4) << text;
        ExpectColor(changes[0].format.color, c.color, text);
    }
}

TEST(RichTextTest, ValuesKeepTheirFirstAndLastCharactersUnlessQuoted)
{
    // A value such as 151 keeps its digits: only a pair of quotes is stripped.
    const struct
    {
        const char* text;
        int size;
    } cases[] = {{"<size=151>x</size>", 151}, {"<size=\"20\">x</size>", 20}, {"<size=abc>x</size>", 0}};
    for (const auto& c : cases)
    {
        const std::vector<TextFormatChange> changes = Parse(c.text);
        ASSERT_EQ(changes.size(), 2u) << c.text;
        EXPECT_EQ(changes[0].flags, 8) << c.text;
        EXPECT_EQ(changes[0].format.size, c.size) << c.text;
    }
    const std::vector<TextFormatChange> material = Parse("<material=1>x</material>");
    ASSERT_EQ(material.size(), 2u);
    EXPECT_EQ(material[0].flags, 0x10);
    EXPECT_EQ(material[0].format.material, 1);
}

TEST(RichTextTest, ImproperNestingAppliesNoMarkup)
{
    const char* const invalid[] = {
        "<b><i>x</b></i>",   // closed in the wrong order
        "<size=20>x",        // never closed
        "x</b>",             // closed without opening
        "<x=1>y</x>",        // quad attributes are no tags of their own
        "<b>x</b></i>",
    };
    for (const char* text : invalid)
        EXPECT_TRUE(Parse(text).empty()) << text;
    EXPECT_EQ(Parse("<b><i>x</i></b>").size(), 4u);
}

TEST(RichTextTest, AQuadOpensAndClosesItself)
{
    const std::vector<TextFormatChange> changes =
        Parse("a<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1>b");
    ASSERT_EQ(changes.size(), 2u);
    const TextFormatChange& quad = changes[0];
    EXPECT_EQ(quad.start, 1);
    EXPECT_EQ(quad.length, 54);
    EXPECT_EQ(quad.flags, 0x38);
    EXPECT_EQ(quad.format.material, 1);
    EXPECT_EQ(quad.format.size, 40);
    EXPECT_FLOAT_EQ(quad.format.quadX, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.quadY, 0.0f);
    EXPECT_FLOAT_EQ(quad.format.quadWidth, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.quadHeight, 1.0f);
    EXPECT_EQ(changes[1].start, 1);
    EXPECT_EQ(changes[1].length, 0);
    EXPECT_EQ(changes[1].flags, 0x8038);

    // Unreadable numbers keep the defaults; a colour attribute stops at the space.
    const std::vector<TextFormatChange> plain = Parse("<quad x=abc color=#00f width=2e-1>");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].flags, 0x24);
    EXPECT_FLOAT_EQ(plain[0].format.quadX, 0.0f);
    EXPECT_FLOAT_EQ(plain[0].format.quadWidth, 0.2f);
    ExpectColor(plain[0].format.color, {0, 0, 255, 255}, "quad colour");
}

TEST(RichTextTest, TagsAtTheEndOfTheTextAndWideUnits)
{
    // Cut tags stay text; a tag value running to the end is one change past the end.
    EXPECT_TRUE(Parse("<").empty());
    EXPECT_TRUE(Parse("<b").empty());
    EXPECT_TRUE(Parse("x<b>").empty());
    // Tag syntax is read through the low 8 bits of each unit: U+0162 reads as "b".
    std::vector<uint16_t> units = {'<', 0x162, '>', 'x', '<', '/', 'b', '>'};
    std::vector<TextFormatChange> changes;
    UTF16String text;
    text.Borrow(units.data(), static_cast<int32_t>(units.size()));
    ParseRichText(text, changes);
    EXPECT_EQ(changes.size(), 2u);
}

TEST(RichTextTest, FormatStacksPushAndPopWithTheChanges)
{
    std::vector<TextFormat> stack(1);
    stack[0].size = 10;
    TextFormatChange bold;
    bold.flags = TextFormatChange::kBold;
    TextFormatChange big;
    big.flags = TextFormatChange::kSize | TextFormatChange::kColor | TextFormatChange::kItalic;
    big.format.size = 30;
    big.format.color = ColorRGBA32(1, 2, 3, 4);
    TextFormatChange closing;
    closing.flags = TextFormatChange::kClosing;
    ApplyTextFormatChange(stack, bold);
    ApplyTextFormatChange(stack, big);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack.back().style, 3);
    EXPECT_EQ(stack.back().size, 30);
    ExpectColor(stack.back().color, {1, 2, 3, 4}, "top");
    ApplyTextFormatChange(stack, closing);
    EXPECT_EQ(stack.back().style, 1);
    EXPECT_EQ(stack.back().size, 10);
    ApplyTextFormatChange(stack, closing);
    ApplyTextFormatChange(stack, closing);
    EXPECT_EQ(stack.size(), 1u);
}
} // namespace
