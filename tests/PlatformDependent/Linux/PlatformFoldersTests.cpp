/*
 * Checks how the user folders and the bundle folder are worked out. A root set by the caller wins;
 * otherwise it comes from XDG_DATA_HOME and then HOME, and the library, documents and caches
 * folders hang below it. Both the environment and the set paths belong to the whole process, so
 * the fixture saves the variables first and undoes every change afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits.h>
#include <string>
#include <unistd.h>

#include "PlatformDependent/Linux/PlatformFolders.h"

namespace
{
// Keeps the environment variables the default root reads and puts them back afterwards.
class PlatformFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Save("HOME", m_Home, m_HadHome);
        Save("XDG_DATA_HOME", m_DataHome, m_HadDataHome);
    }

    void TearDown() override
    {
        Restore("HOME", m_Home, m_HadHome);
        Restore("XDG_DATA_HOME", m_DataHome, m_HadDataHome);
        // An empty string drops the set path, so the default applies again.
        SetPlatformUserRoot("");
        SetAppBundlePath("");
    }

private:
    static void Save(const char* name, std::string& value, bool& had)
    {
        const char* current = getenv(name);
        // The flag keeps a variable that was unset apart from one that was set but empty.
        had = current != nullptr;
        // The text is copied because a later setenv may invalidate the pointer from getenv.
        value = had ? current : "";
    }

    static void Restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string m_Home;
    std::string m_DataHome;
    bool m_HadHome = false;
    bool m_HadDataHome = false;
};

TEST_F(PlatformFoldersTest, UserFoldersFollowTheRoot)
{
    struct Case
    {
        const char* root;
        int directory;
        const char* expected;
    };
    // A trailing slash on the root must not double the separator, and directory numbers outside
    // the three known ones give an empty path.
    const Case cases[] = {
        {"/tmp/halvo-user", kSearchPathLibraryDirectory, "/tmp/halvo-user/Library"},
        {"/tmp/halvo-user", kSearchPathDocumentDirectory, "/tmp/halvo-user/Documents"},
        {"/tmp/halvo-user", kSearchPathCachesDirectory, "/tmp/halvo-user/Library/Caches"},
        {"/tmp/halvo-user/", kSearchPathLibraryDirectory, "/tmp/halvo-user/Library"},
        {"/tmp/halvo-user", 0, ""},
        {"/tmp/halvo-user", 1, ""},
        {"/tmp/halvo-user", -5, ""},
        {"/tmp/halvo-user", 14, ""},
    };
    for (const Case& c : cases)
    {
        SetPlatformUserRoot(c.root);
        EXPECT_EQ(c.expected, GetSearchPathDirectory(c.directory)) << c.root << " " << c.directory;
    }
    SetPlatformUserRoot("/data/u");
    EXPECT_EQ("/data/u/Documents", GetDocumentsDirectory());
    EXPECT_EQ("/data/u/Library/Caches", GetCachesDirectory());
    EXPECT_EQ("/data/u/Library", GetLibraryDirectory());
}

TEST_F(PlatformFoldersTest, DefaultRootComesFromTheEnvironment)
{
    SetPlatformUserRoot("");
    setenv("HOME", "/home/kid", 1);
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ("/xdg/data/Halvo", GetPlatformUserRoot());
    EXPECT_EQ("/xdg/data/Halvo/Library", GetSearchPathDirectory(kSearchPathLibraryDirectory));

    // A relative data home is not a valid one.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    // With the relative value ignored, the root falls back to .local/share below HOME.
    EXPECT_EQ("/home/kid/.local/share/Halvo", GetPlatformUserRoot());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ("/home/kid/.local/share/Halvo/Documents", GetDocumentsDirectory());

    unsetenv("HOME");
    // With neither variable there is no root, and the folders must be empty too. Joining anyway
    // would give "/Documents", a path at the top of the file system.
    EXPECT_EQ("", GetPlatformUserRoot());
    EXPECT_EQ("", GetDocumentsDirectory());
    EXPECT_EQ("", GetCachesDirectory());
    EXPECT_EQ("", GetSearchPathDirectory(kSearchPathLibraryDirectory));

    // A set root wins over the environment.
    SetPlatformUserRoot("/root/set");
    EXPECT_EQ("/root/set/Documents", GetDocumentsDirectory());
}

TEST_F(PlatformFoldersTest, BundlePathIsTheExecutablesFolderUnlessSet)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    ASSERT_GT(length, 0);
    // readlink does not end its result with a zero, so the string is built from the returned
    // length.
    std::string executable(buffer, static_cast<size_t>(length));
    std::string folder = executable.substr(0, executable.rfind('/'));

    EXPECT_EQ(folder, GetAppBundlePath());
    SetAppBundlePath("/opt/halvo/Halvo.app");
    EXPECT_EQ("/opt/halvo/Halvo.app", GetAppBundlePath());
    // An empty path brings back the executable's folder.
    SetAppBundlePath("");
    EXPECT_EQ(folder, GetAppBundlePath());
}
} // namespace
