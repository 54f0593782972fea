/*
 * Exercises the File class, OpenRegularFile and the path-based helpers against real files on a
 * POSIX system. Tests that need files build them in a TempFolder, mostly through WriteText, act on
 * them and then read the result back or ask for its length, type or lock state. LogCapture shows
 * which failures reach the log and which stay silent, and RetryRecorder takes the place of the
 * sleep between open attempts. The retry sleep function and the project folder are state of the
 * whole process, so whoever changes them puts them back. Some checks rely on /proc, flock and
 * permission bits.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// An ASSERT in a helper leaves only the helper. The calling test is marked as failed but runs on
// without the file.
void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
}

// The count includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two calls means something. It is 0 when /proc cannot be read.
int CountOpenDescriptors()
{
    int count = 0;
    if (DIR* directory = opendir("/proc/self/fd"))
    {
        while (readdir(directory) != nullptr)
            ++count;
        closedir(directory);
    }
    return count;
}

// Records the waits of File::Open's retry instead of sleeping.
struct RetryRecorder
{
    // File takes a plain function pointer with no context argument, so the recorded data has to be
    // static. The constructor empties it for each new recorder.
    static std::vector<double> waits;
    static std::string createOnWait; // made on the second wait when not empty

    static void Sleep(double seconds)
    {
        waits.push_back(seconds);
        // The wait is recorded first, so the size is 2 during the second wait. The file then
        // exists before the third attempt.
        if (waits.size() == 2 && !createOnWait.empty())
            WriteText(createOnWait, "late");
    }

    RetryRecorder()
    {
        waits.clear();
        createOnWait.clear();
        File::SetRetrySleepFunction(&RetryRecorder::Sleep);
    }
    // Takes the recorder out again when its scope ends, so a later test that measures real waiting
    // does not end up in Sleep above.
    ~RetryRecorder() { File::SetRetrySleepFunction(nullptr); }
};
std::vector<double> RetryRecorder::waits;
std::string RetryRecorder::createOnWait;

TEST(File, OpenRetriesFiveTimesAndLogsUnlessSilent)
{
    TempFolder folder;
    const std::string missing = folder / "missing.bin";
    struct Case
    {
        int flags;
        size_t waits;
        bool logs;
    };
    // Five attempts have four waits between them, none after the last. The two flags are
    // independent: one decides only about waiting, the other only about logging.
    const Case cases[] = {
        {kFileFlagNone, 0, true},
        {kSilentReturnOnOpenFail, 0, false},
        {kRetryOnOpenFail, 4, true},
        {kSilentReturnOnOpenFail | kRetryOnOpenFail, 4, false},
    };
    for (const Case& c : cases)
    {
        // Built inside the loop, so the list of waits starts empty for each case.
        RetryRecorder recorder;
        LogCapture capture;
        File file;
        EXPECT_FALSE(file.Open(missing, kReadPermission, c.flags));
        EXPECT_FALSE(file.IsOpen());
        ASSERT_EQ(c.waits, RetryRecorder::waits.size()) << "flags " << c.flags;
        for (double wait : RetryRecorder::waits)
            EXPECT_DOUBLE_EQ(0.2, wait);
        if (c.logs)
        {
            // A failed open logs once, however many attempts it took.
            ASSERT_EQ(1u, capture.Entries().size()) << "flags " << c.flags;
            EXPECT_EQ("Failed to open file at path: " + missing, capture.Entries()[0].message);
            // The console text also carries a source footer, and its file name and line number are
            // fixed parts of the expected output.
            EXPECT_NE(std::string::npos,
                      capture.Console().find("(Filename: Runtime/Utilities/File Line: 288)"));
        }
        else
        {
            EXPECT_TRUE(capture.Entries().empty()) << "flags " << c.flags;
            EXPECT_TRUE(capture.Console().empty());
        }
    }
}

TEST(File, RetrySucceedsWhenTheFileAppears)
{
    TempFolder folder;
    RetryRecorder recorder;
    RetryRecorder::createOnWait = folder / "late.txt";
    LogCapture capture;
    File file;
    // Attempts one and two fail, the file appears during the second wait, and attempt three opens
    // it. Failed attempts before a success log nothing, even without the silent flag.
    ASSERT_TRUE(file.Open(RetryRecorder::createOnWait, kReadPermission, kRetryOnOpenFail));
    EXPECT_EQ(2u, RetryRecorder::waits.size());
    EXPECT_TRUE(capture.Entries().empty());
    char buffer[4];
    EXPECT_EQ(4u, file.Read(0, buffer, 4));
    EXPECT_EQ(0, std::memcmp(buffer, "late", 4));
}

TEST(File, RetryReallyWaitsBetweenAttempts)
{
    TempFolder folder;
    LogCapture capture;
    File file;
    // No recorder is installed here, so the waits are real. The steady clock is used because it
    // cannot be set back while the test runs.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(folder / "missing", kReadPermission, kSilentReturnOnOpenFail | kRetryOnOpenFail));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The limit lies a little under the nominal 0.8 s to leave room for timer rounding.
    EXPECT_GE(elapsed, 0.75); // four waits of 0.2 s
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(File, NotOpenedOperationsLogAndFail)
{
    LogCapture capture;
    File file;
    char buffer[4] = {};
    EXPECT_EQ(0u, file.Read(0, buffer, sizeof(buffer)));
    EXPECT_FALSE(file.Write(0, buffer, sizeof(buffer)));
    EXPECT_FALSE(file.Write(buffer, sizeof(buffer)));
    // Closing a file that was never opened succeeds and logs nothing, which is why three entries
    // are expected at the end for four calls.
    EXPECT_TRUE(file.Close());
    const std::string console = capture.Console();
    // The footers tell the three operations apart: 385 for Read, 459 for Write with a position and
    // 417 for Write at the current position.
    EXPECT_NE(std::string::npos, console.find("Reading failed because the file was not opened\n \n(Filename: "
                                              "Runtime/Utilities/File Line: 385)"));
    EXPECT_NE(std::string::npos, console.find("Writing failed because the file was not opened\n \n(Filename: "
                                              "Runtime/Utilities/File Line: 459)"));
    EXPECT_NE(std::string::npos, console.find("Writing failed because the file was not opened\n \n(Filename: "
                                              "Runtime/Utilities/File Line: 417)"));
    EXPECT_EQ(3u, capture.Entries().size());
}

TEST(File, OpenFailureTextIsNotAFormat)
{
    TempFolder folder;
    LogCapture capture;
    File file;
    // The path holds printf conversions. If it were used as a format string, they would consume
    // arguments that do not exist, and %n would even write to memory, so the path has to appear in
    // the message unchanged.
    const std::string path = folder / "%s%n%d";
    EXPECT_FALSE(file.Open(path, kReadPermission));
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("Failed to open file at path: " + path, capture.Entries()[0].message);
}

TEST(File, ReadAtEndAnswersZeroAndKeepsPosition)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    WriteText(path, "0123456789");
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char buffer[16];
    EXPECT_EQ(10u, file.Read(0, buffer, sizeof(buffer))); // short read at the end is not an error
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_EQ(0u, file.Read(10, buffer, 4));
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_EQ(0u, file.Read(25, buffer, 4)); // past the end: still no error
    // Seeking past the end is allowed, so the position is the requested 25 although the file has
    // 10 bytes and none were read.
    EXPECT_EQ(25, file.GetPosition());
    EXPECT_TRUE(file.Close());
}

TEST(File, RereadingARangeSeeksAndGivesTheSameBytes)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    WriteText(path, "0123456789");
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char first[4];
    char second[4];
    // Reading 4 bytes from 3 leaves the position at 7. The read at 8 then moves it to the end, so
    // the repeated read at 3 has to seek back.
    EXPECT_EQ(4u, file.Read(3, first, 4));
    EXPECT_EQ(7, file.GetPosition());
    EXPECT_EQ(2u, file.Read(8, second, 2));
    EXPECT_EQ(0, std::memcmp(second, "89", 2));
    EXPECT_EQ(4u, file.Read(3, second, 4));
    EXPECT_EQ(0, std::memcmp(first, "3456", 4));
    EXPECT_EQ(0, std::memcmp(first, second, 4));
    EXPECT_EQ(0u, file.Read(-5, second, 4)); // a seek that cannot be done
    // After a failed seek the position is reported as -1. The next read must therefore seek again
    // instead of relying on an old position, which the read at 0 shows.
    EXPECT_EQ(-1, file.GetPosition());
    EXPECT_EQ(2u, file.Read(0, second, 2));
    EXPECT_EQ(0, std::memcmp(second, "01", 2));
}

TEST(File, ReadsAndWritesMixInPlace)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    WriteText(path, "0123456789");
    {
        File file;
        ASSERT_TRUE(file.Open(path, kReadWritePermission));
        char buffer[5];
        EXPECT_EQ(5u, file.Read(0, buffer, 5));
        // A C stream open for both reading and writing needs a seek or flush between the two, even
        // when the position is already right. Without it the result of this write would be
        // undefined, and the same holds for the read at 7 below.
        EXPECT_TRUE(file.Write("XY", 2)); // right after the read, at position 5
        EXPECT_EQ(7, file.GetPosition());
        EXPECT_EQ(3u, file.Read(7, buffer, 3)); // right after the write, same position
        EXPECT_EQ(0, std::memcmp(buffer, "789", 3));
        EXPECT_TRUE(file.Write(0, "ab", 2));
        EXPECT_TRUE(file.Close());
    }
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, path));
    // "XY" replaced positions 5 and 6, giving "01234XY789", and "ab" then replaced the first two
    // bytes. Writing in place leaves the length at 10.
    EXPECT_EQ("ab234XY789", text);
}

TEST(File, AppendStartsAtTheEnd)
{
    TempFolder folder;
    const std::string path = folder / "log.txt";
    WriteText(path, "abc");
    File file;
    ASSERT_TRUE(file.Open(path, kAppendPermission));
    // The position counts from the start of the file, so it is the old length right after opening,
    // before anything is written.
    EXPECT_EQ(3, file.GetPosition());
    EXPECT_TRUE(file.Write("def", 3));
    EXPECT_EQ(6, file.GetPosition());
    file.Close();
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ("abcdef", text);
}

TEST(File, OpenOfAnOpenFileClosesItAndDestructionCloses)
{
    TempFolder folder;
    WriteText(folder / "a", "a");
    WriteText(folder / "b", "b");
    // Taken before any File exists; the checks below compare against it.
    const int before = CountOpenDescriptors();
    {
        File file;
        ASSERT_TRUE(file.Open(folder / "a", kReadPermission));
        ASSERT_TRUE(file.Open(folder / "b", kReadPermission));
        EXPECT_EQ(folder / "b", file.GetPath());
        // One descriptor more, not two: the second Open must have closed "a". Leaving the scope
        // without Close then brings the count back to where it was.
        EXPECT_EQ(before + 1, CountOpenDescriptors());
    }
    EXPECT_EQ(before, CountOpenDescriptors());
}

TEST(File, PositionsBeyondTwoGibibytes)
{
    TempFolder folder;
    const std::string path = folder / "sparse.bin";
    // 3 * 2^30 + 7 = 3221225479, which is more than a signed 32-bit offset can hold (2147483647).
    const int64_t far = (int64_t(3) << 30) + 7;
    {
        File file;
        ASSERT_TRUE(file.Open(path, kWritePermission));
        // Only three bytes are written. The gap before them is a hole, so the file takes little
        // real space where the file system supports sparse files.
        ASSERT_TRUE(file.Write(far, "end", 3));
        EXPECT_EQ(far + 3, file.GetPosition());
        file.Close();
    }
    EXPECT_EQ(far + 3, GetFileLength(path));
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char buffer[3];
    EXPECT_EQ(3u, file.Read(far, buffer, 3));
    EXPECT_EQ(0, std::memcmp(buffer, "end", 3));
}

TEST(File, NonRegularFilesAreRefusedWithoutBlocking)
{
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // An open that waited would hang the test.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    LogCapture capture;
    for (const std::string& path : {folder.Path(), fifo})
    {
        File file;
        EXPECT_FALSE(file.Open(path, kReadPermission)) << path;
        EXPECT_EQ(0, GetFileLength(path)) << path;
        char buffer[4];
        EXPECT_FALSE(ReadFromFile(path, buffer, sizeof(buffer))) << path;
        // A refused read must leave the caller's string alone, so it starts with text that can be
        // recognised afterwards.
        std::string text = "keep";
        EXPECT_FALSE(ReadStringFromFile(&text, path)) << path;
        EXPECT_EQ("keep", text);
    }
    // One message for each of the two paths, from File::Open. The helpers called on the same paths
    // fail without adding this message.
    EXPECT_EQ(2u, capture.CountMessages("Failed to open file at path: "));
}

TEST(File, ARefusedOpenSaysWhy)
{
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string regular = folder / "file";
    WriteText(regular, "text");
    // Compared again after the loop, to show that a refused open leaves no descriptor behind.
    const int descriptorsBefore = CountOpenDescriptors();
    // The last field says whether the path leads to nothing. That also holds for a path below a
    // regular file, where the system reports "Not a directory". An unknown permission such as 7 is
    // refused although the file exists, so nothing is missing there.
    const struct
    {
        std::string path;
        int permission;
        const char* refusal;
        bool missing;
    } cases[] = {
        {fifo, kReadPermission, "it is a named pipe, not a regular file", false},
        {fifo, kReadWritePermission, "it is a named pipe, not a regular file", false},
        {folder.Path(), kReadPermission, "it is a directory, not a regular file", false},
        {"/dev/null", kReadPermission, "it is a device, not a regular file", false},
        {folder / "absent", kReadPermission, "No such file or directory", true},
        {regular + "/below", kReadPermission, "Not a directory", true},
        {regular, 7, "no such permission", false},
    };
    for (const auto& c : cases)
    {
        // Both outputs start with wrong values, so the checks prove that each refusal sets them.
        std::string refusal = "stale";
        bool missing = !c.missing;
        EXPECT_EQ(nullptr, OpenRegularFile(c.path, c.permission, refusal, missing)) << c.path;
        EXPECT_EQ(c.refusal, refusal) << c.path;
        EXPECT_EQ(c.missing, missing) << c.path;
    }
    EXPECT_EQ(descriptorsBefore, CountOpenDescriptors());

    std::string refusal = "stale";
    bool missing = true;
    FILE* stream = OpenRegularFile(regular, kReadPermission, refusal, missing);
    ASSERT_NE(nullptr, stream);
    // Success also writes both outputs: it clears the old refusal text and the missing flag.
    EXPECT_EQ("", refusal);
    EXPECT_FALSE(missing);
    // The stream blocks again as a regular one does.
    EXPECT_EQ(0, fcntl(fileno(stream), F_GETFL) & O_NONBLOCK);
    // The caller owns the returned stream and has to close it.
    std::fclose(stream);
}

TEST(FileUtilities, WholeFileHelpers)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    WriteText(path, "hello");
    EXPECT_EQ(5, GetFileLength(path));
    // A missing file has length 0, just like an empty one, so the length alone cannot tell them
    // apart.
    EXPECT_EQ(0, GetFileLength(folder / "missing"));

    char buffer[8] = {};
    EXPECT_TRUE(ReadFromFile(path, buffer, 5));
    EXPECT_EQ(0, std::memcmp(buffer, "hello", 5));
    // Asking for fewer bytes than the file holds succeeds. Asking for 6 of 5 is a failure, unlike
    // File::Read, which returns the short count.
    EXPECT_TRUE(ReadFromFile(path, buffer, 3));
    EXPECT_FALSE(ReadFromFile(path, buffer, 6)); // shorter than asked
    EXPECT_FALSE(ReadFromFile(folder / "missing", buffer, 1));

    std::string text = "unchanged";
    EXPECT_FALSE(ReadStringFromFile(&text, folder / "missing"));
    EXPECT_EQ("unchanged", text);
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ("hello", text);

    WriteText(folder / "empty", "");
    // An empty file is a successful read and clears the string, whereas a failed read keeps the
    // old text.
    text = "something";
    EXPECT_TRUE(ReadStringFromFile(&text, folder / "empty"));
    EXPECT_EQ("", text);

    EXPECT_TRUE(IsFileCreated(path));
    EXPECT_FALSE(IsDirectoryCreated(path));
    EXPECT_TRUE(IsDirectoryCreated(folder.Path()));
    EXPECT_FALSE(IsFileCreated(folder.Path()));
}

TEST(FileUtilities, RelativePathsResolveAgainstTheProjectFolder)
{
    TempFolder folder;
    // The project folder is shared by the process, so it is saved here and restored at the end.
    // The checks between are EXPECTs, which do not leave the test early and so cannot skip the
    // restoring line.
    const std::string saved = GetProjectFolder();
    SetProjectFolder(folder.Path());
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
    EXPECT_FALSE(IsAbsolutePath(""));
    EXPECT_EQ("/abs/file", PathToAbsolutePath("/abs/file"));
    EXPECT_EQ(folder / "rel/file", PathToAbsolutePath("rel/file"));

    // Creating, writing, measuring and deleting all take relative paths here, while IsFileCreated
    // checks the absolute path to show where the file really went.
    EXPECT_TRUE(CreateDirectory("sub"));
    EXPECT_TRUE(WriteBytesToFile("xyz", 3, "sub/file"));
    EXPECT_TRUE(IsFileCreated(folder / "sub/file"));
    EXPECT_EQ(3, GetFileLength("sub/file"));
    EXPECT_TRUE(DeleteFileOrDirectory("sub"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "sub"));
    SetProjectFolder(saved);
}

TEST(FileUtilities, CreateDirectoryOnDirectoryAndFile)
{
    TempFolder folder;
    WriteText(folder / "file", "x");
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "dir"));
    // An existing directory counts as success, but a regular file of that name does not. Missing
    // parents are not created either.
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_FALSE(CreateDirectory(folder / "file"));
    EXPECT_FALSE(CreateDirectory(folder / "no/such/parent"));
    struct stat status;
    ASSERT_EQ(0, stat((folder / "dir").c_str(), &status));
    // The process mask can only be read by setting it, so it is set to 0 for a moment and put back
    // at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The directory is made with 0755 less the mask: a mask of 022 leaves 0755, and 077 leaves
    // 0700.
    EXPECT_EQ(0755u & ~static_cast<unsigned>(mask), status.st_mode & 0777u);
}

TEST(FileUtilities, DeleteRecursesButNeverFollowsLinks)
{
    TempFolder outside;
    WriteText(outside / "keep.txt", "keep");
    TempFolder folder;
    ASSERT_TRUE(CreateDirectory(folder / "tree"));
    ASSERT_TRUE(CreateDirectory(folder / "tree/sub"));
    WriteText(folder / "tree/sub/a.txt", "a");
    WriteText(folder / "tree/.hidden", "h");
    // The link points to a folder outside the tree. Deleting must remove the link itself;
    // following it would delete keep.txt, which is checked below.
    ASSERT_EQ(0, symlink(outside.Path().c_str(), (folder / "tree/link").c_str()));

    EXPECT_TRUE(DeleteFileOrDirectory(folder / "tree"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "tree"));
    EXPECT_TRUE(IsFileCreated(outside / "keep.txt"));
    // Deleting something that is already gone fails. The recursive function returns the error
    // number behind that failure.
    EXPECT_FALSE(DeleteFileOrDirectory(folder / "tree"));
    EXPECT_EQ(ENOENT, DeleteFileOrDirectoryRecursive(folder / "tree"));

    WriteText(folder / "single", "s");
    EXPECT_TRUE(DeleteFileOrDirectory(folder / "single"));
    EXPECT_FALSE(IsFileCreated(folder / "single"));
}

TEST(FileUtilities, FolderListingSkipRules)
{
    struct Entry
    {
        const char* name;
        bool listed;
    };
    // Skipped are names that start with a dot, end in "~", have the extension .tmp in any case, or
    // are exactly "cvs" in any case. Part matches do not count: "tmp" has no dot, and "x.tmpl" and
    // "cvsroot" go on after the match. "CVS" and "cvs" are separate files only on a case-sensitive
    // file system.
    const Entry entries[] = {
        {"A.TMP", false},       {".hidden", false}, {"CVS", false},       {"cvs", false},
        {"backup~", false},     {"x.Tmp", false},   {"tmp", true},        {"x.tmpl", true},
        {"file.tmp.txt", true}, {"cvsroot", true},  {"normal.txt", true}, {"dir", true},
    };
    TempFolder folder;
    for (const Entry& entry : entries)
    {
        if (std::strcmp(entry.name, "dir") == 0)
            ASSERT_TRUE(CreateDirectory(folder / entry.name));
        else
            WriteText(folder / entry.name, "x");
    }

    std::set<std::string> paths = {"already/there"};
    // The folder is given with a trailing slash, yet the listed paths must contain a single one.
    // Results are added to the set, so the entry already there has to survive.
    ASSERT_TRUE(GetFolderContents(folder.Path() + "/", paths));
    for (const Entry& entry : entries)
        EXPECT_EQ(entry.listed, paths.count(folder.Path() + "/" + entry.name) == 1) << entry.name;
    EXPECT_EQ(1u, paths.count("already/there"));
    // Six listed entries and the one that was there before.
    EXPECT_EQ(7u, paths.size());

    EXPECT_FALSE(GetFolderContents(folder / "missing", paths));
    EXPECT_TRUE(IsSkippedFolderEntry(""));
    EXPECT_TRUE(IsSkippedFolderEntry(".tmp"));
    EXPECT_FALSE(IsSkippedFolderEntry("tmp"));
}

TEST(FileUtilities, InUseFollowsLocks)
{
    TempFolder folder;
    LogCapture capture;
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "missing"));

    ASSERT_TRUE(CreateDirectory(folder / "dir"));
    WriteText(folder / "dir/free.txt", "f");
    WriteText(folder / "dir/locked.txt", "l");
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir/free.txt"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir"));

    const int fd = open((folder / "dir/locked.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the opened file, not to the process. A second open of the same path
    // conflicts with it even within this process, so one process can both hold the lock and test
    // for it.
    ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "dir/locked.txt"));
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "dir"));
    // The locked file lies two levels down, so the search has to descend through "dir".
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder.Path()));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir/free.txt"));
    // Closing the only descriptor releases the lock, with no explicit unlock.
    close(fd);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir/locked.txt"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir"));
    // None of the checks logged anything, not even the one on a missing path.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(FileUtilities, InUseDoesNotLoopThroughLinks)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectory(folder / "dir"));
    // The link leads back to the folder that contains it, so a search that followed links would
    // enter the same folder again and again.
    ASSERT_EQ(0, symlink((folder / "dir").c_str(), (folder / "dir/self").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir"));
}

TEST(FileUtilities, UnreadableFileCountsAsInUse)
{
    // The superuser can open a file with mode 0, so the case below cannot be produced for that
    // user.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder folder;
    WriteText(folder / "secret", "s");
    ASSERT_EQ(0, chmod((folder / "secret").c_str(), 0));
    LogCapture capture;
    // A file that exists but cannot be opened gives no lock information and counts as in use.
    // Unlike a missing path, it is also logged.
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "secret"));
    EXPECT_EQ(1u, capture.CountMessages("Failed to open file at path: "));
}
} // namespace
