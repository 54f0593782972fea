/*
 * Runs the disk-cache file streams against a real cache in a temporary folder and checks what they
 * leave on disk and in the cache's records. Tests reach a stream in two ways. Through the reader,
 * the header is parsed for them and a failed cache write can fall back to memory; through the
 * factory, the test parses the header, feeds the bytes after it and calls Finish itself. Data is
 * first written to a folder under Temp, and a complete download ends up in the folder named after
 * its address and version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/CachedFileStreamCompressed.h"
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamFactory.h"
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamUncompressed.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// Serves as the cache name; the tests feed the bytes themselves, so nothing is fetched from it.
const char kAddress[] = "http://127.0.0.1/bundles/level.bundle";
const int kVersion = 2;

// Paths are cut down to their last part and put in a set, so tests can compare a folder's contents
// without its location or the listing order.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> paths;
    GetFolderContents(folder, paths);
    std::set<std::string> names;
    for (const std::string& path : paths)
        names.insert(GetLastPathNameComponent(path));
    return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // Sized from the file length, so the read fills the buffer exactly. An empty file skips the
    // read, since an empty vector may have no storage to point at.
    std::vector<uint8_t> bytes(static_cast<size_t>(GetFileLength(path)));
    if (!bytes.empty())
        ReadFromFile(path, bytes.data(), bytes.size());
    return bytes;
}

// Holds one counted reference for the length of a scope. Leaving the scope gives it up, which lets
// a test end a stream at a known point and then look at the folders.
class StreamRef
{
public:
    StreamRef(const char* cacheName, uint32_t expectedCRC)
        : m_Stream(new HalvoWebStream(cacheName, kVersion, expectedCRC))
    {
        m_Stream->AddRef();
    }
    ~StreamRef() { m_Stream->Release(); }
    HalvoWebStream* operator->() const { return m_Stream; }

private:
    HalvoWebStream* m_Stream;
};

// Feeds the container in order and flags the last piece as final. With 120,000 bytes and pieces of
// 50,000 the calls carry 50,000, 50,000 and 20,000 bytes, and the third is flagged. The piece size
// must be above zero, or the loop would not advance.
void FeedAll(HalvoWebStream& stream, const std::vector<uint8_t>& container, size_t pieceSize)
{
    for (size_t at = 0; at < container.size(); at += pieceSize)
    {
        const size_t piece = std::min(pieceSize, container.size() - at);
        stream.FeedData(container.data() + at, piece, at + piece == container.size());
    }
    // Decoding may still be under way on the worker after the last piece; the wait settles the
    // stream's state before a test reads it.
    stream.WaitForWorkerAndUpdate();
}

// The cache root in a temporary folder, the "Shared" cache opened over it and the disk-cache factory in.
class CachedFileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The root must be set before the caching manager opens its cache, and the scan must end
        // before a test looks at the records. The factory goes in last, when there is a cache for
        // its streams to write to.
        SetCacheRootPath(m_Temp / "root");
        GetCachingManager().Initialize();
        GetCachingManager().GetCurrentCache()->WaitForScan();
        InstallDiskCacheFileStreams();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: no new disk stream can be made once the cache it
        // would write to is gone.
        SetDiskCacheFileStreamFactory(nullptr);
        GetCachingManager().Dispose();
        SetCacheRootPath(std::string());
    }

    DownloadCache& Cache() { return *GetCachingManager().GetCurrentCache(); }
    std::string FinalFolder()
    {
        return Cache().GetFolderPath(Cache().EntryFolderName(kAddress, kVersion), false);
    }
    std::string TempRoot() const { return m_Temp / "root/Temp"; }
    // Nothing cached and no temporary folder left.
    void ExpectNothingCached()
    {
        // Looks in three places, because a failed download could leave something in each: the
        // final folder, the temporary folders and the cache's own records.
        EXPECT_FALSE(IsDirectoryCreated(FinalFolder()));
        EXPECT_TRUE(Names(TempRoot()).empty());
        EXPECT_TRUE(Cache().GetRecords().empty());
    }

    TempFolder m_Temp;
};

// Follows a good download to its end, once compressed and once stored: files, info file, log line,
// and the record with its size must agree.
TEST_F(CachedFileStreamTest, FinishedStreamsEndAsOneCachedFolderPerDownload)
{
    // Entries larger than a decoded window, so files stay open across pieces.
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 300000, 40);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "HalvoWeb" : "HalvoRaw");
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        // An older copy at the final path is replaced.
        ASSERT_TRUE(CreateDirectoryRecursive(AppendPathName(FinalFolder(), "stale")));

        LogCapture log;
        {
            // The inner scope releases the stream before the cached folder is examined, so the
            // checks below see what outlives it.
            StreamRef stream(kAddress, layout.entriesCRC);
            FeedAll(*stream.operator->(), container, 50000);
            EXPECT_EQ("", stream->GetError());
            EXPECT_FALSE(stream->IsFailed());
            EXPECT_TRUE(stream->IsReady());
            ASSERT_NE(nullptr, stream->GetFileStream());
            EXPECT_EQ(compressed ? kCompressedFileStreamDiskCacheKind : kUncompressedFileStreamDiskCacheKind,
                      stream->GetFileStream()->GetKind());
            // No memory blocks means that the entries went to disk and are not held in memory as
            // well.
            EXPECT_EQ(nullptr, stream->GetFileStream()->GetMemoryBlocks());
        }
        const std::string folder = FinalFolder();
        // The exact set also shows that the stale folder went with the older copy and that the
        // lock file did not come along from the temporary folder.
        EXPECT_EQ((std::set<std::string>{"__info", "entry0", "entry1", "entry2"}), Names(folder));
        for (const WebStreamWriterEntry& entry : entries)
            EXPECT_EQ(entry.data, ReadBytes(AppendPathName(folder, entry.name))) << entry.name;
        std::vector<std::string> listed;
        int64_t timestamp = 0;
        ASSERT_TRUE(ReadEntryInfo(folder, &timestamp, &listed));
        EXPECT_EQ((std::vector<std::string>{"entry0", "entry1", "entry2"}), listed);
        EXPECT_GT(timestamp, 0);
        EXPECT_TRUE(Names(TempRoot()).empty());
        EXPECT_NE(std::string::npos,
                  log.Console().find(std::string(kAddress) + " cached to " + folder + "\n"));

        const std::vector<CacheEntryRecord> records = Cache().GetRecords();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(folder, records[0].path);
        int64_t entryBytes = 0;
        for (const WebStreamWriterEntry& entry : entries)
            entryBytes += int64_t(entry.data.size());
        // The recorded size counts the info file too, not just the entries' bytes. As this is the
        // sole record, it must also equal the cache's bytes in use.
        EXPECT_EQ(entryBytes + GetFileLength(AppendPathName(folder, "__info")), records[0].size);
        EXPECT_EQ(records[0].size, Cache().GetBytesUsed());
        // The next format uses the same address and version. The folder is removed and the cache
        // opened and scanned again, so its records are built anew from an empty disk.
        ASSERT_TRUE(DeleteFileOrDirectory(folder));
        GetCachingManager().Initialize();
        Cache().WaitForScan();
    }
}

TEST_F(CachedFileStreamTest, AWrongCRCFailsTheLoadAndCachesNothing)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 1000, 41);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "HalvoWeb" : "HalvoRaw");
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        {
            // Flipping the lowest bit gives a value that is sure to differ from the right one: a
            // checksum ending in 6 is expected to end in 7, and one ending in 7 to end in 6.
            StreamRef stream(kAddress, layout.entriesCRC ^ 1u);
            FeedAll(*stream.operator->(), container, container.size());
            EXPECT_TRUE(stream->IsFailed());
            char expected[128];
            // The values are printed as plain hexadecimal, without a prefix or leading zeros, so
            // the expected text is built with the same format.
            snprintf(expected, sizeof(expected),
                     "CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", layout.entriesCRC ^ 1u,
                     layout.entriesCRC);
            EXPECT_EQ(expected, stream->GetError());
        }
        ExpectNothingCached();
    }
}

// Abandons a download halfway by both routes, the bare stream and the reader, and checks that the
// temporary folder goes away with the stream.
TEST_F(CachedFileStreamTest, AnAbandonedStreamLeavesNothing)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 200000, 42);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "HalvoWeb" : "HalvoRaw");
        WebStreamWriterOptions options;
        options.compressed = compressed;
        const std::vector<uint8_t> container = WriteContainer(entries, options);
        WebStreamHeader header;
        ASSERT_EQ(0,
                  HalvoWebStream::ParseHeader(header, container.data(), container.data() + container.size()));
        {
            // Made straight from the factory because the test needs the writer's temporary folder,
            // which the reader does not hand out.
            std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
            // The two stream classes each have their own GetWriter, so the cast has to follow the
            // format the container was written in.
            const std::string temp =
                compressed
                    ? static_cast<CompressedFileStreamDiskCache&>(*stream).GetWriter().GetTempFolder()
                    : static_cast<UncompressedFileStreamDiskCache&>(*stream).GetWriter().GetTempFolder();
            // The folder lies directly under the Temp root, the place that ExpectNothingCached
            // later requires to be empty.
            EXPECT_EQ(TempRoot(), DeleteLastPathNameComponent(temp));
            stream->Feed(container.data() + header.headerSize, (container.size() - header.headerSize) / 2);
            EXPECT_EQ("", stream->GetError());
            // The lock file marks the folder as in use; the first entry's file already exists
            // although its download is incomplete.
            EXPECT_EQ(1u, Names(temp).count("__lock"));
            EXPECT_EQ(1u, Names(temp).count("entry0"));
            // While the download writes, its temporary folder is in use: start-up clean-up keeps it.
            CleanupTempFolders();
            EXPECT_TRUE(IsDirectoryCreated(temp));
            // A stopped stream still runs the end step; half the data is never moved into the cache.
            stream->Finish();
            // Finish leaves the unfinished folder where it is. It goes when the stream is
            // destroyed at the end of this scope, which is why the emptiness check comes after the
            // brace.
            EXPECT_TRUE(IsDirectoryCreated(temp));
        }
        ExpectNothingCached();

        // The same through the reader: half a download, then the last reference goes.
        {
            StreamRef stream(kAddress, 0);
            stream->FeedData(container.data(), container.size() / 2, false);
        }
        ExpectNothingCached();
    }
}

TEST_F(CachedFileStreamTest, NoSpaceFallsBackToMemory)
{
    // Opens the cache again with a size of 100, far below the two entries asked for at 1000 bytes,
    // so the write is refused for lack of space.
    GetCachingManager().OpenCache("Shared", 100, false);
    Cache().WaitForScan();
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 1000, 43);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "HalvoWeb" : "HalvoRaw");
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        WebStreamHeader header;
        ASSERT_EQ(0,
                  HalvoWebStream::ParseHeader(header, container.data(), container.data() + container.size()));
        {
            // The bare stream reports the lack of space as its error. The same container is then
            // given to the reader, which has to hide that error by keeping the data in memory.
            std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
            stream->Feed(container.data() + header.headerSize, container.size() - header.headerSize);
            EXPECT_EQ("Not enough space in cache to write file.", stream->GetError());
            stream->Finish();
        }
        {
            // The right checksum is passed, so the copy kept in memory is verified like a cached
            // one would be.
            StreamRef stream(kAddress, layout.entriesCRC);
            FeedAll(*stream.operator->(), container, container.size());
            EXPECT_EQ("", stream->GetError());
            ASSERT_NE(nullptr, stream->GetFileStream());
            EXPECT_TRUE(stream->GetFileStream()->IsMemoryKind());
            EXPECT_EQ(EntryBytes(entries), EntryBytes(*stream->GetFileStream()));
        }
        ExpectNothingCached();
    }
}

// Goes through names that leave the folder, name a subfolder, start with a dot, are empty, collide
// with the cache's own files, or occur twice. Each must fail the disk stream while the reader
// still delivers the data.
TEST_F(CachedFileStreamTest, UnsafeEntryNamesAreNeverWrittenAsFiles)
{
    const char* names[] = {"../escaped", "sub/file", ".hidden", "", "__info", "__lock", "twice"};
    for (const char* bad : names)
    {
        SCOPED_TRACE(bad);
        // Built anew for each name, because the loop renames entries and the change must not carry
        // over to the next case.
        std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 500, 44);
        entries[1].name = bad;
        // This name is harmless by itself. The first entry gets it too, so that both would be
        // written to one file.
        if (std::string(bad) == "twice")
            entries[0].name = bad;
        WebStreamWriterOptions options;
        options.compressed = false;
        const std::vector<uint8_t> container = WriteContainer(entries, options);
        WebStreamHeader header;
        ASSERT_EQ(0,
                  HalvoWebStream::ParseHeader(header, container.data(), container.data() + container.size()));
        LogCapture log;
        {
            std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
            stream->Feed(container.data() + header.headerSize, container.size() - header.headerSize);
            EXPECT_EQ("Couldn't write to cache file!", stream->GetError());
            stream->Finish();
        }
        EXPECT_TRUE(log.HasMessage("cannot be a cache file name."));
        // The reader keeps such a download in memory instead.
        {
            StreamRef stream(kAddress, 0);
            FeedAll(*stream.operator->(), container, container.size());
            EXPECT_EQ("", stream->GetError());
            ASSERT_NE(nullptr, stream->GetFileStream());
            EXPECT_TRUE(stream->GetFileStream()->IsMemoryKind());
        }
        // Temporary folders sit directly under the Temp root, so a file written one level up from
        // such a folder would show in the root's listing here.
        ExpectNothingCached();
        EXPECT_FALSE(IsFileCreated(m_Temp / "root/escaped"));
    }
}

TEST_F(CachedFileStreamTest, PiecesOfAnySizeWriteTheSameFiles)
{
    std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 700, 45);
    // An entry without bytes never receives data, so its file has to be created some other way
    // than by a write.
    entries.push_back(WebStreamWriterEntry{"empty", {}});
    // A piece size of 0 stands for the whole data part in one call.
    for (bool compressed : {true, false})
        for (size_t piece : {size_t(1), size_t(333), size_t(0)})
        {
            SCOPED_TRACE(testing::Message()
                         << (compressed ? "HalvoWeb" : "HalvoRaw") << ", pieces of " << piece);
            WebStreamWriterOptions options;
            options.compressed = compressed;
            // The gap puts 17 bytes between the directory and the first entry. They belong to no
            // entry and must not end up in a file.
            options.gapAfterDirectory = 17;
            WebStreamLayout layout;
            const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
            WebStreamHeader header;
            ASSERT_EQ(0, HalvoWebStream::ParseHeader(header, container.data(),
                                                     container.data() + container.size()));
            const uint8_t* data = container.data() + header.headerSize;
            // For stored data the first entry's start gives the exact end of directory and gap.
            // Compressed bytes have no such mapping to decoded positions, so half the data is
            // sent, which is ample for a small directory.
            const size_t size = container.size() - header.headerSize;
            // The directory must come whole in the first decoded piece: the first piece carries it.
            const size_t first = piece == 0 ? size : compressed ? size / 2 : layout.entryStarts[0];
            std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
            stream->SetExpectedCRC(layout.entriesCRC);
            stream->Feed(data, first);
            const size_t step = piece == 0 ? size : piece;
            // With 2000 bytes, a first piece of 800 and steps of 333, pieces start at 800, 1133,
            // 1466 and 1799, and the last holds 201 bytes. When the first piece was everything,
            // the loop does not run.
            for (size_t at = first; at < size; at += step)
                stream->Feed(data + at, std::min(step, size - at));
            ASSERT_EQ("", stream->GetError());
            EXPECT_EQ(stream->GetTotalSize(), stream->GetProcessedSize());
            stream->Finish();
            ASSERT_EQ("", stream->GetError());
            for (const WebStreamWriterEntry& entry : entries)
                EXPECT_EQ(entry.data, ReadBytes(AppendPathName(FinalFolder(), entry.name))) << entry.name;
            EXPECT_TRUE(IsFileCreated(AppendPathName(FinalFolder(), "empty")));
            // The stream is destroyed before its folder is deleted, so the next round starts with
            // neither an old writer nor an old copy.
            stream.reset();
            ASSERT_TRUE(DeleteFileOrDirectory(FinalFolder()));
        }
}

TEST_F(CachedFileStreamTest, ADirectoryMissingFromTheFirstPieceFailsTheFirstData)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 500, 46);
    WebStreamWriterOptions options;
    options.compressed = false;
    const std::vector<uint8_t> container = WriteContainer(entries, options);
    WebStreamHeader header;
    ASSERT_EQ(0, HalvoWebStream::ParseHeader(header, container.data(), container.data() + container.size()));
    std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
    // Six bytes cut the directory short. The disk stream fails at once here, whereas the memory
    // stream waits for more data until its end step.
    stream->Feed(container.data() + header.headerSize, 6);
    EXPECT_EQ("Invalid Halvo Web File (Can't read Directory).", stream->GetError());
}

// The disk writer works through entries one open file at a time. Overlapping entries would need
// two, and this must end in an error and not in an endless wait for the first to close.
TEST_F(CachedFileStreamTest, EntriesThatNeedTwoOpenFilesFailInsteadOfLooping)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 500, 47);
    WebStreamWriterOptions options;
    options.compressed = false;
    WebStreamLayout layout;
    // Written twice: the first pass yields the entry positions, from which the override for the
    // second pass is worked out.
    std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    // The second entry moved inside the first one.
    options.overrideEntry = 1;
    // If the first entry starts at 60, the second now covers 160 to 170. The first feed stops at
    // 110 with the first file open, and the next one runs to 260, past the whole second entry.
    options.overrideStart = layout.entryStarts[0] + 100;
    options.overrideSize = 10;
    container = WriteContainer(entries, options, &layout);
    WebStreamHeader header;
    ASSERT_EQ(0, HalvoWebStream::ParseHeader(header, container.data(), container.data() + container.size()));
    std::unique_ptr<FileStream> stream(CreateDiskCacheFileStream(header, kAddress, kVersion));
    const uint8_t* data = container.data() + header.headerSize;
    const size_t size = container.size() - header.headerSize;
    stream->Feed(data, layout.entryStarts[0] + 50);
    EXPECT_EQ("", stream->GetError());
    // The next piece holds all of the second entry but not the end of the first.
    ASSERT_GT(size, layout.entryStarts[0] + 200u);
    stream->Feed(data + layout.entryStarts[0] + 50, 150);
    EXPECT_EQ("Couldn't write to cache file!", stream->GetError());
}
} // namespace
