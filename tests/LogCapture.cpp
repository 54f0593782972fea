/*
 * Collects console text and log messages into file-wide buffers through two plain callbacks. The
 * constructor clears the buffers before installing the callbacks, and the destructor removes both.
 * Since the buffers belong to the file, collected text outlasts a capture until the next one
 * clears it.
 */
#include "tests/LogCapture.h"

#include <mutex>

namespace
{
std::mutex s_Lock;
std::string s_Console;
std::vector<LogCapture::Entry> s_Entries;

void CaptureConsole(const char* text, void*)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Console += text;
}

void CaptureLog(const std::string& message, const std::string&, LogType type)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Entries.push_back(LogCapture::Entry{message, type});
}
} // namespace

LogCapture::LogCapture()
{
    Clear();
    SetConsoleSink(CaptureConsole, nullptr);
    SetLogCallback(CaptureLog, true);
}

LogCapture::~LogCapture()
{
    SetLogCallback(nullptr, false);
    SetConsoleSink(nullptr, nullptr);
}

std::string LogCapture::Console() const
{
    // The return value is copied while the guard is still held, so the caller's string is
    // unaffected by later output.
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Console;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Entries;
}

bool LogCapture::HasMessage(const std::string& text) const
{
    // Takes no lock here: CountMessages locks s_Lock, and a std::mutex must not be locked twice by
    // one thread.
    return CountMessages(text) != 0;
}

size_t LogCapture::CountMessages(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(s_Lock);
    size_t count = 0;
    for (const Entry& entry : s_Entries)
        if (entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Console.clear();
    s_Entries.clear();
}
