/*
 * Opens regular files as C library streams and does positioned reads and writes on them.
 * OpenRegularFile does the descriptor work and reports why it refused; OpenFileWithMode drops that
 * reason, and File::Open adds retries and logging on top. File remembers where it believes the
 * stream stands and what it did last, and SeekTo uses both to skip needless seeks. A failed
 * transfer sets the position to -1, so the next call with a valid position seeks again.
 */
#include "Runtime/Utilities/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kFileSource = "Runtime/Utilities/File";
const int kOpenAttempts = 5;
const double kOpenRetryDelay = 0.2;

File::RetrySleepFunction s_RetrySleep = nullptr;

void SleepBeforeRetry(double seconds)
{
    if (s_RetrySleep != nullptr)
        s_RetrySleep(seconds);
    else
        Thread::Sleep(seconds);
}
} // namespace

const char* DescribeFileType(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "something else";
}

FILE* OpenRegularFile(const std::string& path, int permission, std::string& refusal, bool& missing)
{
    refusal.clear();
    missing = false;
    int openFlags;
    const char* mode;
    // The flags and the stream mode must agree: fdopen neither creates nor truncates a file, so
    // O_CREAT and O_TRUNC have to take effect in the open itself.
    switch (permission)
    {
    case kReadPermission:
        openFlags = O_RDONLY;
        mode = "rb";
        break;
    case kWritePermission:
        openFlags = O_WRONLY | O_CREAT | O_TRUNC;
        mode = "wb";
        break;
    case kReadWritePermission:
        openFlags = O_RDWR;
        mode = "r+b";
        break;
    case kAppendPermission:
        openFlags = O_WRONLY | O_CREAT | O_APPEND;
        mode = "ab";
        break;
    default:
        refusal = "no such permission";
        errno = EINVAL;
        return nullptr;
    }

    const std::string absolutePath = PathToAbsolutePath(path);
    // Non-blocking so that opening a pipe cannot wait for a writer; the type check below refuses it anyway.
    // No controlling terminal from a terminal device either.
    const int fd = ::open(absolutePath.c_str(), openFlags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
    {
        const int error = errno;
        // ENOTDIR means that a parent in the path is not a directory, so nothing can exist there
        // either.
        missing = error == ENOENT || error == ENOTDIR;
        refusal = std::strerror(error);
        errno = error;
        return nullptr;
    }

    struct stat status;
    // Checking the descriptor, not the path, judges the very object that was opened, even if the
    // path is renamed meanwhile.
    if (::fstat(fd, &status) != 0)
    {
        const int error = errno;
        ::close(fd);
        refusal = std::strerror(error);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(status.st_mode))
    {
        ::close(fd);
        refusal = std::string("it is ") + DescribeFileType(status.st_mode) + ", not a regular file";
        // Every non-regular type gets this errno; the refusal text tells them apart.
        errno = EISDIR;
        return nullptr;
    }
    // Non-blocking mode was wanted for the open alone, so it is removed before the stream takes
    // over.
    const int descriptorFlags = ::fcntl(fd, F_GETFL);
    if (descriptorFlags != -1)
        ::fcntl(fd, F_SETFL, descriptorFlags & ~O_NONBLOCK);

    FILE* stream = ::fdopen(fd, mode);
    // Until fdopen succeeds no stream owns the descriptor, so it must be closed by hand here.
    if (stream == nullptr)
    {
        const int error = errno;
        ::close(fd);
        refusal = std::strerror(error);
        errno = error;
    }
    return stream;
}

bool ReadRegularFileText(const std::string& path, size_t limit, std::string& text, std::string& refusal)
{
    text.clear();
    bool missing = false;
    FILE* file = OpenRegularFile(path, kReadPermission, refusal, missing);
    if (file == nullptr)
        return false;
    char buffer[8192];
    size_t got;
    // The size is tested before each read, so text can pass the limit by at most one buffer. With
    // a limit of 10000, a large file stops at 16384 bytes after two full reads.
    while (text.size() <= limit && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    // fread returns 0 both at the end and on an error; ferror tells which, and must be asked
    // before fclose ends the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        refusal = "read error";
        return false;
    }
    return true;
}

FILE* OpenFileWithMode(const std::string& path, int permission)
{
    std::string refusal;
    bool missing = false;
    return OpenRegularFile(path, permission, refusal, missing);
}

void File::SetRetrySleepFunction(RetrySleepFunction function)
{
    s_RetrySleep = function;
}

File::File() : m_Position(0), m_File(nullptr), m_LastOperation(kNoOperation) {}

File::~File()
{
    Close();
}

bool File::Open(const std::string& path, int permission, int flags)
{
    Close();
    m_Path = path;

    // Without the retry flag the loop breaks at the start of its second round. With it, a lasting
    // failure costs four waits, 0.8 seconds in all.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt)
    {
        if (attempt != 0)
        {
            if ((flags & kRetryOnOpenFail) == 0)
                break;
            SleepBeforeRetry(kOpenRetryDelay);
        }
        m_File = OpenFileWithMode(path, permission);
        if (m_File != nullptr)
        {
            m_Position = 0;
            m_LastOperation = kNoOperation;
            // An append stream may report position 0 until its first write. Seeking to the end
            // makes m_Position match the file: 100 for a file of 100 bytes.
            if (permission == kAppendPermission && ::fseeko(m_File, 0, SEEK_END) == 0)
                m_Position = ::ftello(m_File);
            return true;
        }
    }

    if ((flags & kSilentReturnOnOpenFail) == 0)
        LogMessageString("Failed to open file at path: " + path, 0, kFileSource, 288, kLogModeError);
    return false;
}

bool File::SeekTo(int64_t position, LastOperation next)
{
    // The C library needs a seek between a write and a following read (and back), even in place.
    const bool directionChanges = m_LastOperation != kNoOperation && m_LastOperation != next;
    // After 4096 bytes read from position 0, a read at 4096 needs no seek; a write there does,
    // because the direction changes.
    if (position != m_Position || directionChanges)
    {
        if (position < 0 || ::fseeko(m_File, static_cast<off_t>(position), SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
        m_Position = position;
    }
    m_LastOperation = next;
    return true;
}

size_t File::Read(int64_t position, void* buffer, size_t count)
{
    if (m_File == nullptr)
    {
        LogMessage("Reading failed because the file was not opened", 0, kFileSource, 385, kLogModeError);
        return 0;
    }
    if (!SeekTo(position, kReadOperation))
        return 0;

    ::clearerr(m_File);
    const size_t read = ::fread(buffer, 1, count, m_File);
    // A short count without a stream error is the end of the file: asking for 100 bytes with 10
    // left returns 10 and advances by 10. Clearing the flags first keeps an older error from being
    // mistaken for a new one.
    if (read == count || !::ferror(m_File))
    {
        m_Position += static_cast<int64_t>(read);
        return read;
    }
    m_Position = -1;
    return 0;
}

bool File::Write(int64_t position, const void* data, size_t count)
{
    if (m_File == nullptr)
    {
        LogMessage("Writing failed because the file was not opened", 0, kFileSource, 459, kLogModeError);
        return false;
    }
    if (!SeekTo(position, kWriteOperation))
        return false;

    if (::fwrite(data, 1, count, m_File) == count)
    {
        m_Position += static_cast<int64_t>(count);
        return true;
    }
    m_Position = -1;
    return false;
}

bool File::Write(const void* data, size_t count)
{
    if (m_File == nullptr)
    {
        LogMessage("Writing failed because the file was not opened", 0, kFileSource, 417, kLogModeError);
        return false;
    }
    // After a failure the believed position is unknown: take it from the stream before counting on.
    const int64_t position = m_Position >= 0 ? m_Position : static_cast<int64_t>(::ftello(m_File));
    if (position < 0)
        return false;
    m_Position = position;
    // The target equals m_Position here, so it is the change from reading to writing that makes
    // SeekTo seek.
    if (m_LastOperation == kReadOperation && !SeekTo(m_Position, kWriteOperation))
        return false;
    m_LastOperation = kWriteOperation;

    if (::fwrite(data, 1, count, m_File) == count)
    {
        m_Position += static_cast<int64_t>(count);
        return true;
    }
    m_Position = -1;
    return false;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        // fclose flushes buffered bytes, so a failed write may first show here. The pointer is
        // dropped either way, since a stream cannot be used after fclose.
        if (::fclose(m_File) != 0)
            LogMessageString("Closing file " + m_Path, 0, kFileSource, 307, kLogModeError);
        m_File = nullptr;
    }
    m_Path.clear();
    m_LastOperation = kNoOperation;
    return true;
}
