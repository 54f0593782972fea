/*
 * Checks how a command line handed to SetupArgv answers HasARGV, IsBatchmode, IsAutomated and
 * IsHumanControllingUs. The arguments are state shared by the whole process, so each test installs
 * its own array before asking. The fixture then resets that state to an empty command line.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Argv.h"

namespace
{
class Argv : public testing::Test
{
protected:
    // Runs after each test, also after a failed one, so arguments set here do not leak into the
    // next test.
    void TearDown() override { SetupArgv(0, nullptr); }
};

TEST_F(Argv, OptionsMatchOneDashIgnoringCase)
{
    const char* argv[] = {"/path/player", "-BatchMode", "--automated", "level"};
    SetupArgv(4, argv);
    EXPECT_TRUE(HasARGV("batchmode"));
    EXPECT_TRUE(HasARGV("BATCHMODE"));
    EXPECT_FALSE(HasARGV("automated")); // two dashes
    EXPECT_FALSE(HasARGV("batch"));
    EXPECT_FALSE(HasARGV("level"));
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    EXPECT_FALSE(IsHumanControllingUs());
}

TEST_F(Argv, ProgramNameCountsAndFlagsFollowTheArguments)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool batchmode;
        bool automated;
    };
    // The first element is searched like the rest, so "-automated" in the program's place sets the
    // flag. A trailing space makes a different option.
    const Case cases[] = {
        {"player", "", false, false},
        {"-automated", "", false, true},
        {"player", "-AUTOMATED", false, true},
        {"-batchmode", "-automated", true, true},
        {"player", "--batchmode", false, false},
        {"player", "-batchmode ", false, false},
    };
    for (const Case& c : cases)
    {
        const char* argv[] = {c.first, c.second};
        SetupArgv(2, argv);
        EXPECT_EQ(c.batchmode, IsBatchmode()) << c.first << " " << c.second;
        EXPECT_EQ(c.automated, IsAutomated()) << c.first << " " << c.second;
        EXPECT_EQ(!c.batchmode && !c.automated, IsHumanControllingUs()) << c.first << " " << c.second;
    }
}

TEST_F(Argv, NoCommandLine)
{
    SetupArgv(0, nullptr);
    EXPECT_FALSE(HasARGV("batchmode"));
    EXPECT_FALSE(HasARGV(""));
    EXPECT_TRUE(IsHumanControllingUs());
    // A lone dash is an option with an empty name, so it matches "", which an empty command line
    // does not.
    const char* argv[] = {"-"};
    SetupArgv(1, argv);
    EXPECT_TRUE(HasARGV(""));
}
} // namespace
