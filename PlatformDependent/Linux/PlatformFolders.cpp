/*
 * Works out path strings for the bundle, data and user folders, and keeps the bundle path, the
 * data folder and a user-root override behind one mutex. The bundle path is found once from the
 * running executable and then kept, while the user root is taken afresh at each call from the
 * override or the environment. The user-folder getters all go through GetSearchPathDirectory,
 * which appends a fixed subfolder to that root.
 */
#include "PlatformDependent/Linux/PlatformFolders.h"

#include <cstdlib>
#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace
{
std::mutex s_FoldersLock;
// Kept apart from the path itself, so a failed lookup is remembered as well: an empty answer is
// not retried until SetAppBundlePath clears this flag.
bool s_HasBundlePath = false;
std::string s_BundlePath;
std::string s_DataFolder;
std::string s_UserRootOverride;

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/game/player" gives "/opt/game", while "/player" gives "/" rather than an empty string,
    // which would read as failure.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const char* name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string DefaultUserRoot()
{
    // XDG requires an absolute path; a relative one is ignored as the XDG rules say.
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return JoinPath(dataHome, "Halvo");
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return JoinPath(home, ".local/share/Halvo");
    return std::string();
}
} // namespace

std::string GetAppBundlePath()
{
    std::lock_guard<std::mutex> guard(s_FoldersLock);
    if (!s_HasBundlePath)
    {
        s_BundlePath = ExecutableFolder();
        s_HasBundlePath = true;
    }
    return s_BundlePath;
}

void SetAppBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(s_FoldersLock);
    s_BundlePath = path;
    // Clearing the flag on an empty path is what makes the next GetAppBundlePath look the
    // executable up again.
    s_HasBundlePath = !path.empty();
}

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> guard(s_FoldersLock);
    return s_DataFolder;
}

void SetAppDataFolder(const std::string& path)
{
    std::lock_guard<std::mutex> guard(s_FoldersLock);
    s_DataFolder = path;
}

void SetPlatformUserRoot(const std::string& path)
{
    std::lock_guard<std::mutex> guard(s_FoldersLock);
    s_UserRootOverride = path;
}

std::string GetPlatformUserRoot()
{
    {
        std::lock_guard<std::mutex> guard(s_FoldersLock);
        if (!s_UserRootOverride.empty())
            return s_UserRootOverride;
    }
    return DefaultUserRoot();
}

std::string GetSearchPathDirectory(int directory)
{
    const char* folder = nullptr;
    switch (directory)
    {
    case kSearchPathLibraryDirectory:
        folder = "Library";
        break;
    case kSearchPathDocumentDirectory:
        folder = "Documents";
        break;
    case kSearchPathCachesDirectory:
        folder = "Library/Caches";
        break;
    default:
        return std::string();
    }
    std::string root = GetPlatformUserRoot();
    // Without this check an empty root would turn into "/Documents" and the like, directly below
    // the file system root.
    if (root.empty())
        return std::string();
    return JoinPath(root, folder);
}

std::string GetDocumentsDirectory()
{
    return GetSearchPathDirectory(kSearchPathDocumentDirectory);
}

std::string GetCachesDirectory()
{
    return GetSearchPathDirectory(kSearchPathCachesDirectory);
}

std::string GetLibraryDirectory()
{
    return GetSearchPathDirectory(kSearchPathLibraryDirectory);
}
