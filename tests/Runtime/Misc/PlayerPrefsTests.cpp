/*
 * Drives the static PlayerPrefs store against a throwaway folder and checks both what the getters
 * answer and what lands on disk. The store outlives a single test, so the fixture points it away
 * from the test's file and empties it before and after. The persistence tests share one path:
 * SetStoreFile loads, the setters change memory, Sync writes, and Restart forgets the memory and
 * loads again. Damaged files are put together with PlayerPrefsFile and raw bytes, so those cases
 * depend on the exact layout of its header and entries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array, not
        // a pointer to the literal.
        char pattern[] = "/tmp/halvo-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The Preferences folder does not exist yet: the store has to create it when it saves, and
        // WriteFile creates it for tests that plant a file.
        m_File = m_Folder + "/Preferences/prefs";
        PlayerPrefs::SetStoreFile("");
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        // The store leaves m_File before the folder goes away, so the next test does not start on
        // a path into a deleted folder.
        PlayerPrefs::SetStoreFile("");
        PlayerPrefs::DeleteAll();
        DeleteFileOrDirectoryRecursive(m_Folder);
    }

    // Plants a file as if an earlier run had left it. The path must contain a slash: without one,
    // rfind gives npos and substr returns the whole path, so the folder would take the file's
    // name.
    static void WriteFile(const std::string& path, const std::string& data)
    {
        CreateDirectory(path.substr(0, path.rfind('/')));
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // it, so the bytes can be read back on the next line of the test.
        std::ofstream(path, std::ios::binary) << data;
    }
    // A file that is missing or can't be opened gives an empty string, the same as an empty file;
    // where the difference matters, ask IsFileCreated.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A store restarted on its file, as the next run of the player sees it.
    void Restart()
    {
        // The store is moved off m_File before DeleteAll, so that the deletion is not a pending
        // change of that file. What the getters answer afterwards can then only come from what
        // Sync wrote.
        PlayerPrefs::SetStoreFile("");
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetStoreFile(m_File);
    }

    std::string m_Folder;
    std::string m_File;
};

// An entry keeps the kind it was set with, and a getter of another kind answers its default
// instead of converting: the text "12" is not parsed and 0.5 is not cut to 0. The exception is
// GetInt, which also reads booleans, as 0 or 1.
TEST_F(PlayerPrefsTest, EachGetterAnswersOnlyItsOwnKinds)
{
    enum Kind
    {
        kNone,
        kString,
        kFloat,
        kInt,
        kBoolFalse,
        kBoolTrue
    };
    struct Case
    {
        Kind kind;
        // The default 77 differs from the stored values, so a stored false (0) can be told from a
        // missing entry (77).
        int expectedInt;
        float expectedFloat;
        const char* expectedString;
    };
    // Defaults: 77, -1, "none".
    const Case cases[] = {
        {kNone, 77, -1.0f, "none"}, {kString, 77, -1.0f, "12"},     {kFloat, 77, 0.5f, "none"},
        {kInt, 4, -1.0f, "none"},   {kBoolFalse, 0, -1.0f, "none"}, {kBoolTrue, 1, -1.0f, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        PlayerPrefs::DeleteAll();
        switch (c.kind)
        {
        case kString:
            EXPECT_TRUE(PlayerPrefs::SetString("key", "12"));
            break;
        case kFloat:
            EXPECT_TRUE(PlayerPrefs::SetFloat("key", 0.5f));
            break;
        case kInt:
            EXPECT_TRUE(PlayerPrefs::SetInt("key", 4));
            break;
        case kBoolFalse:
        case kBoolTrue:
            EXPECT_TRUE(PlayerPrefs::SetBool("key", c.kind == kBoolTrue));
            break;
        case kNone:
            break;
        }
        EXPECT_EQ(PlayerPrefs::GetInt("key", 77), c.expectedInt);
        // The free function has to agree with the static method for the same key and default.
        EXPECT_EQ(PlayerPrefsGetInt("key", 77), c.expectedInt);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("key", -1.0f), c.expectedFloat);
        EXPECT_EQ(PlayerPrefs::GetString("key", "none"), c.expectedString);
        EXPECT_EQ(PlayerPrefs::HasKey("key"), c.kind != kNone);
        // For kNone this deletes a key that does not exist, which must pass quietly.
        PlayerPrefs::DeleteKey("key");
        EXPECT_FALSE(PlayerPrefs::HasKey("key"));
        EXPECT_EQ(PlayerPrefs::GetInt("key", 77), 77);
    }
}

// Keys are stored with '@' turned into '_', in the setters, the getters, HasKey and DeleteKey
// alike. Both spellings therefore reach one entry.
TEST_F(PlayerPrefsTest, AnAtSignAndAnUnderscoreNameOneEntry)
{
    PlayerPrefs::SetString("a@b", "first");
    EXPECT_EQ(PlayerPrefs::GetString("a_b"), "first");
    // Setting another kind replaces the entry: the text "first" is gone and GetString falls back
    // to its default.
    PlayerPrefs::SetFloat("a_b", 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("a@b", "gone"), "gone");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("a@b"), 2.0f);
    PlayerPrefs::DeleteKey("a@b");
    EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
}

// A refused text is reported through the log alone. SetString still returns true, so its result
// does not tell whether the value was stored.
TEST_F(PlayerPrefsTest, TextsThatAreNotUTF8AreRefusedWithAnError)
{
    LogCapture log;
    // The byte 0xFF occurs nowhere in UTF-8.
    EXPECT_TRUE(PlayerPrefs::SetString("bad\xff", "x"));
    // C0 80 is an overlong form of U+0000: it has the shape of a two-byte sequence, so a check of
    // lead and continuation bytes alone would let it through.
    EXPECT_TRUE(PlayerPrefs::SetString("key", "\xc0\x80"));
    EXPECT_EQ(log.CountMessages("PlayerPrefs keys and texts must be UTF-8: the value was not stored."), 2u);
    EXPECT_FALSE(PlayerPrefs::HasKey("bad\xff"));
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
    // Valid two-byte and three-byte sequences pass in keys and texts. A hex escape swallows the
    // hex digits after it, so take care when changing the letters that follow one; the 'y' here is
    // not a digit.
    EXPECT_TRUE(PlayerPrefs::SetString("k\xc3\xa9y", "\xe2\x82\xac"));
    EXPECT_EQ(PlayerPrefs::GetString("k\xc3\xa9y"), "\xe2\x82\xac");
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartAfterSync)
{
    PlayerPrefs::SetStoreFile(m_File);
    PlayerPrefs::SetString("name", "Ada");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetInt("HalvoGraphicsQuality", -3);
    PlayerPrefs::SetBool("muted", true);
    PlayerPrefs::SetString("level@2", "done");
    // Not synced yet: nothing on disk.
    EXPECT_FALSE(IsFileCreated(m_File));
    PlayerPrefs::Sync();
    ASSERT_TRUE(IsFileCreated(m_File));
    // Sync writes to a .tmp file and renames it over the real one, so nothing of it is left after
    // a success.
    EXPECT_FALSE(IsFileCreated(m_File + ".tmp"));

    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("HalvoGraphicsQuality", 9), -3);
    // The boolean comes back through GetInt as 1, not the default 9, so its kind was kept in the
    // file.
    EXPECT_EQ(PlayerPrefs::GetInt("muted", 9), 1);
    // Set as "level@2": the replaced character is what the file holds too.
    EXPECT_EQ(PlayerPrefs::GetString("level_2"), "done");

    // A deletion is a change that the next Sync writes; without a change Sync leaves the file alone.
    PlayerPrefs::DeleteKey("name");
    PlayerPrefs::Sync();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
    // With the file removed, a Sync that wrote anyway would bring it back. This also shows that
    // loading does not count as a change.
    std::remove(m_File.c_str());
    PlayerPrefs::Sync();
    EXPECT_FALSE(IsFileCreated(m_File));
}

TEST_F(PlayerPrefsTest, ALeftoverTemporaryFileIsIgnoredAtLoad)
{
    PlayerPrefs::SetStoreFile(m_File);
    PlayerPrefs::SetString("kept", "old");
    PlayerPrefs::Sync();
    // A write that died before its rename.
    WriteFile(m_File + ".tmp", "HPRF half a fi");
    // Captured from here on, so an error about the leftover during the load would show up below.
    LogCapture log;
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "old");
    EXPECT_TRUE(log.Entries().empty());
    PlayerPrefs::SetString("kept", "new");
    // The leftover must not get in the way of a save either: it is overwritten and renamed away.
    PlayerPrefs::Sync();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "new");
    EXPECT_FALSE(IsFileCreated(m_File + ".tmp"));
}

// A failed Sync keeps the values in memory and still counts them as unsaved. If it dropped that
// mark, the second Sync would see no change and the value would be lost at exit.
TEST_F(PlayerPrefsTest, AFailedSyncIsLoggedAndRetried)
{
    // The store's folder is a plain file: nothing can be written below it.
    WriteFile(m_Folder + "/blocked", "x");
    const std::string file = m_Folder + "/blocked/prefs";
    PlayerPrefs::SetStoreFile(file);
    EXPECT_TRUE(PlayerPrefs::SetFloat("f", 1.0f));
    LogCapture log;
    PlayerPrefs::Sync();
    EXPECT_EQ(log.CountMessages("The player preferences could not be saved to '" + file + "'"), 1u);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("f"), 1.0f);
    // The folder becomes writable: the pending change is written by the next Sync.
    std::remove((m_Folder + "/blocked").c_str());
    PlayerPrefs::Sync();
    EXPECT_TRUE(IsFileCreated(file));
    // Still one message in total: the second Sync added none. CountMessages matches part of a
    // message, so this short text finds the long one above.
    EXPECT_EQ(log.CountMessages("could not be saved"), 1u);
}

// Builds the smallest file that covers text, float and boolean entries. The count in the header
// must equal the number of entries appended, since leftover bytes make a file damaged.
std::string GoodFile()
{
    std::string data;
    PlayerPrefsFile::AppendHeader(data, 3);
    PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kString, "s", "text", 0.0f, 0);
    PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kFloat, "f", "", 1.5f, 0);
    PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kBool, "b", "", 0.0f, 1);
    return data;
}

TEST_F(PlayerPrefsTest, ADamagedFileIsLoggedAndSetAside)
{
    struct Case
    {
        std::string name;
        std::string data;
    };
    std::vector<Case> cases;
    // The empty file (length 0) is among the truncations, so it too counts as damaged and not as
    // an empty store.
    const std::string good = GoodFile();
    // Every truncation of a good file.
    for (size_t length = 0; length < good.size(); ++length)
        cases.push_back({"truncated to " + std::to_string(length), good.substr(0, length)});
    {
        std::string data = good;
        // The header takes 12 bytes, so offset 12 is the kind byte of the first entry.
        data[12] = 9;
        cases.push_back({"unknown kind", data});
    }
    {
        std::string data;
        // Four billion entries are announced and one follows: the reader has to run out of bytes,
        // not trust the count for an allocation.
        PlayerPrefsFile::AppendHeader(data, 0xFFFFFFFFu);
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kInt, "i", "", 0.0f, 1);
        cases.push_back({"huge count", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        data += '\x01';
        // The kind byte is followed by a key length of 0x7FFFFFFF, low byte first, with no key
        // behind it. Adding such a length to an offset must not overflow.
        data += std::string("\xff\xff\xff\x7f", 4);
        cases.push_back({"huge key length", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kString, "k", "", 0.0f, 0);
        // The last four bytes hold the text length and become 0x40000000. The explicit size 4 is
        // needed because the literal starts with zero bytes.
        data.replace(data.size() - 4, 4, std::string("\x00\x00\x00\x40", 4));
        cases.push_back({"huge text length", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        // C3 opens a two-byte sequence that the key ends before completing.
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kInt, "bad\xc3", "", 0.0f, 1);
        cases.push_back({"key not UTF-8", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kString, "k", "\xed\xa0\x80", 0.0f, 0);
        cases.push_back({"text a surrogate", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 2);
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kInt, "k", "", 0.0f, 1);
        // The second "k" has another kind, but a key may occur once whatever the kinds are.
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kFloat, "k", "", 2.0f, 0);
        cases.push_back({"duplicate key", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        // The setters turn '@' into '_', so a stored key with '@' can't come from them and could
        // not be found by a getter.
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kInt, "a@b", "", 0.0f, 1);
        cases.push_back({"key with an at sign", data});
    }
    {
        std::string data;
        PlayerPrefsFile::AppendHeader(data, 1);
        PlayerPrefsFile::AppendEntry(data, PlayerPrefsFile::kBool, "b", "", 0.0f, 1);
        // The last byte is the boolean's value; 0 and 1 are the valid ones.
        data.back() = 2;
        cases.push_back({"boolean 2", data});
    }
    cases.push_back({"bytes after the last entry", good + "x"});
    cases.push_back({"wrong magic", "XPRF" + good.substr(4)});
    {
        std::string data;
        // No entries and a valid magic, so the version is the one thing wrong.
        PlayerPrefsFile::AppendHeader(data, 0, 2);
        cases.push_back({"unknown version", data});
    }
    cases.push_back({"text file", "volume=0.5\n"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the copy set aside by the previous case, so that the comparison below looks at
        // this one's.
        std::remove((m_File + ".damaged").c_str());
        WriteFile(m_File, c.data);
        // Unsaved when the file is loaded. From the second case on, the store is already on
        // m_File, so this also checks that setting the same path reloads, and neither keeps
        // "stale" nor writes it into the file.
        PlayerPrefs::SetString("stale", "from before");
        LogCapture log;
        PlayerPrefs::SetStoreFile(m_File);
        // An assertion that ends the test, because the next line indexes the first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        // The text stops at the parenthesis because the reason inside it differs from case to
        // case.
        EXPECT_EQ(log.CountMessages("The player preferences file '" + m_File + "' could not be read ("), 1u);
        EXPECT_EQ(
            log.CountMessages("; it was moved to '" + m_File + ".damaged' and the preferences start empty."),
            1u);
        EXPECT_FALSE(PlayerPrefs::HasKey("stale"));
        EXPECT_FALSE(PlayerPrefs::HasKey("s"));
        EXPECT_EQ(ReadFile(m_File + ".damaged"), c.data);
        EXPECT_FALSE(IsFileCreated(m_File));
    }

    // A sound file next to them loads, and Sync writes a fresh file in the damaged one's place.
    WriteFile(m_File, good);
    LogCapture log;
    PlayerPrefs::SetStoreFile(m_File);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 1);
}

// What is not a regular file is refused at once (a pipe without a writer would block the open), set aside
// like a damaged file, and Sync writes a regular file in its place.
TEST_F(PlayerPrefsTest, OnlyARegularFileIsRead)
{
    const struct
    {
        const char* name;
        // Compared as part of the whole message, unlike the reasons for damaged files.
        const char* reason;
    } cases[] = {
        {"named pipe", "it is a named pipe, not a regular file"},
        {"directory", "it is a directory, not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the second round the store is still on the file saved in the first; it lets go before
        // that folder is deleted, together with the .damaged pipe in it.
        PlayerPrefs::SetStoreFile("");
        DeleteFileOrDirectoryRecursive(m_Folder + "/Preferences");
        CreateDirectory(m_Folder + "/Preferences");
        if (std::string(c.name) == "named pipe")
            ASSERT_EQ(mkfifo(m_File.c_str(), 0600), 0);
        else
            ASSERT_TRUE(CreateDirectory(m_File));
        LogCapture log;
        PlayerPrefs::SetStoreFile(m_File);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        EXPECT_EQ(log.Entries()[0].message,
                  "The player preferences file '" + m_File + "' could not be read (" + c.reason +
                      "); it was moved to '" + m_File + ".damaged' and the preferences start empty.");
        EXPECT_FALSE(IsFileCreated(m_File));
        PlayerPrefs::SetString("kept", "yes");
        // The save works only if the pipe or directory has really left the path, since it needs
        // that name for the new file.
        PlayerPrefs::Sync();
        Restart();
        EXPECT_EQ(PlayerPrefs::GetString("kept"), "yes");
    }
}

TEST_F(PlayerPrefsTest, TheDefaultFileLiesInTheLibraryFolder)
{
    const std::string file = PlayerPrefs::GetDefaultStoreFile();
    // An empty path means that no user folder could be found, which is a matter of the environment
    // and not a failure.
    if (file.empty())
        GTEST_SKIP() << "no user folders in this environment";
    // The part before /Library depends on the user, so only the tail is looked for.
    EXPECT_NE(file.find("/Library/Preferences/HalvoPlayerPrefs.prefs"), std::string::npos);
}
} // namespace
