/*
 * Drives the logging functions and compares what LogCapture recorded, console bytes and entries,
 * with exact expected text; only the mode-to-type test logs nothing. LogMessage, PrintLogMessage,
 * LogMessageWithStackTrace and PrintLines are called directly, with varying error numbers, stack
 * texts and line breaks. The log callback and the entry hook are global settings, so a test that
 * installs one sets it back to nullptr before it ends. Those functions take no user pointer and
 * report through namespace variables, which makes the tests unfit to run at the same time in one
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "tests/LogCapture.h"

namespace
{
struct ModeCase
{
    int mode;
    LogType type;
};

TEST(LogAssert, LogTypeFollowsTheFirstMatchingModeRule)
{
    // Values with several bits set pin the order of the rules. For example 0x4 alone is a log, but
    // 0x44 is an error, and 0x2 | 0x200 holds both the assert and the warning bit and must come
    // out as an assert. Mode 0 matches no bit and falls back to a plain log.
    const ModeCase cases[] = {
        {0x1, kLogTypeError},       {0x2, kLogTypeAssert},       {0x4, kLogTypeLog},
        {0x200, kLogTypeWarning},   {0x11, kLogTypeError},       {0x44, kLogTypeError},
        {0x804, kLogTypeError},     {0x8011, kLogTypeError},     {0x4100, kLogTypeError},
        {0x4200, kLogTypeWarning},  {0x4400, kLogTypeLog},       {0x20104, kLogTypeException},
        {0x80, kLogTypeWarning},    {0x1000, kLogTypeWarning},   {0, kLogTypeLog},
        {0x100000, kLogTypeError},  {0x2 | 0x200, kLogTypeAssert},
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << "mode 0x" << std::hex << c.mode;
}

TEST(LogAssert, LogMessagePrintsTheMultiLineForm)
{
    LogCapture capture;
    // LogMessage puts a line break after the text, so even a one-line message gets the multi-line
    // form: a space, a break, the location in brackets and a blank line. Error number 0 leaves the
    // "Error:" part out.
    LogMessage("Something went wrong", 0, "Runtime/Test/File", 42, kLogModeWarning, 0, 0);
    EXPECT_EQ("Something went wrong\n \n(Filename: Runtime/Test/File Line: 42)\n\n", capture.Console());
    // A fatal check, because the lines below index the first entry.
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ(kLogTypeWarning, capture.Entries()[0].type);
    // The entry holds the bare message, without the added break or the location.
    EXPECT_EQ("Something went wrong", capture.Entries()[0].message);
}

TEST(LogAssert, ErrorNumberSelectsTheErrorForms)
{
    LogCapture capture;
    LogMessage("Bad", 7, "F", 3, kLogModeError);
    EXPECT_EQ("Bad\n \n(Error: 7 Filename: F Line: 3)\n\n", capture.Console());
    capture.Clear();
    // Called directly, PrintLogMessage adds no break to the text, so the same message and error
    // number now give the one-line form with a single newline at the end.
    PrintLogMessage("Bad", "", nullptr, 7, "F", 3, kLogModeError, 0, 0);
    EXPECT_EQ("Bad (Error: 7 Filename: F Line: 3)\n", capture.Console());
    capture.Clear();
    PrintLogMessage("Plain", "", nullptr, 0, "F", 4, kLogModeLog, 0, 0);
    EXPECT_EQ("Plain (Filename: F Line: 4)\n", capture.Console());
    capture.Clear();
    // A break inside the message itself is enough to select the multi-line form.
    PrintLogMessage("Two\nlines", "", nullptr, 0, "F", 5, kLogModeLog, 0, 0);
    EXPECT_EQ("Two\nlines \n(Filename: F Line: 5)\n\n", capture.Console());
}

TEST(LogAssert, MessageTextIsNeverTakenAsAFormat)
{
    LogCapture capture;
    // Both the message and the file name carry conversion marks. Used as a format, %s would read
    // an argument that was not passed and %n would write through one, so the text must come out
    // byte for byte.
    LogMessage("100%s %n %d", 0, "F%s", 1, kLogModeError);
    EXPECT_EQ("100%s %n %d\n \n(Filename: F%s Line: 1)\n\n", capture.Console());
}

// The console line is built by appends; it must stay the bytes the printf shapes give, at every length.
TEST(LogAssert, ConsoleLinesAreThePrintfShapesBytesAtEveryLength)
{
    struct LineCase
    {
        std::string message;
        const char* stack;
        int errorNum;
        const char* file;
        int line;
    };
    const std::string longText(600, 'x');
    const std::string longerText(2000, 'y');
    // The lengths run from 0 to 2000 bytes plus a 600-byte stack, so a fixed-size buffer or a
    // wrong length count would show as a difference. The lowest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    const LineCase cases[] = {
        {"", nullptr, 0, "F", 0},
        {"plain", nullptr, 0, "Runtime/A", 12345},
        {"plain", nullptr, -3, "F", -7},
        {"two\nlines", nullptr, 2147483647, "F", -2147483647 - 1},
        {"with stack", "at A\nat B", 0, "F", 9},
        {"with stack", "", 5, "", 1},
        {longText, nullptr, 0, "F", 1},
        {longText.substr(0, 480), nullptr, 11, "Runtime/Utilities/LongerFileName", 123456},
        {longerText, longText.c_str(), 4, "F", 2},
    };
    for (const LineCase& c : cases)
    {
        std::string shown = c.message;
        // Only a null stack is left out. An empty one still adds the break, so {"with stack", "",
        // 5, "", 1} is expected in the multi-line form.
        if (c.stack != nullptr)
            shown += std::string("\n") + c.stack;
        const bool multiLine = shown.find('\n') != std::string::npos;
        // The 256 spare bytes must hold the fixed words, both numbers and the file name, at most
        // 32 characters here. With less room snprintf would cut the expected text and the
        // comparison would fail for the wrong reason.
        std::vector<char> expected(shown.size() + 256);
        // The %li conversions read a long from the variable arguments, hence the casts of the int
        // fields.
        if (c.errorNum != 0)
            std::snprintf(expected.data(), expected.size(),
                          multiLine ? "%s \n(Error: %li Filename: %s Line: %li)\n\n"
                                    : "%s (Error: %li Filename: %s Line: %li)\n",
                          shown.c_str(), static_cast<long>(c.errorNum), c.file, static_cast<long>(c.line));
        else
            std::snprintf(expected.data(), expected.size(),
                          multiLine ? "%s \n(Filename: %s Line: %li)\n\n" : "%s (Filename: %s Line: %li)\n",
                          shown.c_str(), c.file, static_cast<long>(c.line));
        LogCapture capture;
        PrintLogMessage(c.message.c_str(), "", c.stack, c.errorNum, c.file, c.line, kLogModeLog, 0, 0);
        EXPECT_EQ(std::string(expected.data()), capture.Console())
            << "message of " << c.message.size() << " bytes";
    }
}

int s_NestedCalls = 0;
// Logs again while a message is being delivered. If that message came back to this callback, the
// two would call each other without end.
void LoggingCallback(const std::string&, const std::string&, LogType)
{
    ++s_NestedCalls;
    LogMessage("nested", 0, "F", 1, kLogModeError);
}

TEST(LogAssert, LogFromInsideTheCallbackIsDropped)
{
    LogCapture capture;
    s_NestedCalls = 0;
    SetLogCallback(LoggingCallback, false);
    LogMessage("outer", 0, "F", 1, kLogModeError);
    // Removed before the checks, so the callback does not stay installed for later tests.
    SetLogCallback(nullptr, false);
    EXPECT_EQ(1, s_NestedCalls);
    // The nested message is dropped altogether: it reaches neither the callback a second time nor
    // the console.
    EXPECT_EQ(std::string::npos, capture.Console().find("nested"));
    EXPECT_NE(std::string::npos, capture.Console().find("outer"));
}

int s_CallbackCalls = 0;
void CountingCallback(const std::string&, const std::string&, LogType)
{
    ++s_CallbackCalls;
}

TEST(LogAssert, WorkerMessagesReachTheCallbackOnlyWhenAllowed)
{
    LogCapture capture;
    for (bool allow : {false, true})
    {
        s_CallbackCalls = 0;
        capture.Clear();
        SetLogCallback(CountingCallback, allow);
        // The counter is a plain int. Joining the worker before reading it both orders the
        // accesses and makes sure the message has been handled.
        std::thread worker([] { LogMessage("from worker", 0, "F", 1, kLogModeError); });
        worker.join();
        EXPECT_EQ(allow ? 1 : 0, s_CallbackCalls);
        // The flag filters only the callback; the console shows the worker's message in both
        // rounds.
        EXPECT_NE(std::string::npos, capture.Console().find("from worker"));
    }
    SetLogCallback(nullptr, false);
}

// The hook gets the stack texts, file and line by reference, so what it assigns replaces the
// values used for the console line.
void RewritingHook(const std::string&, std::string& stackTrace, std::string& consoleStackText, int,
                   std::string& file, int& line, int, int)
{
    stackTrace = "trace";
    consoleStackText = "at Script.cs";
    file = "Assets/Script.cs";
    line = 99;
}

TEST(LogAssert, EntryHookRewritesFileLineAndStackText)
{
    LogCapture capture;
    SetLogEntryCallback(RewritingHook);
    LogMessage("hooked", 0, "Runtime/Orig", 1, kLogModeError);
    SetLogEntryCallback(nullptr);
    EXPECT_EQ("hooked\nat Script.cs \n(Filename: Assets/Script.cs Line: 99)\n\n", capture.Console());
}

// Holds copies, since the hook's string parameters are references that need not outlive the call.
struct HookedEntry
{
    std::string message;
    std::string stackTrace;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
std::vector<HookedEntry> s_HookedEntries;
std::string s_CallbackStack;

// Records first and logs afterwards, so a hook entered again would add a second record before
// going any deeper.
void RecordingHook(const std::string& message, std::string& stackTrace, std::string&, int, std::string& file,
                   int& line, int mode, int instanceID)
{
    s_HookedEntries.push_back(HookedEntry{message, stackTrace, file, line, mode, instanceID});
    // A report from inside the hook must not come back in.
    LogMessageWithStackTrace("again", "", "", 0, "F", 1, kLogModeScriptException, 0, 0);
}

void StackRecordingCallback(const std::string&, const std::string& stackTrace, LogType)
{
    s_CallbackStack = stackTrace;
}

TEST(LogAssert, StackTraceEntryShowsTheStrippedStackAndThenReachesTheHook)
{
    LogCapture capture;
    s_HookedEntries.clear();
    SetLogCallback(StackRecordingCallback, true);
    SetLogEntryCallback(RecordingHook);
    // Two stack texts are passed: the stripped one, which the callback receives, and the raw one,
    // which the hook receives as its stackTrace.
    LogMessageWithStackTrace("NullReferenceException: boom", "Game.Player:Update () (at Assets/Player.cs:12)\n",
                             "at Game.Player.Update () [0x0001] in /data/Assets/Player.cs:12", 0,
                             "Assets/Player.cs", 12, kLogModeScriptException, 77, 0);
    SetLogEntryCallback(nullptr);
    SetLogCallback(nullptr, false);

    EXPECT_EQ("Game.Player:Update () (at Assets/Player.cs:12)\n", s_CallbackStack);
    // Neither stack text is printed, so the message keeps the one-line form. The comparison is of
    // the whole console, so it also shows that "again" was not printed.
    EXPECT_EQ("NullReferenceException: boom (Filename: Assets/Player.cs Line: 12)\n", capture.Console());
    ASSERT_EQ(1u, s_HookedEntries.size());
    EXPECT_EQ("NullReferenceException: boom", s_HookedEntries[0].message);
    EXPECT_EQ("at Game.Player.Update () [0x0001] in /data/Assets/Player.cs:12", s_HookedEntries[0].stackTrace);
    EXPECT_EQ("Assets/Player.cs", s_HookedEntries[0].file);
    EXPECT_EQ(12, s_HookedEntries[0].line);
    // 131332 is 0x20104, the value the first test maps to the exception type.
    EXPECT_EQ(131332, s_HookedEntries[0].mode);
    EXPECT_EQ(77, s_HookedEntries[0].instanceID);

}

TEST(LogAssert, StackTraceEntryToleratesMissingTexts)
{
    LogCapture capture;
    // Null texts act as empty ones: the null file leaves two spaces after "Filename:", and the
    // null stacks add no break. The line number -1 is printed as it is.
    LogMessageWithStackTrace("Failed", nullptr, nullptr, 3, nullptr, -1, kLogModeError, 0, 0);
    EXPECT_EQ("Failed (Error: 3 Filename:  Line: -1)\n", capture.Console());
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ(kLogTypeError, capture.Entries()[0].type);
}

TEST(LogAssert, PrintLinesSkipsEmptyLines)
{
    LogCapture capture;
    // Carriage returns are removed along with empty lines, and the last line gets a newline
    // although the input has none.
    PrintLines("\n\nfirst\r\n\r\nsecond");
    EXPECT_EQ("first\nsecond\n", capture.Console());
    capture.Clear();
    PrintLines("");
    PrintLines("\r\n");
    EXPECT_EQ("", capture.Console());
}
} // namespace
