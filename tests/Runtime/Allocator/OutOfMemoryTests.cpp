/*
 * Checks what happens when memory runs out: the text and log entry of the report, requests that
 * may fail and answer null without a word, and requests that may not fail and end the process
 * after the report. Failures are forced through a countdown in LowLevelAllocator, where 1 makes
 * the next request fail and 0 switches this off. Fatal cases run as death tests, so their changes
 * to the countdown and the console stay in the child process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/LogCapture.h"

namespace
{
// Holds the arguments of the latest log callback and the number of calls, so a test can check both
// the content and that it was logged just once.
struct LoggedCall
{
    std::string message;
    std::string file;
    int line;
    int mode;
    int errorNum;
    int calls;
};
LoggedCall s_Call;

// Overwrites the previous record but adds to the call count, so the record has to be reset before
// each case.
void RecordCall(const std::string& message, std::string&, std::string&, int errorNum, std::string& file,
                int& line, int mode, int)
{
    s_Call.message = message;
    s_Call.file = file;
    s_Call.line = line;
    s_Call.mode = mode;
    s_Call.errorNum = errorNum;
    ++s_Call.calls;
}

// The death tests' child prints the console to stderr, where the parent reads it.
void ConsoleToStderr(const char* text, void*)
{
    fputs(text, stderr);
}

class OutOfMemoryTest : public testing::Test
{
protected:
    // Runs after a failed assertion too, so a countdown left behind cannot make a later test fail.
    void TearDown() override { LowLevelAllocator::SetFailureCountdownForTests(0); }
};
} // namespace

TEST_F(OutOfMemoryTest, ReportNamesTheRequestThenPrintsTheOverviewAndLogs)
{
    struct Case
    {
        MemoryLabel label;
        const char* name;
    };
    // Label 300 is not a built-in one and is reported as "Custom" instead of by its number.
    const Case cases[] = {{kMemTexture, "Texture"}, {kMemDefaultTemp, "DefaultTemp"}, {300, "Custom"}};
    for (const Case& c : cases)
    {
        // The report ends with the same overview, so no tracked memory may be taken or freed
        // between this snapshot and the report.
        std::string overview;
        GetMemoryManager().AppendMemoryOverview(overview);
        const std::string expected = "Could not allocate memory: System out of memory!\n"
                                     "Trying to allocate: 5000000B with 32 alignment. MemoryLabel: " +
                                     std::string(c.name) +
                                     "\n"
                                     "Allocation happend at: Line:77 in Somewhere/File.cpp\n" +
                                     overview;
        LogCapture capture;
        s_Call = LoggedCall();
        SetLogEntryCallback(RecordCall);
        GetMemoryManager().ReportOutOfMemory(5000000, 32, c.label, 77, "Somewhere/File.cpp");
        SetLogEntryCallback(nullptr);

        // Position 0 means that the console output starts with the report; more text may follow
        // it.
        EXPECT_EQ(0u, capture.Console().find(expected)) << capture.Console();
        EXPECT_EQ(1, s_Call.calls);
        EXPECT_EQ(expected, s_Call.message);
        EXPECT_EQ("Runtime/Allocator/MemoryManager", s_Call.file);
        EXPECT_EQ(656, s_Call.line);
        EXPECT_EQ(0x8011, s_Call.mode);
        EXPECT_EQ(0, s_Call.errorNum);
        ASSERT_EQ(1u, capture.Entries().size());
        EXPECT_EQ(kLogTypeError, capture.Entries()[0].type);
    }
}

TEST_F(OutOfMemoryTest, MayFailRequestsAnswerNullSilently)
{
    LogCapture capture;
    LowLevelAllocator::SetFailureCountdownForTests(1);
    EXPECT_EQ(nullptr, AllocateAlignedWithLabel(64, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory,
                                                __FILE__, __LINE__));
    void* block = nullptr;
    LowLevelAllocator::SetFailureCountdownForTests(0);
    // This block is taken with the countdown off, so only the resize to 1 MiB below fails.
    block = AllocateWithLabel(64, kMemTexture, __FILE__, __LINE__);
    LowLevelAllocator::SetFailureCountdownForTests(1);
    EXPECT_EQ(nullptr,
              ReallocateAlignedWithLabel(block, 1 << 20, 16, kMemTexture,
                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    LowLevelAllocator::SetFailureCountdownForTests(0);
    FreeWithLabel(block, kMemTexture); // still valid after the failed resize
    // Sizes whose arithmetic would wrap fail the same way, and so does an impossible alignment.
    EXPECT_EQ(nullptr, AllocateAlignedWithLabel(SIZE_MAX - 8, 16, kMemDefault,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    EXPECT_EQ(nullptr, AllocateAlignedWithLabel(64, SIZE_MAX, kMemDefault,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    EXPECT_EQ(nullptr, ::operator new(SIZE_MAX - 8, std::nothrow));
    EXPECT_EQ("", capture.Console());
    EXPECT_TRUE(capture.Entries().empty());
}

// AllocateWithLabel is given no alignment, and the report shows 16. The label, file and line in
// the text are the ones passed by the caller.
TEST_F(OutOfMemoryTest, FailureThatMayNotFailReportsThenEndsTheProcess)
{
    EXPECT_DEATH(
        {
            SetConsoleSink(ConsoleToStderr, nullptr);
            LowLevelAllocator::SetFailureCountdownForTests(1);
            AllocateWithLabel(64, kMemDefault, "OomTest", 42);
        },
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 64B with 16 alignment. MemoryLabel: Default\n"
        "Allocation happend at: Line:42 in OomTest\n"
        "Memory overview\n");
}

// 0x80000000 elements of 8 bytes are 2^34 bytes, or 16 GiB. No countdown is set: the size alone
// has to lead to the report.
TEST_F(OutOfMemoryTest, OversizedArrayEndsTheProcessWithAReport)
{
    EXPECT_DEATH(
        {
            SetConsoleSink(ConsoleToStderr, nullptr);
            dynamic_array<int64_t> values;
            values.resize_uninitialized(size_t(0x80000000u));
        },
        "Could not allocate memory: System out of memory!");
}
