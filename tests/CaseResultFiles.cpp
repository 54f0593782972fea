/*
 * Reports a GoogleTest run as small files in a folder named by an environment variable. When a
 * test starts, the listener empties its message buffer and names the test in "current"; part
 * results then add to the buffer, and the end of the test writes verdict, time and messages to a
 * file under "cases". The end of the program writes the number of failed tests to "done". The
 * folder and its "cases" subfolder must exist beforehand, since nothing here creates them.
 */
#include "tests/CaseResultFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace
{
bool WriteWholeFile(const std::string& path, const std::string& text)
{
    // Written beside and renamed, so a reader never sees half a file.
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes buffered text, so a write error may first show here. It runs even after a
    // short write, which releases the handle.
    const bool closed = std::fclose(file) == 0;
    return written && closed && std::rename(partial.c_str(), path.c_str()) == 0;
}

// Parameterised names hold '/', which a file name cannot.
std::string FileNameOfCase(const testing::TestInfo& info)
{
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    std::string escaped;
    // A test Fits/0 in suite Sizes/Grid becomes Sizes%2FGrid.Fits%2F0.
    for (char c : name)
    {
        if (c == '/')
            escaped += "%2F";
        else
            escaped += c;
    }
    return escaped;
}

class CaseResultWriter : public testing::EmptyTestEventListener
{
public:
    explicit CaseResultWriter(std::string folder) : m_Folder(std::move(folder)) {}

    void OnTestStart(const testing::TestInfo& info) override
    {
        m_Failures.clear();
        WriteWholeFile(m_Folder + "/current", std::string(info.test_suite_name()) + "." + info.name() + "\n");
    }

    void OnTestPartResult(const testing::TestPartResult& part) override
    {
        if (part.file_name() != nullptr)
        {
            m_Failures += part.file_name();
            if (part.line_number() >= 0)
                m_Failures += ":" + std::to_string(part.line_number());
            m_Failures += ": ";
        }
        m_Failures += part.skipped() ? "Skipped\n" : "Failure\n";
        m_Failures += part.message();
        m_Failures += "\n";
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        const testing::TestResult& result = *info.result();
        // Failure is asked first, so it wins over a skip.
        const char* verdict = result.Failed() ? "FAILED" : result.Skipped() ? "SKIPPED" : "PASSED";
        const std::string text =
            std::string(verdict) + " " + std::to_string(result.elapsed_time()) + " ms\n" + m_Failures;
        if (!WriteWholeFile(m_Folder + "/cases/" + FileNameOfCase(info), text))
            std::fprintf(stderr, "The result of %s.%s could not be written to %s\n", info.test_suite_name(),
                         info.name(), m_Folder.c_str());
        // Removed only after the case file has been attempted; a process that dies during a test
        // leaves "current" behind, naming that test.
        std::remove((m_Folder + "/current").c_str());
    }

    void OnTestProgramEnd(const testing::UnitTest& unit) override
    {
        WriteWholeFile(m_Folder + "/done", std::to_string(unit.failed_test_count()) + "\n");
    }

private:
    std::string m_Folder;
    std::string m_Failures;
};
} // namespace

void InstallCaseResultFiles()
{
    const char* folder = std::getenv("HALVO_TEST_RESULTS");
    // A death test can start this program again with the internal flag set, and that child must
    // not overwrite its parent's files. The flag is filled in by InitGoogleTest, so call this
    // after it and before the tests run.
    if (folder == nullptr || *folder == '\0' || !GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    // The listener list takes ownership and deletes the writer.
    testing::UnitTest::GetInstance()->listeners().Append(new CaseResultWriter(folder));
}
