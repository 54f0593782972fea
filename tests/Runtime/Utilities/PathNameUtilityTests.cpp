/*
 * Checks path handling on two levels. The joining and splitting functions work on text alone and
 * are run through tables of edge cases. The directory functions act on the real file system inside
 * a TempFolder, which is deleted when the test ends. The project folder, bundle path, data folder
 * and user root are global settings that decide where paths lead, so the tests that change them
 * set them back or clear them at the end.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
struct PathCase
{
    const char* a;
    const char* b;
    const char* expected;
};

TEST(PathNameUtility, AppendPathName)
{
    // At most one slash is dropped on each side of the joint before one is put in: "a//" and "//b"
    // become "a/" and "/b", which join to "a///b". An empty side adds no separator, so a name on
    // its own stays relative.
    const PathCase cases[] = {
        {"folder/", "/name", "folder/name"},
        {"folder", "name", "folder/name"},
        {"", "name", "name"},
        {"folder", "", "folder"},
        {"folder/", "name", "folder/name"},
        {"folder", "/name", "folder/name"},
        {"/", "/", "/"},
        {"", "", ""},
        {"a//", "//b", "a///b"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, AppendPathName(c.a, c.b)) << c.a << " + " << c.b;
    // The dot is supplied by the function, and an empty extension adds none.
    EXPECT_EQ("file.txt", AppendPathNameExtension("file", "txt"));
    EXPECT_EQ("file", AppendPathNameExtension("file", ""));
}

TEST(PathNameUtility, Components)
{
    struct Case
    {
        const char* path;
        const char* last;
        const char* deleted;
        const char* withoutExtension;
    };
    // The split is at the last slash: "folder/" has an empty last part, and "/root" leaves an
    // empty parent rather than "/". An extension starts at the last dot after that slash, so
    // "dir.v2/file" has none, while ".hidden" counts as nothing but extension.
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "a/b", "a/b/c"},
        {"name", "name", "", "name"},
        {"dir.v2/file", "file", "dir.v2", "dir.v2/file"},
        {"dir/archive.tar.gz", "archive.tar.gz", "dir", "dir/archive.tar"},
        {"/root", "root", "", "/root"},
        {"folder/", "", "folder", "folder/"},
        {".hidden", ".hidden", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.last, GetLastPathNameComponent(c.path)) << c.path;
        EXPECT_EQ(c.deleted, DeleteLastPathNameComponent(c.path)) << c.path;
        EXPECT_EQ(c.withoutExtension, DeletePathNameExtension(c.path)) << c.path;
    }
    std::string path = "C:\\data\\file.txt";
    ConvertBackslashesToSlashes(path);
    EXPECT_EQ("C:/data/file.txt", path);
    // On this platform the conversion leaves backslashes alone, since they are ordinary characters
    // in a Linux file name.
    EXPECT_EQ("a\\b", ToPlatformPath("a\\b"));
}

TEST(PathNameUtility, CreateDirectoryRecursive)
{
    TempFolder folder;
    // Kept so that the last line of the test can put it back; a relative path in a later test
    // would otherwise resolve against a deleted folder.
    const std::string saved = GetProjectFolder();
    SetProjectFolder("");
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "a/b/c"));
    // A directory that already exists counts as success, with or without a trailing slash.
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/"));

    // A regular file in the way makes the call fail, both for the file's own path and for paths
    // below it.
    ASSERT_TRUE(WriteBytesToFile("x", 1, folder / "a/file"));
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file"));
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file/below/deeper"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "a/file/below"));

    // Relative paths resolve against the project folder; one with no parent there cannot be made.
    SetProjectFolder(folder.Path());
    EXPECT_TRUE(CreateDirectoryRecursive("rel/one/two"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "rel/one/two"));
    EXPECT_TRUE(CreateDirectoryRecursive("top"));
    // The project folder itself is not created on demand, so even a single-level name fails under
    // it.
    SetProjectFolder(folder / "missing");
    EXPECT_FALSE(CreateDirectoryRecursive("loose"));
    SetProjectFolder(saved);
}

TEST(PathNameUtility, ApplicationFolders)
{
    SetAppBundlePath("/apps/Game.app");
    EXPECT_EQ("/apps/Game.app/Data", GetAppDataPath());
    EXPECT_EQ("/apps/Game.app/Data/Raw", GetStreamingAssetsPath());
    // A trailing slash on the bundle path must not turn into a double one.
    SetAppBundlePath("/apps/Other.app/");
    EXPECT_EQ("/apps/Other.app/Data", GetAppDataPath());
    // A data folder the player was started on wins over the bundle's, whatever its name.
    SetAppDataFolder("/games/probe/Content");
    EXPECT_EQ("/games/probe/Content", GetAppDataPath());
    EXPECT_EQ("/games/probe/Content/Raw", GetStreamingAssetsPath());
    // An empty data folder cancels the override, and the bundle path set earlier applies again.
    SetAppDataFolder("");
    EXPECT_EQ("/apps/Other.app/Data", GetAppDataPath());
    SetAppBundlePath("");

    TempFolder folder;
    SetPlatformUserRoot(folder / "user");
    // Asking for the path also creates the directory, as the check below shows; the documents path
    // does the same.
    const std::string caches = GetTemporaryCachePath();
    EXPECT_EQ(GetCachesDirectory(), caches);
    EXPECT_FALSE(caches.empty());
    EXPECT_TRUE(IsDirectoryCreated(caches));
    const std::string documents = GetPersistentDataPath();
    EXPECT_EQ(GetDocumentsDirectory(), documents);
    EXPECT_TRUE(IsDirectoryCreated(documents));

    // A user root that is a regular file cannot hold the folders.
    ASSERT_TRUE(WriteBytesToFile("x", 1, folder / "plain"));
    // No directory can be made below a regular file, and the getters report that with an empty
    // string.
    SetPlatformUserRoot(folder / "plain");
    EXPECT_EQ("", GetTemporaryCachePath());
    EXPECT_EQ("", GetPersistentDataPath());
    SetPlatformUserRoot("");
}
} // namespace
