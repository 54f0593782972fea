/*
 * Turns log calls into a callback notification and a piece of console text. LogMessage lets the
 * entry hook adjust the stack texts, file and line before PrintLogMessage runs, while
 * LogMessageWithStackTrace prints first and shows the hook copies afterwards. PrintLogMessage
 * derives the type, calls the log callback, then builds the text in a ConsoleLine and passes it to
 * ConsoleWrite. Callbacks and console target are shared by the whole process, but the two re-entry
 * flags are per thread, so one thread's logging does not suppress another's.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Threads/Thread.h"

namespace
{
LogCallback s_LogCallback = nullptr;
bool s_LogCallbackOffMainThread = false;
LogEntryHook s_LogEntryHook = nullptr;
thread_local bool t_InsideLog = false;
// Separate from t_InsideLog, which PrintLogMessage has already cleared by the time the entry hook
// runs.
thread_local bool t_InsideStackTraceLog = false;
FILE* s_ConsoleStream = nullptr;
ConsoleSink s_ConsoleSink = nullptr;
void* s_ConsoleSinkData = nullptr;
} // namespace

LogType LogTypeFromMode(int mode)
{
    // The order of the tests decides when several masks match: kLogModeScriptException (0x20104)
    // also has bit 0x100 of the error mask and would come out as an error if this test came later.
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    // kLogModeScriptLog (0x4400) shares no bit with the masks above and ends here.
    return kLogTypeLog;
}

void SetLogCallback(LogCallback callback, bool allowOffMainThread)
{
    s_LogCallback = callback;
    s_LogCallbackOffMainThread = allowOffMainThread;
}

void SetLogEntryCallback(LogEntryHook hook)
{
    s_LogEntryHook = hook;
}

void SetConsoleSink(ConsoleSink sink, void* userData)
{
    s_ConsoleSink = sink;
    s_ConsoleSinkData = userData;
}

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
                int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    std::string stackTrace;
    std::string consoleStackText;
    if (s_LogEntryHook != nullptr)
    {
        // The hook takes the file and line by reference, so the print below uses whatever it left
        // in them.
        std::string fileString(file);
        s_LogEntryHook(message, stackTrace, consoleStackText, errorNum, fileString, line, mode, instanceID);
        PrintLogMessage(message, stackTrace.c_str(), consoleStackText.c_str(), errorNum, fileString.c_str(), line,
                        mode, instanceID, identifier);
        return;
    }
    // The console stack text is empty here but not null, which selects the multi-line console
    // form.
    PrintLogMessage(message, stackTrace.c_str(), consoleStackText.c_str(), errorNum, file, line, mode, instanceID,
                    identifier);
}

void LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode,
                      int instanceID, int identifier)
{
    LogMessage(message.c_str(), errorNum, file, line, mode, instanceID, identifier);
}

void LogMessageWithStackTrace(const char* message, const char* strippedStackTrace, const char* stackTrace,
                              int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    if (t_InsideStackTraceLog)
        return;
    t_InsideStackTraceLog = true;
    if (message == nullptr)
        message = "";
    if (strippedStackTrace == nullptr)
        strippedStackTrace = "";
    if (file == nullptr)
        file = "";
    // Null console text gives the single-line form, unless the message itself contains a newline.
    PrintLogMessage(message, strippedStackTrace, nullptr, errorNum, file, line, mode, instanceID, identifier);
    if (s_LogEntryHook != nullptr)
    {
        // The hook may rewrite its arguments; this entry has been printed already, so copies do.
        std::string stackCopy(stackTrace != nullptr ? stackTrace : "");
        std::string consoleCopy(strippedStackTrace);
        std::string fileCopy(file);
        int lineCopy = line;
        s_LogEntryHook(message, stackCopy, consoleCopy, errorNum, fileCopy, lineCopy, mode, instanceID);
    }
    t_InsideStackTraceLog = false;
}

namespace
{
// A console line in a buffer on the stack, on the heap only past it.
class ConsoleLine
{
public:
    ConsoleLine() { m_Small[0] = '\0'; }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void Append(const char* text, size_t length)
    {
        // The strict comparison keeps one byte for the terminator: 511 characters fit, and the
        // 512th moves the text to the heap.
        if (m_Large.empty() && m_Length + length < sizeof(m_Small))
        {
            std::memcpy(m_Small + m_Length, text, length);
            m_Length += length;
            m_Small[m_Length] = '\0';
            return;
        }
        // The text so far is carried over once; after that m_Large is no longer empty and takes
        // the later appends directly.
        if (m_Large.empty())
            m_Large.assign(m_Small, m_Length);
        m_Large.append(text, length);
    }
    void AppendNumber(long value)
    {
        char digits[24];
        char* end = digits + sizeof(digits);
        char* p = end;
        // Negating in unsigned arithmetic also covers the smallest long, whose magnitude a long
        // cannot hold.
        unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        // Digits are written backwards from the end of the buffer, at least one of them so that 0
        // prints as "0". For -12 this writes 2, then 1, and the sign goes in front.
        do
        {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--p = '-';
        Append(p, static_cast<size_t>(end - p));
    }
    const char* c_str() const { return m_Large.empty() ? m_Small : m_Large.c_str(); }

private:
    char m_Small[512];
    size_t m_Length = 0;
    std::string m_Large;
};

void ConsoleWrite(const char* text)
{
    if (s_ConsoleSink != nullptr)
    {
        s_ConsoleSink(text, s_ConsoleSinkData);
        return;
    }
    if (s_ConsoleStream == nullptr)
        s_ConsoleStream = stdout;
    std::fputs(text, s_ConsoleStream);
    std::fflush(s_ConsoleStream);
}
} // namespace

void PrintLogMessage(const char* message, const char* stackTrace, const char* consoleStackText, int errorNum,
                     const char* file, int line, int mode, int instanceID, int identifier)
{
    (void)instanceID;
    (void)identifier;
    LogType type = LogTypeFromMode(mode);
    // Without this, a callback that logs would come back here and be called again without end.
    if (t_InsideLog)
        return;
    t_InsideLog = true;

    // A callback skipped because of the thread does not stop the entry from reaching the console.
    if (s_LogCallback != nullptr && (s_LogCallbackOffMainThread || IsCurrentThread(Thread::mainThreadId)))
        s_LogCallback(message, stackTrace != nullptr ? stackTrace : "", type);

    // The console line is put together by appends, the same bytes the "%s (Filename: %s Line: %li)" shapes
    // give: scripts log every frame, and formatting was most of an entry's cost.
    ConsoleLine text;
    text.Append(message);
    // The pointer counts, not the text: an empty console stack still selects the multi-line form.
    bool multiLine = consoleStackText != nullptr || std::strchr(message, '\n') != nullptr;
    if (consoleStackText != nullptr)
    {
        text.Append("\n");
        text.Append(consoleStackText);
    }
    text.Append(multiLine ? " \n(" : " (");
    if (errorNum != 0)
    {
        text.Append("Error: ");
        text.AppendNumber(errorNum);
        text.Append(" ");
    }
    text.Append("Filename: ");
    text.Append(file != nullptr ? file : "(null)");
    text.Append(" Line: ");
    text.AppendNumber(line);
    text.Append(multiLine ? ")\n\n" : ")\n");
    ConsoleWrite(text.c_str());
    t_InsideLog = false;
}

void ConsolePrintfV(const char* format, va_list args)
{
    if (s_ConsoleSink != nullptr)
    {
        char small[1024];
        va_list copy;
        // The arguments may be walked twice, and the first pass uses up its va_list, so it gets a
        // copy.
        va_copy(copy, args);
        int length = vsnprintf(small, sizeof(small), format, copy);
        va_end(copy);
        if (length < 0)
            return;
        // The reported length excludes the terminator: 1023 characters fit, 1024 need the second
        // pass.
        if (static_cast<size_t>(length) < sizeof(small))
        {
            s_ConsoleSink(small, s_ConsoleSinkData);
            return;
        }
        // The extra byte is for the terminator vsnprintf writes; the resize below cuts it off
        // again.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        s_ConsoleSink(text.c_str(), s_ConsoleSinkData);
        return;
    }
    if (s_ConsoleStream == nullptr)
        s_ConsoleStream = stdout;
    vfprintf(s_ConsoleStream, format, args);
    fflush(s_ConsoleStream);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintfV(format, args);
    va_end(args);
}

void PrintLines(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    while (*p == '\n' || *p == '\r')
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && *end != '\n' && *end != '\r')
            ++end;
        std::string lineText(p, static_cast<size_t>(end - p));
        // The text is passed as an argument, so percent signs in it are not read as format
        // directives.
        ConsolePrintf("%s\n", lineText.c_str());
        p = end;
        // Skipping the whole run of line ends treats "\r\n" as one break and drops empty lines:
        // "a\r\n\nb" prints "a" and "b".
        while (*p == '\n' || *p == '\r')
            ++p;
    }
}
