#pragma once
// Positioned reads and writes over a C library stream. A File is used by one thread at a time; it owns
// its stream, and destroying an open File closes it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb", truncating
    kReadWritePermission = 2, // "r+b"
    kAppendPermission = 3,    // "ab"
};

enum FileOpenFlags
{
    kFileFlagNone = 0,
    kSilentReturnOnOpenFail = 1 << 0,
    kRetryOnOpenFail = 1 << 1, // up to four more attempts, 0.2 seconds apart
};

// Opens the absolute form of the path; null on failure. Only regular files are opened, so a directory or
// a pipe can never hand a reader garbage or block it. The caller owns the stream.
FILE* OpenFileWithMode(const std::string& path, int permission);
// The same, with why the path was refused: the system's error text, or what the path names when it is not
// a regular file ("it is a named pipe, not a regular file"). missing is set when nothing is at the path.
FILE* OpenRegularFile(const std::string& path, int permission, std::string& refusal, bool& missing);
// What a stat mode names when it is not a regular file: "a directory", "a named pipe", "a socket", "a device"
// or "something else".
const char* DescribeFileType(mode_t mode);
// Reads a regular file (opened as OpenRegularFile does) into text, stopping once it holds more than limit
// bytes, so a caller that refuses larger files sees that it is larger without reading all of it. False
// with refusal set (the open's refusal, or "read error") when it cannot be read.
bool ReadRegularFileText(const std::string& path, size_t limit, std::string& text, std::string& refusal);

class File
{
public:
    // Waits between open attempts; tests replace it to count attempts without waiting.
    typedef void (*RetrySleepFunction)(double seconds);

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int permission, int flags = kFileFlagNone);
    // Answers the number of bytes read: 0 at the end of the file, or after a failed seek or read (which
    // set the position to -1).
    size_t Read(int64_t position, void* buffer, size_t count);
    bool Write(int64_t position, const void* data, size_t count);
    bool Write(const void* data, size_t count);
    bool Close();

    bool IsOpen() const { return m_File != nullptr; }
    // The position this object believes the stream is at; -1 after a failed seek, read or write.
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    // The stream while open; valid until Close. Locking code needs its descriptor.
    FILE* GetHandle() const { return m_File; }

    // Null restores the default (Thread::Sleep).
    static void SetRetrySleepFunction(RetrySleepFunction function);

private:
    enum LastOperation
    {
        kNoOperation,
        kReadOperation,
        kWriteOperation,
    };

    bool SeekTo(int64_t position, LastOperation next);

    int64_t m_Position;
    std::string m_Path;
    FILE* m_File;
    LastOperation m_LastOperation;
};
