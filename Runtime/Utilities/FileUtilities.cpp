/*
 * Resolves relative paths against one project folder and builds whole-file reads and writes,
 * deletion, folder listing and lock checks on that. File contents go through OpenFileWithMode or
 * File, which accept regular files only, while type checks, deletion and listing call the system
 * directly. Deletion and the lock check walk folders by calling themselves on joined entry paths.
 * A relative path changes its meaning with the project folder, so that has to be set before the
 * first such path is used.
 */
#include "Runtime/Utilities/FileUtilities.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::string& ProjectFolder()
{
    // Built on first use, so code running during static initialisation also finds a constructed
    // string.
    static std::string folder;
    return folder;
}

// Length of an open stream, or -1.
int64_t StreamLength(FILE* stream)
{
    if (::fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    const int64_t length = ::ftello(stream);
    // Callers read straight after measuring, so the stream must be back at its start.
    if (::fseeko(stream, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

bool IsInUse(const std::string& path, bool followLinks)
{
    struct stat status;
    const std::string absolutePath = PathToAbsolutePath(path);
    // The path the caller names is followed through a link, but entries inside folders are not. A
    // link found there is neither folder nor regular file and ends as not in use, so link cycles
    // cannot trap the walk.
    const int result =
        followLinks ? ::stat(absolutePath.c_str(), &status) : ::lstat(absolutePath.c_str(), &status);
    if (result != 0)
        return false;

    if (S_ISDIR(status.st_mode))
    {
        std::set<std::string> contents;
        if (!GetFolderContents(path, contents))
            return false;
        for (const std::string& entry : contents)
            if (IsInUse(entry, false))
                return true;
        return false;
    }

    if (S_ISREG(status.st_mode))
    {
        File file;
        // A file that exists but cannot be opened counts as in use.
        if (!file.Open(path, kReadPermission, kFileFlagNone))
            return true;
        const int fd = ::fileno(file.GetHandle());
        // LOCK_NB makes the probe return at once. An exclusive request conflicts with shared locks
        // too, and flock ties a lock to the opening, so one held by this process through another
        // open is also seen.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!locked)
            ::flock(fd, LOCK_UN);
        file.Close();
        return locked;
    }
    return false;
}
} // namespace

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

void SetProjectFolder(const std::string& path)
{
    ProjectFolder() = path;
}

const std::string& GetProjectFolder()
{
    return ProjectFolder();
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsolutePath(path))
        return path;
    return AppendPathName(ProjectFolder(), path);
}

int64_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return 0;
    const int64_t length = StreamLength(stream);
    ::fclose(stream);
    return length < 0 ? 0 : length;
}

bool ReadFromFile(const std::string& path, void* buffer, size_t count)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return false;
    const int64_t length = StreamLength(stream);
    // A longer file is fine and its remaining bytes are ignored. The sign is tested first because
    // -1 cast to unsigned would look enormous.
    bool ok = length >= 0 && static_cast<uint64_t>(length) >= count;
    if (ok)
        ok = ::fread(buffer, 1, count, stream) == count;
    ::fclose(stream);
    return ok;
}

bool ReadStringFromFile(std::string* out, const std::string& path)
{
    if (out == nullptr)
        return false;
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return false;
    const int64_t length = StreamLength(stream);
    if (length < 0 || static_cast<uint64_t>(length) > out->max_size())
    {
        ::fclose(stream);
        return false;
    }
    out->resize(static_cast<size_t>(length));
    // An empty file skips the read and succeeds with 0 equal to 0.
    const size_t read = length == 0 ? 0 : ::fread(&(*out)[0], 1, out->size(), stream);
    ::fclose(stream);
    if (read != out->size())
    {
        out->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, size_t count, const std::string& path)
{
    File file;
    if (!file.Open(path, kWritePermission, kFileFlagNone))
        return false;
    const bool ok = file.Write(data, count);
    file.Close();
    return ok;
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return ::stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat status;
    return ::stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    // mkdir makes one level, so a missing parent gives false; the process umask may remove bits
    // from 0755.
    return ::mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

int DeleteFileOrDirectoryRecursive(const std::string& path)
{
    const std::string absolutePath = PathToAbsolutePath(path);
    struct stat status;
    // lstat sees a link itself, so a link to a folder is unlinked below and the folder's contents
    // survive.
    if (::lstat(absolutePath.c_str(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(absolutePath.c_str()) == 0 ? 0 : errno;

    DIR* directory = ::opendir(absolutePath.c_str());
    if (directory == nullptr)
        return errno;
    while (const dirent* entry = ::readdir(directory))
    {
        // Following \"..\" would carry the deletion out into the parent folder.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Entries come straight from readdir, without the filter of GetFolderContents, because
        // rmdir needs the folder to be empty of hidden and temporary files too.
        const int error = DeleteFileOrDirectoryRecursive(AppendPathName(absolutePath, entry->d_name));
        // The first failure ends the walk; entries already deleted stay deleted.
        if (error != 0)
        {
            ::closedir(directory);
            return error;
        }
    }
    ::closedir(directory);
    return ::rmdir(absolutePath.c_str()) == 0 ? 0 : errno;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteFileOrDirectoryRecursive(path) == 0;
}

bool IsSkippedFolderEntry(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '.')
        return true;
    if (StrICmp(name, "cvs") == 0)
        return true;
    const size_t length = std::strlen(name);
    // The empty name was answered above, so length is at least 1 here.
    if (name[length - 1] == '~')
        return true;
    // The length test keeps the pointer inside the name: \"a.TMP\" compares its last four
    // characters and is skipped, while \"tmp\" is too short and is kept.
    return length >= 4 && StrICmp(name + length - 4, ".tmp") == 0;
}

bool GetFolderContents(const std::string& path, std::set<std::string>& paths)
{
    DIR* directory = ::opendir(PathToAbsolutePath(path).c_str());
    if (directory == nullptr)
        return false;
    while (const dirent* entry = ::readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (IsSkippedFolderEntry(entry->d_name))
            continue;
        paths.insert(AppendPathName(path, entry->d_name));
    }
    ::closedir(directory);
    return true;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    return IsInUse(path, true);
}
