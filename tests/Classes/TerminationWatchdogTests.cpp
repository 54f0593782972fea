// The bound on a signalled ending, in processes of their own: a second signal before the player ended ends
// the process at once with its line, whatever grace is left.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "Classes/TerminationWatchdog.h"

TEST(TerminationWatchdogDeathTest, ASecondSignalBeforeTheEndEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            ASSERT_TRUE(StartTerminationWatchdog(600.0));
            NotifyTerminationWatchdog(SIGTERM);
            NotifyTerminationWatchdog(SIGTERM);
            // The main thread stands in for a stuck frame.
            for (;;)
                pause();
        },
        testing::ExitedWithCode(128 + SIGTERM),
        "Termination signal 15 received again before the player ended; ending the process\n");
}

TEST(TerminationWatchdogTest, TheGraceComesFromTheEnvironmentWithinItsBounds)
{
    const struct
    {
        const char* value;
        double grace;
    } cases[] = {{nullptr, kDefaultTerminationGraceSeconds}, {"2.5", 2.5}, {"0", kDefaultTerminationGraceSeconds},
                 {"-3", kDefaultTerminationGraceSeconds}, {"7200", kDefaultTerminationGraceSeconds},
                 {"3s", kDefaultTerminationGraceSeconds}, {"3600", 3600.0}};
    for (const auto& c : cases)
    {
        if (c.value != nullptr)
            setenv("HALVO_TERMINATION_GRACE_SECONDS", c.value, 1);
        else
            unsetenv("HALVO_TERMINATION_GRACE_SECONDS");
        EXPECT_EQ(TerminationGraceSecondsFromEnvironment(), c.grace) << (c.value != nullptr ? c.value : "unset");
    }
    unsetenv("HALVO_TERMINATION_GRACE_SECONDS");
}
