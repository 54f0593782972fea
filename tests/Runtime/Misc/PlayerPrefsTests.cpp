#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Runtime/Misc/PlayerPrefs.h"

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override { PlayerPrefs::DeleteAll(); }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
};

TEST_F(PlayerPrefsTest, IntegerQueryAcceptsOnlyNumbers)
{
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int kind; // 0 int, 1 float, 2 string, 3 absent
        int intValue;
        float floatValue;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"int", 0, 4, 0.0f, "", 4},
        {"negative int", 0, -2, 0.0f, "", -2},
        {"float truncated", 1, 0, 2.9f, "", 2},
        {"negative float truncated", 1, 0, -2.9f, "", -2},
        {"float past the int range", 1, 0, 3e9f, "", 77},
        {"infinite float", 1, 0, kInf, "", 77},
        {"NaN", 1, 0, std::numeric_limits<float>::quiet_NaN(), "", 77},
        {"decimal string", 2, 0, 0.0f, "12", 12},
        {"negative string", 2, 0, 0.0f, "-3", -3},
        {"word", 2, 0, 0.0f, "high", 77},
        {"number then text", 2, 0, 0.0f, "12abc", 77},
        {"empty string", 2, 0, 0.0f, "", 77},
        {"string past the int range", 2, 0, 0.0f, "99999999999", 77},
        {"absent", 3, 0, 0.0f, "", 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        if (c.kind == 0)
            PlayerPrefs::SetInt("key", c.intValue);
        else if (c.kind == 1)
            PlayerPrefs::SetFloat("key", c.floatValue);
        else if (c.kind == 2)
            PlayerPrefs::SetString("key", c.text);
        EXPECT_EQ(PlayerPrefsGetInt("key", 77), c.expected);
        EXPECT_EQ(PlayerPrefs::HasKey("key"), c.kind != 3);
    }
}

TEST_F(PlayerPrefsTest, SettersReplaceAndKeysAreDeleted)
{
    PlayerPrefs::SetInt("a", 5);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("a", -1.0f), 5.0f);
    EXPECT_EQ(PlayerPrefs::GetString("a", "none"), "none");

    PlayerPrefs::SetString("a", "text");
    EXPECT_EQ(PlayerPrefs::GetString("a"), "text");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("a", -1.0f), -1.0f);

    PlayerPrefs::SetFloat("a", 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("a"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 0);

    PlayerPrefs::SetInt("b", 1);
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetInt("b", 3), 3);
}
} // namespace
