// UTF-16 texts: own copies from UTF-8, borrowed views, equality as the generator cache compares, and the
// empty form.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/TextUtil.h"

namespace
{
TEST(UTF16StringTest, FromUTF8)
{
    const UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
    const UTF16String none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.text, nullptr);

    const UTF16String a("A");
    ASSERT_NE(a.text, nullptr);
    EXPECT_EQ(a.length, 1);
    EXPECT_TRUE(a.owns);
    EXPECT_EQ(a.text[0], 'A');

    // A three-byte character is one unit; a four-byte one two.
    const UTF16String euro("\xE2\x82\xAC");
    EXPECT_EQ(euro.length, 1);
    EXPECT_EQ(euro.text[0], 0x20AC);
    const UTF16String clef("\xF0\x9D\x84\x9E");
    ASSERT_EQ(clef.length, 2);
    EXPECT_EQ(clef.text[0], 0xD834);
    EXPECT_EQ(clef.text[1], 0xDD1E);
    // Copies live on their own; zero bytes inside a sized text are kept.
    const UTF16String copy(a);
    EXPECT_NE(copy.text, a.text);
    EXPECT_TRUE(copy == a);
    const UTF16String withZero(std::string("a\0b", 3));
    EXPECT_EQ(withZero.length, 3);
}

TEST(UTF16StringTest, BorrowedTextsAreViews)
{
    uint16_t units[] = {'h', 'i'};
    UTF16String text("owned");
    text.Borrow(units, 2);
    EXPECT_EQ(text.text, units);
    EXPECT_FALSE(text.owns);
    text.Borrow(nullptr, 5);
    EXPECT_EQ(text.text, nullptr);
    EXPECT_EQ(text.length, 0);
    text.BorrowScriptingString(nullptr);
    EXPECT_EQ(text.length, 0);
    EXPECT_FALSE(text.owns);
    // Assigning a view makes an own copy.
    UTF16String view;
    view.Borrow(units, 2);
    UTF16String copy;
    copy = view;
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, units);
    units[0] = 'x';
    EXPECT_EQ(copy.text[0], 'h');
}

TEST(UTF16StringTest, EqualityAndTheEmptyForm)
{
    uint16_t units[] = {'a', 'b'};
    UTF16String ab;
    ab.Borrow(units, 2);
    const UTF16String abCopy("ab");
    const UTF16String ac("ac");
    const UTF16String a("a");
    const UTF16String empty;
    EXPECT_TRUE(ab == abCopy);
    EXPECT_FALSE(ab == ac);
    EXPECT_FALSE(ab == a);
    EXPECT_TRUE(empty == UTF16String(""));
    // An empty text is no managed string at all.
    EXPECT_EQ(empty.ToScriptingString(), nullptr);
    EXPECT_EQ(UTF16String("").ToScriptingString(), nullptr);
}
} // namespace
