// The start-up's seam table: every row is checkable, the start-up's installs fill their seams, and a
// start-up that leaves one out is caught by the check, which names exactly that seam.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Classes/PlayerSeams.h"
#include "tests/LogCapture.h"

namespace
{
// The rows the start-up installs itself, as a table of their own.
std::vector<PlayerSeam> InstalledByStartup()
{
    size_t count = 0;
    const PlayerSeam* seams = GetPlayerSeams(count);
    std::vector<PlayerSeam> rows;
    for (size_t i = 0; i < count; ++i)
        if (seams[i].install != nullptr)
            rows.push_back(seams[i]);
    return rows;
}

TEST(PlayerSeamsTest, EveryRowHasAUniqueNameAndAQuery)
{
    size_t count = 0;
    const PlayerSeam* seams = GetPlayerSeams(count);
    ASSERT_GT(count, 20u);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        ASSERT_NE(nullptr, seams[i].name);
        EXPECT_NE(nullptr, seams[i].installed) << seams[i].name;
        EXPECT_TRUE(names.insert(seams[i].name).second) << "twice: " << seams[i].name;
    }
    // The render steps whose absence went unnoticed before are among them.
    EXPECT_EQ(1u, names.count("AddComponentFunction"));
    EXPECT_EQ(1u, names.count("RenderObjectCallback"));
}

// Each case runs in a child process: installing is process-wide and the parent stays as it started.
TEST(PlayerSeamsDeathTest, TheStartupFillsEveryRowItInstalls)
{
    EXPECT_EXIT(
        {
            InstallPlayerSeams();
            const std::vector<PlayerSeam> rows = InstalledByStartup();
            const std::vector<std::string> missing = FindMissingSeams(rows.data(), rows.size());
            for (const std::string& name : missing)
                fprintf(stderr, "missing: %s\n", name.c_str());
            _exit(missing.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerSeamsDeathTest, AStartupWithoutOneSeamIsCaughtByNameForEveryRow)
{
    const std::vector<PlayerSeam> rows = InstalledByStartup();
    ASSERT_FALSE(rows.empty());
    for (const PlayerSeam& left : rows)
    {
        const std::string name = left.name;
        EXPECT_EXIT(
            {
                InstallPlayerSeams(name.c_str());
                const std::vector<std::string> missing = FindMissingSeams(rows.data(), rows.size());
                LogCapture log;
                const bool passed = CheckPlayerSeams();
                const bool named = log.CountMessages("The seam " + name + " is not installed") == 1;
                _exit(!passed && named && missing == std::vector<std::string>{name} ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << "left out: " << name;
    }
}
} // namespace
