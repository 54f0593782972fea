/*
 * Tests the download cache on real folders in a temporary root: entry names, info files, the
 * opening scan, temporary folders and making room. A fake clock decides the age of entries, so
 * expiry can be tested without waiting. Most tests lay out entry folders first, then open the
 * "Shared" cache, wait for its scan and compare the records with what is left on disk. Root path,
 * clock and caching manager are process-wide, so each test that sets them puts them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/SHA1Hex.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Rand.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
const int64_t kDay = 24 * 60 * 60;
// A fixed "now" well past the expiry period, so that old timestamps stay positive.
const int64_t kNow = 1800000000;

// Atomic, so that the clock may be read on a thread other than the one on which a test moves it.
std::atomic<int64_t> s_FakeNow(kNow);
int64_t FakeClock()
{
    return s_FakeNow.load();
}

// Hashes the characters without the terminating zero, so the empty text is hashed as zero bytes.
std::string Sha1Of(const std::string& text)
{
    return SHA1Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The result of the read is dropped. The callers compare with a non-empty text, which a text left
// empty cannot match.
std::string ReadText(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}

// ASSERT_TRUE returns from this helper only: a failed write is reported, but the calling test goes
// on.
void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
}

// A cache root in a fresh temporary folder, the fake clock, and the "Shared" cache opened over it.
class DownloadCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_FakeNow = kNow;
        SetCacheClock(&FakeClock);
        SetCacheRootPath(m_Temp / "root");
    }
    // The caches are disposed of while their root and clock are still set; only then do both go
    // back to their defaults. The temporary folder is a member and is destroyed after this.
    void TearDown() override
    {
        GetCachingManager().Dispose();
        SetCacheRootPath(std::string());
        SetCacheClock(nullptr);
    }

    std::string Root() const { return m_Temp / "root"; }
    std::string Shared() const { return AppendPathName(Root(), "Shared"); }

    // An entry folder with one file of size bytes, its info file written at the given time (or none).
    std::string MakeEntry(const std::string& name, size_t size, int64_t writtenAt, bool withInfo = true)
    {
        const std::string folder = AppendPathName(Shared(), name);
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        WriteText(AppendPathName(folder, "data"), std::string(size, 'x'));
        if (withInfo)
        {
            // WriteEntryInfo stamps the file with the current clock, so the clock is moved to the
            // wanted time for this one call and then back to kNow. A test that needs another clock
            // time must set it after its entries are made.
            s_FakeNow = writtenAt;
            EXPECT_NE(0u, WriteEntryInfo(folder, {"data"}));
            s_FakeNow = kNow;
        }
        return folder;
    }

    // Lay out the folders before calling this: the scan works on what is on disk when the cache is
    // opened. Waiting for it makes the records and the deletions final before a test looks at
    // them.
    DownloadCache& OpenShared()
    {
        GetCachingManager().Initialize();
        DownloadCache* cache = GetCachingManager().GetCurrentCache();
        EXPECT_NE(nullptr, cache);
        cache->WaitForScan();
        EXPECT_TRUE(cache->IsScanDone());
        return *cache;
    }

    TempFolder m_Temp;
};

TEST(CachingManager, IsMadeOnceWhenWorkerThreadsReachItFirst)
{
    TempFolder temp;
    SetCacheRootPath(temp / "root");
    std::atomic<bool> go(false);
    std::vector<CachingManager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&, i]()
            {
                // The threads spin here until all have been started, so that their first calls to
                // GetCachingManager come as close together as possible. If each ran as soon as it
                // was made, the first might finish before the second began.
                while (!go.load())
                    std::this_thread::yield();
                seen[i] = &GetCachingManager();
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (CachingManager* manager : seen)
        EXPECT_EQ(&GetCachingManager(), manager);
    // This test does not call Initialize itself, so reaching the manager for the first time has to
    // be enough to have a current cache.
    ASSERT_NE(nullptr, GetCachingManager().GetCurrentCache());
    EXPECT_EQ("Shared", GetCachingManager().GetCurrentCache()->GetName());
    GetCachingManager().Dispose();
    SetCacheRootPath(std::string());
}

TEST(CachingManager, RootDefaultsBelowTheUserLibraryFolderAndIsEmptyWithoutOne)
{
    TempFolder temp;
    // An empty root path selects the default below the user's library folder, which the next call
    // moves into the temporary folder so that no real cache is touched.
    SetCacheRootPath(std::string());
    SetPlatformUserRoot(temp.Path());
    EXPECT_EQ(AppendPathName(GetSearchPathDirectory(kSearchPathLibraryDirectory), "HalvoCache"),
              GetCacheRootPath());
    EXPECT_EQ(AppendPathName(GetCacheRootPath(), "Shared/x"), GetCachePath("Shared/x", false));
    // With true the folder is created as well as named, which the following check confirms.
    const std::string made = GetCachePath("Shared/y", true);
    EXPECT_TRUE(IsDirectoryCreated(made));

    // No Library folder: no cache at all, rather than paths relative to the working folder.
    const char* home = getenv("HOME");
    // The values are copied into strings below before the variables are removed, because unsetenv
    // may invalidate what getenv returned. The environment belongs to the whole process, so both
    // are put back at the end if they had a value.
    const char* xdg = getenv("XDG_DATA_HOME");
    const std::string savedHome = home != nullptr ? home : "";
    const std::string savedXdg = xdg != nullptr ? xdg : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    SetPlatformUserRoot(std::string());
    // Without a root each path function must answer an empty string, even when asked to create the
    // folder. Appending to an empty root would give a relative path such as "Shared" in the
    // working folder.
    EXPECT_EQ("", GetCacheRootPath());
    EXPECT_EQ("", GetCachePath("Shared", true));
    EXPECT_EQ("", GetCachePath(std::string(), false));
    EXPECT_EQ("", CreateTempCacheFolder());
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty())
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    SetPlatformUserRoot(std::string());
}

// The hashed text is the whole address, query included, with "@" and the version added unless the
// version is 0. So "level.bundle?id=7" at version 3 ends in "?id=7@3", and an empty address at
// version -2 hashes just "@-2". Changing this rule would make existing entries unfindable under
// their new names.
TEST(DownloadCache, EntryFolderNamesHashTheWholeAddressAndTheVersion)
{
    DownloadCache cache;
    cache.SetPerApplication(false);
    struct Case
    {
        const char* address;
        int version;
        std::string hashed;
    };
    const Case cases[] = {
        {"http://a.example/bundles/level.bundle", 0, "http://a.example/bundles/level.bundle"},
        {"http://a.example/bundles/level.bundle", 3, "http://a.example/bundles/level.bundle@3"},
        {"http://a.example/level.bundle?id=7", 3, "http://a.example/level.bundle?id=7@3"},
        {"http://a.example/level.bundle?id=7", 0, "http://a.example/level.bundle?id=7"},
        {"", -2, "@-2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        const std::string name = cache.EntryFolderName(c.address, c.version);
        EXPECT_EQ(Sha1Of(c.hashed), name);
        // A SHA-1 digest has 20 bytes, each written as two lowercase hex digits, hence 40
        // characters.
        ASSERT_EQ(40u, name.size());
        EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef"));
    }
    // Same file name, different servers: different entries, so one never serves the other's data.
    EXPECT_NE(cache.EntryFolderName("http://a.example/x/level.bundle", 1),
              cache.EntryFolderName("http://b.example/y/level.bundle", 1));
    EXPECT_NE(cache.EntryFolderName("http://a.example/level.bundle", 1),
              cache.EntryFolderName("http://a.example/level.bundle", 2));
}

// The file is a marker line, the time of writing, the number of names and then one name per line
// in the order given, not sorted. The answer is the file's length in bytes, here 3 + 11 + 2 + 2 +
// 2 + 6 = 26. Zero means that nothing was written, as with the missing folder at the end.
TEST_F(DownloadCacheTest, EntryInfoFileListsMarkerTimeCountAndNamesInOrder)
{
    ASSERT_TRUE(CreateDirectoryRecursive(m_Temp / "entry"));
    const size_t written = WriteEntryInfo(m_Temp / "entry", {"b", "a", "CAB-1"});
    const std::string expected = "-1\n1800000000\n3\nb\na\nCAB-1\n";
    EXPECT_EQ(expected, ReadText(m_Temp / "entry/__info"));
    EXPECT_EQ(expected.size(), written);

    int64_t timestamp = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadEntryInfo(m_Temp / "entry", &timestamp, &names));
    EXPECT_EQ(kNow, timestamp);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "CAB-1"}), names);

    // A folder that does not exist cannot take the file.
    EXPECT_EQ(0u, WriteEntryInfo(m_Temp / "missing", {"a"}));
}

TEST_F(DownloadCacheTest, ScanDeletesExpiredEntriesAndCountsTheRest)
{
    // The two ages sit on either side of the 150-day expiry period: 151 days is deleted, 149 is
    // kept. The entry without an info file counts as time 0 but must still survive the scan, so a
    // missing time is not treated as expired.
    const std::string expired = MakeEntry("old", 10, kNow - 151 * kDay);
    const std::string young = MakeEntry("young", 20, kNow - 149 * kDay);
    const std::string noInfo = MakeEntry("noinfo", 30, 0, false);
    const std::string versioned = MakeEntry("abc@12", 40, kNow - kDay);
    WriteText(AppendPathName(Shared(), "loose-file"), "not an entry");

    DownloadCache& cache = OpenShared();
    EXPECT_FALSE(IsDirectoryCreated(expired));
    EXPECT_TRUE(IsDirectoryCreated(young));
    EXPECT_TRUE(IsDirectoryCreated(noInfo));
    EXPECT_TRUE(IsFileCreated(AppendPathName(Shared(), "loose-file")));

    // Three records remain: the expired entry is gone, and the loose file is neither recorded nor
    // deleted, since only folders count as entries.
    const std::vector<CacheEntryRecord> records = cache.GetRecords();
    ASSERT_EQ(3u, records.size());
    // Timestamp order: the entry without an info file counts as written at 0, so it goes first.
    EXPECT_EQ(noInfo, records[0].path);
    EXPECT_EQ(0, records[0].timestamp);
    EXPECT_EQ(young, records[1].path);
    EXPECT_EQ(kNow - 149 * kDay, records[1].timestamp);
    EXPECT_EQ(versioned, records[2].path);
    // The version is read from the folder name after the "@": "abc@12" gives 12, and a name
    // without one gives 0.
    EXPECT_EQ(12, records[2].version);
    EXPECT_EQ(0, records[1].version);
    // An entry's size includes its own info file. For "young" that is 20 bytes of data and 21 of
    // info, 41 in all, while "noinfo" counts just its 30 bytes. The cache's own info file is not
    // part of the total.
    const int64_t infoSize = GetFileLength(AppendPathName(young, "__info"));
    EXPECT_EQ(20 + infoSize, records[1].size);
    EXPECT_EQ(30, records[0].size);
    EXPECT_EQ(records[0].size + records[1].size + records[2].size, cache.GetBytesUsed());
    EXPECT_EQ(INT64_MAX, cache.GetMaximumBytes());
    EXPECT_FALSE(cache.IsPerApplication());

    // The scan's closing info write: renewed expiry, format 1, oldest timestamp (0 here).
    EXPECT_EQ(std::to_string(kNow + DownloadCache::kDefaultExpiryPeriod) + "\n1\n0\n",
              ReadText(AppendPathName(Shared(), "__info")));
    EXPECT_EQ(kNow + DownloadCache::kDefaultExpiryPeriod, cache.GetExpiryTime());
}

// The first number is the clock plus the expiry period of 12960000 seconds, which is 150 days: 200
// gives 12960200. The last is the smallest entry time, so with entries at 100 and 50 it is 50, and
// with none it is 0.
TEST_F(DownloadCacheTest, CacheInfoEndsWithTheOldestTimestampOrZero)
{
    // Times 100 and 50 are old; with the clock near them nothing expires.
    s_FakeNow = 200;
    ASSERT_TRUE(CreateDirectoryRecursive(Shared()));
    {
        DownloadCache& cache = OpenShared();
        EXPECT_TRUE(cache.GetRecords().empty());
        EXPECT_EQ("12960200\n1\n0\n", ReadText(AppendPathName(Shared(), "__info")));
    }
    for (const auto& [name, time] : std::vector<std::pair<std::string, int64_t>>{{"a", 100}, {"b", 50}})
    {
        ASSERT_TRUE(CreateDirectoryRecursive(AppendPathName(Shared(), name)));
        s_FakeNow = time;
        ASSERT_NE(0u, WriteEntryInfo(AppendPathName(Shared(), name), {}));
    }
    s_FakeNow = 300;
    // There is no Dispose between the two openings, so initializing again has to scan again; the
    // new text in the info file shows that it did.
    OpenShared();
    EXPECT_EQ("12960300\n1\n50\n", ReadText(AppendPathName(Shared(), "__info")));

    // The stored expiry time is what a cache opened without a scan reads back.
    DownloadCache reopened;
    reopened.Open("Shared", false);
    EXPECT_TRUE(reopened.IsScanDone());
    EXPECT_EQ(12960300, reopened.GetExpiryTime());
    // A missing info file must leave the caller's value alone. 77 is just a number that would
    // reveal any overwriting.
    int64_t expiry = 77;
    ReadCacheInfo(m_Temp / "nowhere", expiry);
    EXPECT_EQ(77, expiry);
}

// A temporary folder is in use only while someone holds a lock on its "__lock" file. A missing
// lock file and one that nobody has locked both mean the folder is left over and may go, whatever
// it contains.
TEST_F(DownloadCacheTest, TempFoldersWithoutAHeldLockAreDeleted)
{
    const std::string temp = AppendPathName(Root(), "Temp");
    const std::string noLock = AppendPathName(temp, "aaaa");
    const std::string unlocked = AppendPathName(temp, "bbbb");
    const std::string locked = AppendPathName(temp, "cccc");
    for (const std::string& folder : {noLock, unlocked, locked})
    {
        ASSERT_TRUE(CreateDirectoryRecursive(folder));
        WriteText(AppendPathName(folder, "entry"), "data");
    }
    WriteText(AppendPathName(unlocked, "__lock"), "");
    WriteText(AppendPathName(locked, "__lock"), "");
    File held;
    ASSERT_TRUE(held.Open(AppendPathName(locked, "__lock"), kWritePermission));
    // flock belongs to the open file, not to the process, so the cleanup meets this lock when it
    // opens the file anew, although both run in one process. LOCK_NB makes a lock already taken
    // fail at once instead of blocking the test.
    ASSERT_EQ(0, ::flock(::fileno(held.GetHandle()), LOCK_EX | LOCK_NB));

    // The new folder lies directly below Temp under a name of 32 characters. Nobody holds its lock
    // here, so the cleanup removes it like the other leftovers.
    const std::string made = CreateTempCacheFolder();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(temp, DeleteLastPathNameComponent(made));
    EXPECT_EQ(32u, GetLastPathNameComponent(made).size());

    CleanupTempFolders();
    EXPECT_FALSE(IsDirectoryCreated(noLock));
    EXPECT_FALSE(IsDirectoryCreated(unlocked));
    EXPECT_FALSE(IsDirectoryCreated(made));
    EXPECT_TRUE(IsFileCreated(AppendPathName(locked, "entry")));
    // Closing the file releases the lock, so the second cleanup may take the folder it spared
    // before.
    held.Close();
    CleanupTempFolders();
    EXPECT_FALSE(IsDirectoryCreated(locked));
}

TEST_F(DownloadCacheTest, MakeRoomDeletesOldestEntriesThatAreNotInUse)
{
    const std::string noInfo = MakeEntry("noinfo", 100, 0, false);
    const std::string inUse = MakeEntry("inuse", 100, kNow - 3 * kDay);
    const std::string older = MakeEntry("older", 100, kNow - 2 * kDay);
    const std::string newest = MakeEntry("newest", 100, kNow - kDay);
    DownloadCache& cache = OpenShared();
    const int64_t used = cache.GetBytesUsed();

    // With no limit nothing is ever deleted, and asking for nothing deletes nothing either.
    EXPECT_TRUE(cache.MakeRoom(0));
    // The default limit is INT64_MAX, so even this request fits without deleting anything.
    EXPECT_TRUE(cache.MakeRoom(UINT32_MAX));
    EXPECT_EQ(4u, cache.GetRecords().size());

    File held;
    ASSERT_TRUE(held.Open(AppendPathName(inUse, "data"), kReadPermission));
    // A lock on one of the entry's files marks the entry as in use; the folder itself is not
    // locked.
    ASSERT_EQ(0, ::flock(::fileno(held.GetHandle()), LOCK_EX | LOCK_NB));
    // The limit is set to exactly what is used, so no space is free. Asking for 0 bytes must still
    // succeed without deleting anything.
    cache.SetMaximumBytes(used);
    EXPECT_TRUE(cache.MakeRoom(0));
    EXPECT_EQ(4u, cache.GetRecords().size());
    // Room for 150 bytes: the entry without info (timestamp 0) goes first, the one in use is kept, the
    // next oldest goes too; the newest stays.
    EXPECT_TRUE(cache.MakeRoom(150));
    EXPECT_FALSE(IsDirectoryCreated(noInfo));
    EXPECT_TRUE(IsDirectoryCreated(inUse));
    EXPECT_FALSE(IsDirectoryCreated(older));
    EXPECT_TRUE(IsDirectoryCreated(newest));
    EXPECT_EQ(2u, cache.GetRecords().size());
    EXPECT_GE(cache.GetFreeSpace(), 150);
    // More than can ever be freed: false, and the entry in use survives.
    EXPECT_FALSE(cache.MakeRoom(uint64_t(used) + 1));
    EXPECT_TRUE(IsDirectoryCreated(inUse));
    EXPECT_FALSE(IsDirectoryCreated(newest));
    held.Close();
}

// The scan has already counted the entry at 71 bytes, 50 of data and 21 of info. Adding the same
// folder replaces that size: the total is 70 after two calls, not 140 and not 211.
TEST_F(DownloadCacheTest, AddingAFolderTwiceCountsItOnce)
{
    const std::string entry = MakeEntry("again", 50, kNow);
    DownloadCache& cache = OpenShared();
    const int64_t once = cache.GetBytesUsed();
    cache.AddEntry(entry, 70);
    cache.AddEntry(entry, 70);
    EXPECT_EQ(1u, cache.GetRecords().size());
    EXPECT_EQ(70, cache.GetBytesUsed());
    EXPECT_NE(once, 0);
    // Folders outside the cache are never taken, so never deleted later for room or age.
    cache.AddEntry(m_Temp.Path(), 5);
    // This path begins with the cache's folder but leads out of it through "..", so comparing the
    // beginning of the text is not enough to tell what lies inside.
    cache.AddEntry(AppendPathName(Shared(), "../Temp"), 5);
    EXPECT_EQ(1u, cache.GetRecords().size());
}

// A name has to be a single path component that does not start with a dot and is not one of the
// cache's own file names. Two dots inside a name, as in "a..b", are accepted because they do not
// lead to another folder.
TEST(DownloadCacheNames, UnsafeEntryNamesAreRefused)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"CAB-123", true}, {"level.assets", true}, {"a..b", true},     {"", false},
        {".", false},      {"..", false},          {".hidden", false}, {"a/b", false},
        {"/abs", false},   {"../up", false},       {"__info", false},  {"__lock", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsSafeCacheEntryName(c.name)) << '"' << c.name << '"';
}

// The two results differ in how much of the file is needed. Without names, a negative marker and a
// time line are enough; with names, the count must be valid and that many names must follow, so a
// count of 2 with one name fails. Blank lines are skipped, and carriage returns do no harm. A time
// that is not a number or is too large is read as 0 and does not make the file invalid.
TEST_F(DownloadCacheTest, BrokenInfoFilesAreReadAsMissing)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool okWithNames;
        int64_t timestamp;
    };
    const Case cases[] = {
        {"", false, false, 0},
        {"\n\n\n", false, false, 0},
        {"-1\n", false, false, 0},
        {"1\n5\n0\n", false, false, 0},
        {"abc\n5\n", false, false, 0},
        {"-1\n5\n", true, false, 5},
        {"-7\n\n\n5\n1\n\nx\n", true, true, 5},
        {"-1\n5\n2\nonly-one\n", true, false, 5},
        {"-1\n5\n-3\n", true, false, 5},
        {"-1\n5\n99999999999999999999999\nx\n", true, false, 5},
        {"-1\n99999999999999999999999\n0\n", true, true, 0},
        {"-1\nnonsense\n0\n", true, true, 0},
        {"-1\r\n5\r\n", true, false, 5},
    };
    const std::string folder = m_Temp / "entry";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        WriteText(AppendPathName(folder, "__info"), c.text);
        // No case expects -99, so a successful read that did not set the time would be noticed.
        int64_t timestamp = -99;
        EXPECT_EQ(c.ok, ReadEntryInfo(folder, &timestamp, nullptr));
        // On failure the time is not compared, so a caller must not count on its value then.
        if (c.ok)
        {
            EXPECT_EQ(c.timestamp, timestamp);
        }
        std::vector<std::string> names;
        EXPECT_EQ(c.okWithNames, ReadEntryInfo(folder, &timestamp, &names));
    }
}

// Random folders, files, links and info files below the cache: the scan and making room never crash and
// never touch anything outside the cache root.
TEST_F(DownloadCacheTest, ScansOfRandomCacheContentsStayInsideTheRoot)
{
    const std::string outside = m_Temp / "outside";
    ASSERT_TRUE(CreateDirectoryRecursive(AppendPathName(outside, "sub")));
    WriteText(AppendPathName(outside, "keep"), "precious");
    // An outside folder that looks like an expired entry.
    s_FakeNow = kNow - 400 * kDay;
    ASSERT_NE(0u, WriteEntryInfo(outside, {"keep"}));
    s_FakeNow = kNow;

    // The texts cover an empty file, a time long past, a name leading out of the cache, control
    // characters, a negative time, numbers too large to hold, and counts with no names behind
    // them. The draws below use % 8, so that number has to follow when a text is added.
    const char* infoTexts[] = {"",
                               "-1\n1\n",
                               "-1\n5\n1\n../../outside\n",
                               "junk\x01\x02\n",
                               "-1\n-5\n",
                               "-1\n99999999999999999999\n",
                               "\n\n-1\n",
                               "-1\n1\n999999999\n"};
    // A fixed seed makes each run build the same folders, so a failing round can be repeated.
    Rand rand(12345);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        // Each round starts from an empty root; only the outside folder lives through all of them.
        DeleteFileOrDirectory(Root());
        ASSERT_TRUE(CreateDirectoryRecursive(Shared()));
        const int entries = 1 + int(rand.Get() % 8);
        for (int i = 0; i < entries; ++i)
        {
            std::string name = "e" + std::to_string(rand.Get() % 1000);
            // The random number is converted to int, so versions in the folder names can be
            // negative as well.
            if (rand.Get() % 4 == 0)
                name += "@" + std::to_string(int(rand.Get()));
            const std::string folder = AppendPathName(Shared(), name);
            // Two of the five values make a link or a plain file, and the other three an entry
            // folder, so most rounds contain real entries too.
            switch (rand.Get() % 5)
            {
            case 0: // a link to the outside folder, named like an entry
                ::symlink(outside.c_str(), folder.c_str());
                break;
            case 1: // a plain file where an entry folder would be
                WriteText(folder, infoTexts[rand.Get() % 8]);
                break;
            default:
            {
                // The data file lies up to three folders deep while the info file stays at the
                // top, so both measuring and deleting an entry have to go down into subfolders.
                std::string deep = folder;
                for (uint32_t depth = rand.Get() % 4; depth > 0; --depth)
                    deep = AppendPathName(deep, "d");
                ASSERT_TRUE(CreateDirectoryRecursive(deep));
                WriteText(AppendPathName(deep, "f"), std::string(rand.Get() % 64, 'z'));
                WriteText(AppendPathName(folder, "__info"), infoTexts[rand.Get() % 8]);
                // A link inside an entry must be removed as a link when the entry is deleted;
                // following it would empty the outside folder.
                if (rand.Get() % 3 == 0)
                    ::symlink(outside.c_str(), AppendPathName(folder, "link").c_str());
            }
            }
        }
        WriteText(AppendPathName(Shared(), "__info"), infoTexts[rand.Get() % 8]);
        DownloadCache& cache = OpenShared();
        // With a limit of 0 the request for 1048576 bytes can never be met, so MakeRoom does not
        // stop early and goes through all the entries. Its answer is not checked, because only the
        // outside folder matters here.
        cache.SetMaximumBytes(0);
        cache.MakeRoom(1u << 20);
        EXPECT_EQ("precious", ReadText(AppendPathName(outside, "keep")));
        EXPECT_TRUE(IsDirectoryCreated(AppendPathName(outside, "sub")));
        EXPECT_TRUE(IsFileCreated(AppendPathName(outside, "__info")));
        // The cache is closed before the next round deletes the root beneath it.
        GetCachingManager().Dispose();
    }
}
} // namespace
