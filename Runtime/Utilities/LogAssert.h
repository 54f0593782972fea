#pragma once
// The engine's single reporting path. Failures are logged, not thrown: LogMessage derives a LogType from
// the mode flags, shows the message to the log callback (scripts' log handler) and prints it to the
// console with its source file and line. Any thread may log; a log call made while the same thread is
// already printing (from the callback, or from an allocation failure while printing) is dropped.

#include <cstdarg>
#include <string>

enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Mode values the engine passes to LogMessage.
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeWarning = 0x200,
    kLogModeOutOfMemory = 0x8011,
    kLogModeScriptError = 0x4100,
    kLogModeScriptWarning = 0x4200,
    kLogModeScriptLog = 0x4400,
    kLogModeScriptException = 0x20104,
};

LogType LogTypeFromMode(int mode);

typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, LogType type);
typedef void (*LogEntryHook)(const std::string& message, std::string& stackTrace, std::string& consoleStackText,
                             int errorNum, std::string& file, int& line, int mode, int instanceID);

// file: the caller's source path below the source root without extension ("Runtime/Allocator/MemoryManager").
void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID = 0,
                int identifier = 0);
void LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode,
                      int instanceID = 0, int identifier = 0);

// A log entry that carries a managed stack trace (exception reports): the callback sees the stripped
// stack, the console gets the message in the single-line form, then the log-entry hook sees the entry.
// A call made while the same thread is already inside it is dropped.
void LogMessageWithStackTrace(const char* message, const char* strippedStackTrace, const char* stackTrace,
                              int errorNum, const char* file, int line, int mode, int instanceID, int identifier);

// consoleStackText may be null; then the single-line console forms are used.
void PrintLogMessage(const char* message, const char* stackTrace, const char* consoleStackText, int errorNum,
                     const char* file, int line, int mode, int instanceID, int identifier);

// Installs (or removes, with null) the log callback; it runs on the logging thread, and off the main
// thread only when allowOffMainThread is set.
void SetLogCallback(LogCallback callback, bool allowOffMainThread);
void SetLogEntryCallback(LogEntryHook hook);

// printf-style console output: standard output, flushed after every call.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Prints a multi-line text one line per ConsolePrintf call; empty lines are skipped.
void PrintLines(const char* text);

// Console capture for tests and tools: while set, console text goes to the sink instead of stdout.
typedef void (*ConsoleSink)(const char* text, void* userData);
void SetConsoleSink(ConsoleSink sink, void* userData);

#define HALVO_LOG_AT(mode, message) LogMessageString((message), 0, __FILE__, __LINE__, (mode))
#define ErrorString(message) HALVO_LOG_AT(kLogModeError, message)
#define WarningString(message) HALVO_LOG_AT(kLogModeWarning, message)
#define LogString(message) HALVO_LOG_AT(kLogModeLog, message)
#define ErrorStringObject(message, instanceID)                                                              \
    LogMessageString((message), 0, __FILE__, __LINE__, kLogModeError, (instanceID))

// Programmer errors: on in test builds, through the engine's log.
#if HALVO_ASSERTS
#define HalvoAssert(expr)                                                                                   \
    do                                                                                                      \
    {                                                                                                       \
        if (!(expr))                                                                                        \
            LogMessage("Assertion failed on expression: '" #expr "'", 0, __FILE__, __LINE__, kLogModeAssert); \
    } while (0)
#else
#define HalvoAssert(expr)                                                                                   \
    do                                                                                                      \
    {                                                                                                       \
    } while (0)
#endif
