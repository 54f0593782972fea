// The player's --drive option: which texts it takes, and where the drive's assembly is looked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/PlayerDrive.h"
#include "Classes/PlayerMain.h"

namespace
{
// Puts a program name and a --data pair in front of the words, so a case spells out only the
// option it is about: {"--drive", "x"} reaches the parser as five arguments.
bool ParseDriveWords(std::vector<std::string> words, PlayerOptions& options)
{
    words.insert(words.begin(), {"HalvoPlayer", "--data", "/tmp/Data"});
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so they are taken after the insert, which may
    // move those strings. An empty word still yields a valid pointer, to its terminator, so the ""
    // case arrives as an empty argument and not as a missing one.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    return ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(DriveOptionTest, TakesAnAssemblyAndAClass)
{
    struct Case
    {
        const char* value;
        bool taken;
    };
    const Case cases[] = {
        {"GameDrives:HalvoDrives.SplashToFloorDrive", true},
        {"/abs/GameDrives.dll:Drive", true},
        {"rel/GameDrives.dll:Drive", true},
        {"GameDrives", false},
        {":Drive", false},
        {"GameDrives:", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("--drive '") + c.value + "'");
        PlayerOptions options;
        EXPECT_EQ(ParseDriveWords({"--drive", c.value}, options), c.taken);
        // What a refused value leaves in options.drive is not pinned; a taken one is kept whole,
        // with assembly and class still joined by the colon.
        if (c.taken)
        {
            EXPECT_EQ(options.drive, c.value);
        }
    }
    PlayerOptions options;
    ASSERT_TRUE(ParseDriveWords({"--frames", "4"}, options));
    EXPECT_TRUE(options.drive.empty()) << "no drive without the option";
    EXPECT_FALSE(ParseDriveWords({"--drive"}, options)) << "the option without its value";
}

TEST(DriveOptionTest, ABareNameIsAFileOfTheManagedFolderAPathIsTakenAsItIs)
{
    // The text after the colon plays no part in the path, and ".dll" is added only where it is
    // absent, so both spellings give the same file.
    EXPECT_EQ(ResolvePlayerDriveAssembly("GameDrives:A", "/d/Data"), "/d/Data/Managed/GameDrives.dll");
    EXPECT_EQ(ResolvePlayerDriveAssembly("GameDrives.dll:A", "/d/Data"), "/d/Data/Managed/GameDrives.dll");
    EXPECT_EQ(ResolvePlayerDriveAssembly("/x/y/Drives.dll:N.A", "/d/Data"), "/x/y/Drives.dll");
    EXPECT_EQ(ResolvePlayerDriveAssembly("/x/y/Drives:N.A", "/d/Data"), "/x/y/Drives.dll");
    // A relative path must come out absolute; only its leading slash and its tail are pinned, not
    // the folder it is resolved against.
    const std::string relative = ResolvePlayerDriveAssembly("y/Drives.dll:A", "/d/Data");
    EXPECT_EQ(relative.front(), '/') << relative;
    EXPECT_NE(relative.find("/y/Drives.dll"), std::string::npos) << relative;
}
} // namespace
