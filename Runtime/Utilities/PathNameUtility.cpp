/*
 * Joins and splits slash-separated paths as plain text, and builds on that to create folder trees
 * and to find the application's data, cache and document folders. The text helpers do not touch
 * the disk. The cache and document getters create their folder on the way and return an empty
 * string when that fails.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Utilities/FileUtilities.h"

std::string AppendPathName(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string result(a);
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    // Exactly one slash ends up at the joint: "a/" with "/b", "a" with "/b" and "a" with "b" all
    // give "a/b".
    if (aSlash && bSlash)
        result.append(b.substr(1));
    else if (aSlash || bSlash)
        result.append(b);
    else
    {
        result.push_back('/');
        result.append(b);
    }
    return result;
}

std::string AppendPathNameExtension(std::string_view base, std::string_view extension)
{
    std::string result(base);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

std::string GetLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DeleteLastPathNameComponent(std::string_view path)
{
    // Without a slash the result is empty, and so it is for "/a", whose only slash comes first.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string DeletePathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(path);
    // A dot before the last slash belongs to a folder name: "v1.2/file" is returned whole.
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

void ConvertBackslashesToSlashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

std::string ToPlatformPath(std::string_view path)
{
    return std::string(path);
}

bool CreateDirectoryRecursive(const std::string& path)
{
    // Missing parents are made first, from the top down: for "/a/b/c" with only "/a" present, the
    // inner call creates "/a/b" and this one then "/a/b/c".
    std::string parent = DeleteLastPathNameComponent(path);
    // A folder directly below the root has the root as its parent, not the project folder.
    if (parent.empty() && IsAbsolutePath(path))
        parent = "/";
    if (!IsDirectoryCreated(parent))
    {
        // Ends the recursion: a path without a slash has an empty parent, and so would that parent
        // in turn.
        if (path.find('/') == std::string::npos)
            return false;
        if (!CreateDirectoryRecursive(parent))
            return false;
        // Checked once more instead of recursing again, so a parent that vanishes cannot loop us.
        if (!IsDirectoryCreated(parent))
            return false;
    }
    // A folder that is already there counts as success, so repeated calls do no harm.
    if (IsDirectoryCreated(path))
        return true;
    // A file of that name blocks the folder.
    if (IsFileCreated(path))
        return false;
    return CreateDirectory(path);
}

std::string GetAppDataPath()
{
    // The folder the player runs from; the bundle's Data folder in the usual layout.
    const std::string folder = GetAppDataFolder();
    return folder.empty() ? AppendPathName(GetAppBundlePath(), "Data") : folder;
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(GetAppDataPath(), "Raw");
}

namespace
{
std::string CreatedFolderOrEmpty(const std::string& folder)
{
    // An empty name means there is no folder to create and is passed on as the failure value.
    if (folder.empty())
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}
} // namespace

std::string GetTemporaryCachePath()
{
    return CreatedFolderOrEmpty(GetCachesDirectory());
}

std::string GetPersistentDataPath()
{
    return CreatedFolderOrEmpty(GetDocumentsDirectory());
}
