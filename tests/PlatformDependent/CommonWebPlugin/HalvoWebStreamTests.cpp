#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBlockPool.h"
#include "tests/LogCapture.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

namespace
{
// Holds one reference for the test's lifetime, as a download does.
class StreamRef
{
public:
    StreamRef(const char* cacheName, uint32_t expectedCRC)
        : m_Stream(new HalvoWebStream(cacheName, 1, expectedCRC))
    {
        // Matched by the one Release in the destructor, so the stream is given up when the
        // enclosing scope ends, for instance at the end of each loop round.
        m_Stream->AddRef();
    }
    ~StreamRef() { m_Stream->Release(); }
    HalvoWebStream* operator->() const { return m_Stream; }
    HalvoWebStream& operator*() const { return *m_Stream; }

private:
    HalvoWebStream* m_Stream;
};

// Feeds the whole container in pieces (0: one piece), the last call marking the end, then waits for the
// worker.
void FeedAll(HalvoWebStream& stream, const std::vector<uint8_t>& container, size_t pieceSize)
{
    // A step of 0 would keep the loop from advancing. For an empty container the value does not
    // matter, as the loop does not run.
    if (pieceSize == 0)
        pieceSize = container.empty() ? 1 : container.size();
    for (size_t at = 0; at < container.size(); at += pieceSize)
    {
        // The last piece takes what is left: 70000 bytes in pieces of 30011 go in as 30011, 30011
        // and 9978, and only the third call carries the end mark.
        const size_t piece = std::min(pieceSize, container.size() - at);
        stream.FeedData(container.data() + at, piece, at + piece == container.size());
    }
    // The loop makes no call for an empty container, so the end has to be marked by a call of its
    // own.
    if (container.empty())
        stream.FeedData(nullptr, 0, true);
    stream.WaitForWorkerAndUpdate();
}

TEST(HalvoWebStream, ThreeEntriesDecodeToTheSameBytesInOnePieceOrSplitAtEveryByte)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 500, 20);
    for (bool compressed : {true, false})
    {
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        // Pieces of 1 put a call boundary at every byte, so the header fields and the data are
        // each cut wherever they can be.
        for (size_t piece : {size_t(0), size_t(1)})
        {
            SCOPED_TRACE(testing::Message()
                         << (compressed ? "HalvoWeb" : "HalvoRaw") << ", pieces of " << piece);
            StreamRef stream(nullptr, layout.entriesCRC);
            FeedAll(*stream, container, piece);
            EXPECT_EQ("", stream->GetError());
            EXPECT_TRUE(stream->IsDone());
            EXPECT_FALSE(stream->IsFailed());
            EXPECT_TRUE(stream->IsHeaderParsed());
            EXPECT_EQ(layout.totalSize, stream->GetTotalSize());
            // These options leave the steps alone, which gives one step per entry.
            EXPECT_EQ(3, stream->GetStepsAvailable());
            EXPECT_TRUE(stream->IsReady());
            // Every step is published: the stream is polled no more.
            EXPECT_FALSE(stream->IsPolled());
            ASSERT_NE(nullptr, stream->GetFileStream());
            EXPECT_EQ(EntryBytes(entries), EntryBytes(*stream->GetFileStream()));
        }
    }
}

TEST(HalvoWebStream, LargeContainersPassThroughManyDownloadBlocks)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 400000, 21);
    for (bool compressed : {true, false})
    {
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        // Guards the premise: more than two blocks' worth of bytes means that block boundaries
        // fall inside the container.
        ASSERT_GT(container.size(), size_t(2 * WebStreamBlockPool::kBlockSize));
        StreamRef stream(nullptr, layout.entriesCRC);
        FeedAll(*stream, container, 30011);
        EXPECT_EQ("", stream->GetError());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(EntryBytes(entries), EntryBytes(*stream->GetFileStream()));
        // Once the worker has been waited for, the blocks on their way to it must all be accounted
        // for; a count above 0 would mean that one was not handed back.
        EXPECT_EQ(0, stream->GetBlocksInFlight());
    }
    // Both streams are gone by now, as each lived in its own loop round, so this sees the pool
    // after their release.
    EXPECT_LE(WebStreamBlockPool::GetPooledCount(), size_t(WebStreamBlockPool::kMaxPooled));
}

TEST(HalvoWebStream, LzmaHeaderSplitAcrossTheFirstDownloadBlockStillDecodes)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 60000, 22);
    WebStreamWriterOptions options;
    WebStreamLayout layout;
    // This pass only measures the header without padding. With a natural size of 100, say, the
    // padding becomes kBlockSize - 105 and the second pass writes a header of kBlockSize - 5
    // bytes.
    WriteContainer(entries, options, &layout);
    // The data part starts 5 bytes before the first block ends.
    options.extraHeaderBytes = WebStreamBlockPool::kBlockSize - 5 - layout.headerSize;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    // The LZMA header has 13 bytes, 5 of properties and 8 of size, so the properties end the first
    // block and the size opens the second.
    ASSERT_EQ(uint32_t(WebStreamBlockPool::kBlockSize - 5), layout.headerSize);
    StreamRef stream(nullptr, layout.entriesCRC);
    FeedAll(*stream, container, 0);
    EXPECT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(EntryBytes(entries), EntryBytes(*stream->GetFileStream()));
}

TEST(HalvoWebStream, BrokenContainersFailWithTheirTexts)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 300, 23);
    WebStreamWriterOptions plain;
    WebStreamLayout layout;
    WriteContainer(entries, plain, &layout);
    char crcText[128];
    // %x prints hex without padding, so the expected value appears as 1234; the second number is
    // the CRC of the entries as the writer computed it.
    snprintf(crcText, sizeof(crcText), "CRC Mismatch. Expected %x, got %x. Will not load AssetBundle",
             0x1234u, layout.entriesCRC);

    // Each row starts with a copy of the plain options, and lines below a push_back alter that row
    // through cases.back(), so they have to stay directly under it.
    struct Case
    {
        const char* name;
        WebStreamWriterOptions options;
        uint32_t expectedCRC;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({"bad signature", plain, 0, "Invalid Halvo Web File (Can't parse header)."});
    cases.back().options.signature = "HalvoXYZ";
    // A short header by itself only means that more bytes are needed; the end mark on the last
    // call turns it into the parse error.
    cases.push_back({"incomplete header", plain, 0, "Invalid Halvo Web File (Can't parse header)."});
    cases.back().options.truncateTo = 40;
    cases.push_back({"nothing at all", plain, 0, "Invalid Halvo Web File (Can't parse header)."});
    cases.back().options.truncateTo = 0;
    cases.push_back({"truncated LZMA stream", plain, 0, "Bad file length."});
    // The LZMA data that is left is still valid, so the decoder has nothing to object to and the
    // missing 30 bytes show up as a wrong length.
    cases.back().options.truncateTo = layout.totalSize - 30;
    cases.push_back({"truncated stored stream", plain, 0, "Bad file length."});
    cases.back().options.compressed = false;
    // layout was measured on the compressed container, so its totalSize does not fit the stored
    // one; counting from headerSize keeps the header and cuts the data.
    cases.back().options.truncateTo = layout.headerSize + 200;
    cases.push_back({"CRC mismatch", plain, 0x1234u, crcText});
    // The text ends with the five property bytes in hex. The first is 0xff, or 255, while a valid
    // one is at most 224, so decoding cannot start.
    cases.push_back({"LZMA properties refused", plain, 0,
                     "Invalid Halvo Web File (Couldn't Decode LZMA Header, Error 4, props: ff00008000)"});
    cases.back().options.corruptLzmaProperties = true;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> container = WriteContainer(entries, c.options);
        StreamRef stream(nullptr, c.expectedCRC);
        FeedAll(*stream, container, 0);
        EXPECT_EQ(c.error, stream->GetError());
        EXPECT_TRUE(stream->IsFailed());
        EXPECT_TRUE(stream->IsDone());
        EXPECT_FALSE(stream->IsReady());
        // Holds for the CRC case too, where all the data arrived: a failed stream offers no steps.
        EXPECT_EQ(0, stream->GetStepsAvailable());
    }
}

// The range coder's first byte is always 0: any other value is a decoder error, whatever piece it
// arrives in, and the stream fails with the decoder's text rather than a length or CRC complaint.
TEST(HalvoWebStream, CorruptLzmaDataFailsWithTheDecompressionFailureText)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 300, 29);
    WebStreamLayout layout;
    std::vector<uint8_t> container = WriteContainer(entries, WebStreamWriterOptions(), &layout);
    ASSERT_GT(container.size(), layout.headerSize + 14u);
    // Byte 13 of the data part follows the 13-byte LZMA header. Finding 0 there confirms the
    // offset, so the change below hits the range coder's first byte and not a property or size
    // byte.
    ASSERT_EQ(0, container[layout.headerSize + 13]);
    container[layout.headerSize + 13] = 0x80;
    const std::string expected = "Invalid Halvo Web File (Decompression Failure).";

    // These pieces count from the start of the data part: with 1 the bad byte arrives alone as the
    // 14th piece, with 14 it ends the first piece, and with 0 it comes along with everything else.
    for (size_t piece : {size_t(0), size_t(1), size_t(14)})
    {
        SCOPED_TRACE(piece);
        const DecodedContainer decoded = DecodeContainer(container, piece, layout.entriesCRC);
        // Has to stop the test on failure: without a complete header DecodeContainer returns no
        // file stream, and the last check would dereference null.
        ASSERT_EQ(kWebStreamHeaderComplete, decoded.headerResult);
        EXPECT_EQ(expected, decoded.error);
        EXPECT_EQ(0, decoded.fileStream->GetProcessedSize());
    }
    for (uint32_t crc : {0u, layout.entriesCRC})
    {
        StreamRef stream(nullptr, crc);
        FeedAll(*stream, container, 0);
        EXPECT_EQ(expected, stream->GetError());
        EXPECT_TRUE(stream->IsFailed());
        EXPECT_TRUE(stream->IsDone());
        EXPECT_FALSE(stream->IsReady());
    }
}

// A version 1 header parses with a total size of 0, so there is no length to measure against:
// stored data counts as more than expected, which is logged, and the end check then fails.
TEST(HalvoWebStream, StoredVersionOneStreamsLogEveryPieceAndEndWithABadLength)
{
    WebStreamWriterOptions options;
    options.compressed = false;
    options.version = 1;
    const std::vector<uint8_t> container = WriteContainer(MakeWebStreamTestEntries(2, 100, 24), options);
    // Has to exist before FeedAll, during which the message is logged.
    LogCapture capture;
    StreamRef stream(nullptr, 0);
    FeedAll(*stream, container, 0);
    EXPECT_EQ("Bad file length.", stream->GetError());
    EXPECT_TRUE(capture.HasMessage("Processing more than expected, "));
    EXPECT_EQ(0u, stream->GetTotalSize());
}

TEST(HalvoWebStream, ReadinessFollowsTheRequiredStepsAndTheCRC)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 100, 25);
    struct Case
    {
        const char* name;
        std::vector<WebStreamWriterStep> steps;
        uint32_t required;
        int available;
        bool ready;
        bool polled;
    };
    // The first step is due after 10 bytes, the second after 0xFFFFFF = 16777215, far more than
    // the two small entries hold, so one step is available and polling goes on. That is enough
    // when 1 is required, but not for 2. The last row shows that 0 available of 0 required is
    // still not ready when there are no steps.
    const Case cases[] = {
        {"no required steps", {{0, 10}, {1, 0xFFFFFF}}, 0, 1, true, true},
        {"one of two required", {{0, 10}, {1, 0xFFFFFF}}, 1, 1, true, true},
        {"two of two required", {{0, 10}, {1, 0xFFFFFF}}, 2, 1, false, true},
        {"no steps at all", {}, 0, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebStreamWriterOptions options;
        options.steps = c.steps;
        // The override makes the header declare no steps; options whose steps are left alone give
        // one per entry instead.
        if (c.steps.empty())
            options.stepCountOverride = 0;
        options.requireAllSteps = false;
        options.requiredSteps = c.required;
        const std::vector<uint8_t> container = WriteContainer(entries, options);
        StreamRef stream(nullptr, 0);
        FeedAll(*stream, container, 0);
        EXPECT_EQ("", stream->GetError());
        EXPECT_EQ(c.available, stream->GetStepsAvailable());
        EXPECT_EQ(c.ready, stream->IsReady());
        EXPECT_EQ(c.polled, stream->IsPolled());
        UpdateHalvoWebStreams();
        EXPECT_EQ(c.available, stream->GetStepsAvailable());
    }
}

TEST(HalvoWebStream, AStreamDestroyedBeforeItsHeaderStopsItsWorker)
{
    // The count covers the whole process, so only the difference from this value tells about the
    // stream made here.
    const size_t polledBefore = GetPolledWebStreamCount();
    HalvoWebStream* stream = new HalvoWebStream(nullptr, 0, 0);
    stream->AddRef();
    // These five bytes begin both signatures, so the header is neither accepted nor refused and
    // the stream still wants more when it is released.
    const uint8_t start[] = {'H', 'a', 'l', 'v', 'o'};
    stream->FeedData(start, sizeof(start), false);
    EXPECT_EQ(polledBefore + 1, GetPolledWebStreamCount());
    stream->Release();
    EXPECT_EQ(polledBefore, GetPolledWebStreamCount());
}

// A disk-cache stand-in: stores the data like the memory kind, reports the disk kind, and can refuse its
// first piece.
class TestDiskCacheStream : public UncompressedFileStream
{
public:
    explicit TestDiskCacheStream(int64_t size) : UncompressedFileStream(size) {}
    int GetKind() const override { return kUncompressedFileStreamDiskCacheKind; }
    // Refused data is dropped, so a fallback has to feed the same piece to its new stream or the
    // front of the data would be missing.
    void Feed(const uint8_t* data, size_t size) override
    {
        if (s_RefuseData)
        {
            SetError("disk full");
            return;
        }
        UncompressedFileStream::Feed(data, size);
    }
    // Static because the object is made by the factory inside the stream under test, leaving the
    // test no instance to prepare.
    static bool s_RefuseData;
    static int s_Made;
};
bool TestDiskCacheStream::s_RefuseData = false;
int TestDiskCacheStream::s_Made = 0;

// Takes stored containers named "cached" and answers nullptr for the rest. The size is that of the
// data part: a total of 660 with a header of 60 gives 600.
FileStream* MakeTestDiskCacheStream(const WebStreamHeader& header, const std::string& cacheName, int)
{
    if (header.compressed || cacheName != "cached")
        return nullptr;
    ++TestDiskCacheStream::s_Made;
    return new TestDiskCacheStream(int64_t(header.totalSize) - header.headerSize);
}

TEST(HalvoWebStream, CacheNamesGoThroughTheDiskCacheFactoryAndFallBackToMemory)
{
    SetDiskCacheFileStreamFactory(&MakeTestDiskCacheStream);
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 200, 26);
    WebStreamWriterOptions options;
    options.compressed = false;
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    for (bool refuse : {false, true})
    {
        SCOPED_TRACE(refuse ? "refusing cache" : "working cache");
        TestDiskCacheStream::s_RefuseData = refuse;
        TestDiskCacheStream::s_Made = 0;
        StreamRef stream("cached", layout.entriesCRC);
        FeedAll(*stream, container, 0);
        // One in both rounds: the cache is tried even when it will refuse, and not tried again
        // afterwards.
        EXPECT_EQ(1, TestDiskCacheStream::s_Made);
        EXPECT_EQ("", stream->GetError());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(refuse ? kUncompressedFileStreamKind : kUncompressedFileStreamDiskCacheKind,
                  stream->GetFileStream()->GetKind());
        EXPECT_EQ(EntryBytes(entries), EntryBytes(*stream->GetFileStream()));
    }
    // The factory outlives this test, so it is removed here to keep later streams from using it.
    SetDiskCacheFileStreamFactory(nullptr);
}
} // namespace

namespace
{
// A memory stream whose processed size, as the main thread sees it, is held back by the test: the
// worker finishes for real, and each poll then publishes what the gate lets through.
class GatedStream : public UncompressedFileStream
{
public:
    explicit GatedStream(int64_t size) : UncompressedFileStream(size) {}
    int64_t GetProcessedSize() const override
    {
        const int64_t processed = UncompressedFileStream::GetProcessedSize();
        const int64_t gate = s_Gate.load();
        // The main thread gets the smaller of the two values, other threads the real one. With 600
        // processed and a gate of 199 the main thread reads 199 and the worker 600, so the
        // worker's view of the length stays right.
        return IsCurrentThread(s_MainThread) && processed > gate ? gate : processed;
    }
    // Atomic because the worker also loads it in GetProcessedSize while the test may be writing
    // it.
    static std::atomic<int64_t> s_Gate;
    static ThreadID s_MainThread;
};
std::atomic<int64_t> GatedStream::s_Gate(0);
ThreadID GatedStream::s_MainThread;

// Ignores the name and header.compressed, so a test using this factory has to write a stored
// container.
FileStream* MakeGatedStream(const WebStreamHeader& header, const std::string&, int)
{
    return new GatedStream(int64_t(header.totalSize) - header.headerSize);
}

TEST(HalvoWebStream, EachFramesPollPublishesTheStepsThatAreComplete)
{
    // The thread, the gate and the factory are set before the stream exists, because the worker
    // may call GetProcessedSize as soon as it has data.
    GatedStream::s_MainThread = Thread::GetCurrentThreadID();
    GatedStream::s_Gate = 0;
    SetDiskCacheFileStreamFactory(&MakeGatedStream);
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 200, 27);
    WebStreamWriterOptions options;
    options.compressed = false;
    options.requireAllSteps = false;
    options.requiredSteps = 2;
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    // An entry's step is complete at its start plus its size: one starting at 120 with 200 bytes
    // ends at 320. The last step ends with the decoded data.
    const int64_t stepEnds[] = {int64_t(layout.entryStarts[0] + entries[0].data.size()),
                                int64_t(layout.entryStarts[1] + entries[1].data.size()),
                                int64_t(layout.decoded.size())};

    const size_t polledBefore = GetPolledWebStreamCount();
    StreamRef stream("gated", 0);
    FeedAll(*stream, container, 0);
    EXPECT_EQ("", stream->GetError());
    // The worker has finished, but the gate of 0 hides its progress from the main thread.
    EXPECT_EQ(0, stream->GetStepsAvailable());

    struct Frame
    {
        int64_t gate;
        int available;
        bool ready;
        bool polled;
    };
    // One byte short of the first end publishes nothing, and the exact end publishes one step, too
    // few for the 2 required. Five bytes past the second end makes the stream ready, and the third
    // step ends polling. The repeated frame checks that a further update changes nothing.
    const Frame frames[] = {
        {stepEnds[0] - 1, 0, false, true}, {stepEnds[0], 1, false, true}, {stepEnds[1] + 5, 2, true, true},
        {stepEnds[2], 3, true, false},     {stepEnds[2], 3, true, false},
    };
    for (const Frame& frame : frames)
    {
        GatedStream::s_Gate = frame.gate;
        // Publishes what the gate now allows, so the gate has to be set first.
        UpdateHalvoWebStreams();
        EXPECT_EQ(frame.available, stream->GetStepsAvailable()) << "gate " << frame.gate;
        EXPECT_EQ(frame.ready, stream->IsReady()) << "gate " << frame.gate;
        EXPECT_EQ(frame.polled, stream->IsPolled()) << "gate " << frame.gate;
        EXPECT_EQ(polledBefore + (frame.polled ? 1 : 0), GetPolledWebStreamCount());
    }
    SetDiskCacheFileStreamFactory(nullptr);
}
} // namespace
