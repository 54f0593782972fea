// An empty seam reached at run time: one error naming it and what does not happen, then silence for that
// seam while others still report.
#include <gtest/gtest.h>

#include "Runtime/Utilities/MissingSeamLog.h"
#include "tests/LogCapture.h"

TEST(MissingSeamLogTest, EachSeamLogsOnceByNameUntilReset)
{
    ResetMissingSeamLog();
    LogCapture log;
    EXPECT_TRUE(LogMissingSeamOnce("TestSeamA", "nothing is drawn"));
    EXPECT_FALSE(LogMissingSeamOnce("TestSeamA", "nothing is drawn"));
    EXPECT_TRUE(LogMissingSeamOnce("TestSeamB", nullptr));
    EXPECT_FALSE(LogMissingSeamOnce(nullptr, "ignored"));

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size()) << log.Console();
    EXPECT_EQ("No TestSeamA is installed: nothing is drawn", entries[0].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_EQ("No TestSeamB is installed: it is skipped", entries[1].message);

    ResetMissingSeamLog();
    log.Clear();
    EXPECT_TRUE(LogMissingSeamOnce("TestSeamA", "nothing is drawn"));
    EXPECT_EQ(1u, log.CountMessages("No TestSeamA is installed"));
    ResetMissingSeamLog();
}
