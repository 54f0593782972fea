/*
 * Exercises the download base class through a downloader fed by hand: when received bytes become a
 * container stream, how the time left is estimated, and how a callback waits for a download to be
 * done. The stream tests build containers with the writer and compare what comes out with what
 * went in. The estimate tests replace the tick source, so time moves when they set it. The wait
 * tests run the delayed call manager frame by frame, and their teardown demands that no queued
 * call, object or download is left over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Export/TestWWW.h"
#include "tools/WebStreamWriter/WebStreamWriter.h"

namespace
{
uint64_t gTicks = 0;
uint64_t TestTicks()
{
    return gTicks;
}

// Sets the time since start-up: nanosecond ticks, the clock's start at tick 0.
void SetClock(double seconds)
{
    // A tick is one nanosecond under the 1/1 timebase, so 12.0 becomes 12000000000 ticks.
    // Fractions of a tick are cut off, and the argument must not be negative because the count is
    // unsigned.
    gTicks = static_cast<uint64_t>(seconds * 1e9);
}

class ClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tick source, the timebase and tick 0 must be in place before the reset, which takes
        // the current tick as the start. The assertion stops a test whose clock does not begin at
        // 0.
        SetMachTickSourceOverride(&TestTicks);
        SetMachTimebaseOverride(1, 1);
        gTicks = 0;
        ResetTimeSinceStartup();
        ASSERT_EQ(0.0, GetTimeSinceStartup());
    }
    void TearDown() override
    {
        ClearMachTimebaseOverride();
        SetMachTickSourceOverride(nullptr);
        // Comes last, so that the start-up time is taken from the restored tick source and not
        // from the test's ticks.
        ResetTimeSinceStartup();
    }
};

// Holds the test's own reference, as the managed wrapper does.
class DownloadRef
{
public:
    explicit DownloadRef(const char* url = "http://127.0.0.1/data.halvo", bool cached = false,
                         uint32_t crc = 0)
        : m_Download(new TestWWW(url, cached, 3, crc))
    {
        // A new download has a count of 0, so this makes it 1. The release in the destructor then
        // deletes the download, unless a wait still holds a reference.
        m_Download->Retain();
    }
    ~DownloadRef() { m_Download->Release(); }
    TestWWW* operator->() const { return m_Download; }
    TestWWW& operator*() const { return *m_Download; }
    TestWWW* get() const { return m_Download; }

private:
    TestWWW* m_Download;
};

std::vector<uint8_t> WriteContainer(bool compressed, WebStreamLayout& layout,
                                    const std::vector<WebStreamWriterEntry>& entries)
{
    WebStreamWriterOptions options;
    options.compressed = compressed;
    std::vector<uint8_t> container;
    std::string error;
    // ADD_FAILURE is used because an ASSERT does not compile in a function that returns a value.
    // The test is marked as failed but goes on with whatever the container holds.
    if (!WriteWebStream(entries, options, container, &layout, &error))
        ADD_FAILURE() << error;
    return container;
}

std::vector<std::vector<uint8_t>> EntryBytes(const FileStream& stream)
{
    std::vector<std::vector<uint8_t>> bytes;
    for (const FileStreamEntry& entry : stream.GetEntries())
    {
        bytes.emplace_back();
        // An entry that can't be read is replaced by a marker, so it shows up as a mismatch in its
        // own place and does not shift the entries after it.
        if (!stream.ReadEntry(entry, bytes.back()))
            bytes.back() = {0xDE, 0xAD};
    }
    return bytes;
}

TEST(WWWStream, BytesThatAreNoContainerStayAPlainDownload)
{
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // A container could start with these six bytes, so they allow neither a yes nor a no.
    const std::vector<uint8_t> truncatedHeader = {'H', 'a', 'l', 'v', 'o', 'W'};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // The largest number of bytes passed in one arrival.
        size_t piece;
        // Whether the base class has settled, by the end of the transfer, if the bytes are a
        // container.
        bool decided;
    };
    const Case cases[] = {
        {"picture, one arrival", png, 16, true},
        {"picture, byte by byte", png, 1, true},
        // A header that never completes leaves the test open; the download ends as a plain one.
        {"container cut inside its signature", truncatedHeader, 1, false},
        {"nothing at all", {}, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DownloadRef download;
        // The 16 bytes of the picture make one arrival with a piece of 16 and sixteen with a piece
        // of 1. For the empty case the loop does not run, so Finish is its first feed.
        for (size_t at = 0; at < c.bytes.size(); at += c.piece)
        {
            download->Arrive(c.bytes.data() + at, std::min(c.piece, c.bytes.size() - at));
            EXPECT_EQ(nullptr, download->GetStream());
        }
        // The bytes are all there, but without a stream the download is done when the transfer
        // ends, not when data stops coming.
        EXPECT_FALSE(download->IsDone());
        download->Finish();
        // A decided download is never tested again: bytes that now look like a container change nothing.
        EXPECT_EQ(c.decided, download->GetStreamDecisionMade());
        EXPECT_EQ(nullptr, download->GetStream());
        // This counts the bytes passed to a stream, so it stays 0 for a plain download, while
        // GetSize still answers what was received.
        EXPECT_EQ(0u, download->GetBytesFed());
        EXPECT_EQ(0u, download->GetEstimatedSizeFromStream());
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(c.bytes.size(), download->GetSize());
    }
}

TEST(WWWStream, ASplitContainerGetsItsStreamOnTheArrivalThatCompletesTheHeader)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 300, 71);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "HalvoWeb" : "HalvoRaw");
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(compressed, layout, entries);
        // Makes sure that the single-byte arrivals below really split the header.
        ASSERT_GT(layout.headerSize, 8u);
        DownloadRef download;
        // 0 can mean "no stream yet" because the value stored later is at + 1, which is at least
        // 1.
        size_t streamMadeAfter = 0;
        for (size_t at = 0; at < container.size(); ++at)
        {
            download->Arrive(&container[at], 1);
            if (download->GetStream() != nullptr && streamMadeAfter == 0)
            {
                streamMadeAfter = at + 1;
                // The first feed passes everything received so far, header included.
                EXPECT_EQ(at + 1, download->GetBytesFed());
            }
            if (download->GetStream() == nullptr)
            {
                EXPECT_EQ(0u, download->GetEstimatedSizeFromStream());
            }
            // Nothing counts as fed until the stream exists, and from then on the count equals the
            // bytes received. With a header of N bytes it jumps from 0 to N on arrival N.
            EXPECT_EQ(download->GetStream() != nullptr ? at + 1 : 0u, download->GetBytesFed());
        }
        EXPECT_EQ(layout.headerSize, streamMadeAfter);
        download->Finish();
        // A second end of the transfer must not reach the stream again.
        download->FeedDownloadedData(true);
        // The stream has a worker, so its error, its state and its files are read after this wait.
        download->WaitForStream();

        HalvoWebStream* stream = download->GetStream();
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ("", stream->GetError());
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(layout.totalSize, download->GetEstimatedSizeFromStream());
        EXPECT_EQ(container.size(), download->GetBytesFed());
        ASSERT_NE(nullptr, stream->GetFileStream());
        std::vector<std::vector<uint8_t>> expected;
        for (const WebStreamWriterEntry& entry : entries)
            expected.push_back(entry.data);
        EXPECT_EQ(expected, EntryBytes(*stream->GetFileStream()));
    }
}

TEST(WWWStream, TheStreamTakesTheCacheNameVersionAndCRCTheDownloadWasMadeWith)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 200, 72);
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(true, layout, entries);
    struct Case
    {
        const char* name;
        bool cached;
        uint32_t crc;
        bool failed;
    };
    // Flipping the lowest bit gives a CRC that is certain to differ from the right one, whatever
    // the container's CRC is.
    const Case cases[] = {
        {"plain, no check", false, 0, false},
        {"cached, right CRC", true, layout.entriesCRC, false},
        {"plain, wrong CRC", false, layout.entriesCRC ^ 1u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DownloadRef download("http://127.0.0.1/bundle.halvo", c.cached, c.crc);
        EXPECT_EQ(c.cached, download->IsCached());
        EXPECT_EQ(c.crc, download->GetExpectedCRC());
        // Set while there is no stream yet; the check further down wants the same priority after
        // the stream was made.
        download->SetThreadPriority(1);
        download->Arrive(container);
        download->Finish();
        download->WaitForStream();
        ASSERT_NE(nullptr, download->GetStream());
        EXPECT_EQ(1, download->GetThreadPriority());
        // Without a disk cache the data stays in memory; the download still counts as one for the cache.
        EXPECT_EQ(c.cached, download->IsCached());
        EXPECT_EQ(c.failed, !download->GetStream()->GetError().empty());
        // A stream with an error counts as done, so a waiting coroutine goes on.
        EXPECT_TRUE(download->IsDone());
    }
}

TEST(WWWStream, BaseAnswersAndCreateWithoutAndWithADownloader)
{
    DownloadRef download("http://127.0.0.1/a.txt");
    EXPECT_EQ(1, download->GetSecurityPolicy());
    EXPECT_EQ(WWW::kDefaultStreamThreadPriority, download->GetThreadPriority());
    EXPECT_EQ("", download->GetResponseHeaders());

    LogCapture log;
    const WWWHeaders headers = {{"Accept", "*/*"}};
    EXPECT_EQ(nullptr, WWW::Create("http://127.0.0.1/a.txt", nullptr, -1, headers, false, 0, 0));
    EXPECT_TRUE(log.HasMessage("No web downloader is installed: can't download http://127.0.0.1/a.txt"));

    // The create function is shared by the whole program. It is set back to null at the end,
    // because the refusal checked above depends on none being installed.
    WWW::SetCreateFunction(&TestWWW::Make);
    const char body[] = "x=1";
    struct Case
    {
        const char* url;
        // A download without post data passes null and -1. Null with a length of 3 and data with a
        // length of -2 are both refused.
        const void* post;
        int length;
        const char* error;
    };
    const Case cases[] = {
        {"http://127.0.0.1/get", nullptr, -1, nullptr},
        {"http://127.0.0.1/post", body, 3, nullptr},
        {nullptr, nullptr, -1, "A download needs a URL."},
        {"http://127.0.0.1/bad", nullptr, 3, "Bad post data for the download of http://127.0.0.1/bad"},
        {"http://127.0.0.1/bad", body, -2, "Bad post data for the download of http://127.0.0.1/bad"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        WWW* made = WWW::Create(c.url, c.post, c.length, headers, false, 0, 0);
        if (c.error == nullptr)
        {
            ASSERT_NE(nullptr, made);
            EXPECT_STREQ(c.url, made->GetUrl());
            // A new download holds no reference: the caller's first one is also its last.
            made->Retain();
            made->Release();
        }
        else
        {
            EXPECT_EQ(nullptr, made);
            EXPECT_TRUE(log.HasMessage(c.error)) << c.error;
        }
    }
    WWW::SetCreateFunction(nullptr);
    // The one still alive is the download made at the top of this test. Those made in the loop
    // were deleted by their release.
    EXPECT_EQ(1, TestWWW::GetLiveCount());
}

// The alias gives the estimate tests a suite name of their own while they use the clock fixture
// unchanged.
typedef ClockTest WWWEstimate;

TEST_F(WWWEstimate, TimeLeftIsTheRestAtTheAverageSpeed)
{
    const float kInfinity = INFINITY;
    struct Case
    {
        uint32_t received;
        uint32_t total;
        double start;
        double now;
        float expected;
    };
    // In the first row 1000 bytes in 2 s make 500 per second, so the remaining 4000 bytes take 8
    // s.
    const Case cases[] = {
        {1000, 5000, 0.0, 2.0, 8.0f},
        // Less than 0.1 s elapsed counts as 0.1 s: 4000 bytes at 10000 per second.
        {1000, 5000, 1.0, 1.05, 0.4f},
        // A start time after now (a reset clock) counts as 0.1 s as well.
        {1000, 5000, 9.0, 1.0, 0.4f},
        // More received than expected: nothing left.
        {6000, 5000, 0.0, 2.0, 0.0f},
        {5000, 5000, 0.0, 2.0, 0.0f},
        // Before any byte there is no speed.
        {0, 5000, 0.0, 2.0, kInfinity},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.received << " of " << c.total << " from " << c.start << " at " << c.now);
        SetClock(c.now);
        const float eta = WWW::CalculateETA(c.received, c.total, c.start);
        // Infinity needs its own check: infinity minus infinity is not a number, so EXPECT_NEAR
        // would fail even for the right answer.
        if (std::isinf(c.expected))
            EXPECT_TRUE(std::isinf(eta) && eta > 0);
        else
            EXPECT_NEAR(c.expected, eta, 1e-5f);
    }
}

TEST_F(WWWEstimate, DownloaderEstimatesFromItsArrivals)
{
    // The download takes its start time when it is made, so the clock has to read 10 before that.
    // At 12, 1000 bytes have come in 2 s, which leaves 8 s for the rest, and the progress is 1000
    // / 5000 = 0.2.
    SetClock(10.0);
    DownloadRef download;
    download->SetExpectedSize(5000);
    EXPECT_TRUE(std::isinf(download->GetETA()));
    EXPECT_EQ(0.0f, download->GetProgress());
    SetClock(12.0);
    const std::vector<uint8_t> bytes(1000, 'a');
    download->Arrive(bytes);
    EXPECT_NEAR(8.0f, download->GetETA(), 1e-5f);
    EXPECT_FLOAT_EQ(0.2f, download->GetProgress());
    download->Finish();
    // The end of the transfer ends the estimate, even though 4000 of the expected bytes did not
    // arrive.
    EXPECT_EQ(0.0f, download->GetETA());
}

// What the waiting callbacks and cleanups did.
struct Waiter
{
    int resumed = 0;
    int cleaned = 0;
    Object* resumedWith = nullptr;
    // Run inside the callback, when set.
    void (*action)(Waiter& self, Object* behaviour) = nullptr;
};

void Resume(Object* behaviour, void* userData)
{
    Waiter& waiter = *static_cast<Waiter*>(userData);
    // Counted before the action runs, so the record is up to date when the action ends the wait
    // from inside the callback.
    ++waiter.resumed;
    waiter.resumedWith = behaviour;
    if (waiter.action != nullptr)
        waiter.action(waiter, behaviour);
}

// Counts instead of freeing anything, because the Waiter lives on the test's stack and is read
// after the cleanup. It must outlive the wait.
void CleanWaiter(void* userData)
{
    ++static_cast<Waiter*>(userData)->cleaned;
}

// The members are public because one test's case table reaches them through a WWWWait reference,
// which a derived test class may not do with protected members.
class WWWWait : public ManagerTest
{
public:
    WWWWait()
        : ManagerTest(
              {&RegisterClass_EditorExtension, &RegisterClass_TimeManager, &RegisterClass_DelayedCallManager})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        // Taken before the managers and the behaviour exist, so that TearDown can demand the same
        // number after destroying them.
        m_LiveAtStart = Object::GetLoadedObjectCount();
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_Calls =
            MakeManager<DelayedCallManager>(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
        m_Behaviour = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
        ASSERT_NE(nullptr, m_Time);
        ASSERT_NE(nullptr, m_Calls);
        m_Time->SetTime(10.0);
    }

    void TearDown() override
    {
        // Checked while the manager still exists. A wait left in the queue would also keep its
        // download alive.
        EXPECT_EQ(0u, m_Calls->GetQueuedCallCount()) << "waits left queued";
        // The table entries are cleared before the managers are destroyed, so the table does not
        // point at a destroyed manager.
        SetManagerInTable(ManagerTable::kDelayedCallManager, nullptr);
        SetManagerInTable(ManagerTable::kTimeManager, nullptr);
        DestroySingleObject(m_Calls);
        DestroySingleObject(m_Time);
        if (m_Behaviour != nullptr)
            DestroySingleObject(m_Behaviour);
        EXPECT_EQ(m_LiveAtStart, Object::GetLoadedObjectCount());
        EXPECT_EQ(0, TestWWW::GetLiveCount()) << "downloads leaked";
        ManagerTest::TearDown();
    }

    // One frame's passes after Update and after LateUpdate, then the next frame begins.
    void RunFrame()
    {
        m_Calls->Update(kRunDynamicFrameRate);
        m_Calls->Update(kRunDynamicFrameRate);
        // The frame ends after both passes, so they run within the same frame and at the same
        // time. Then the clock moves on by 0.02 s.
        m_Time->Update();
        m_Time->SetTime(m_Time->GetCurTime() + 0.02);
    }

    size_t m_LiveAtStart = 0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Behaviour = nullptr;
};

TEST_F(WWWWait, ResumesOnceInTheFirstFrameAfterTheDownloadIsDone)
{
    Waiter waiter;
    {
        DownloadRef download;
        WWW::CallWhenDone(download.get(), &Resume, m_Behaviour, &waiter, &CleanWaiter);
        // One reference belongs to the test, the other to the wait, which keeps the download alive
        // until the wait ends.
        EXPECT_EQ(2, download->GetRefCount());
        // Not in the frame that started the wait, even when the download is already done.
        download->Finish();
        m_Calls->Update(kRunDynamicFrameRate);
        EXPECT_EQ(0, waiter.resumed);
        m_Time->Update();
        // The frame is a later one and the download is done, so it is the flags that hold the wait
        // back: it runs in a pass for kRunDynamicFrameRate, which this one leaves out.
        m_Calls->Update(kRunStartupFrame | kRunFixedFrameRate | kEndOfFrame);
        EXPECT_EQ(0, waiter.resumed);
        RunFrame();
        EXPECT_EQ(1, waiter.resumed);
        EXPECT_EQ(m_Behaviour, waiter.resumedWith);
        EXPECT_EQ(1, waiter.cleaned);
        EXPECT_EQ(1, download->GetRefCount());
        EXPECT_EQ(0u, m_Calls->GetQueuedCallCount());
        RunFrame();
        EXPECT_EQ(1, waiter.resumed);
    }
}

TEST_F(WWWWait, PollsOncePerFrameUntilTheStreamOrTransferIsDone)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 200, 73);
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(false, layout, entries);
    Waiter plain, streamed;
    DownloadRef plainDownload, streamDownload;
    WWW::CallWhenDone(plainDownload.get(), &Resume, m_Behaviour, &plain, &CleanWaiter);
    WWW::CallWhenDone(streamDownload.get(), &Resume, m_Behaviour, &streamed, &CleanWaiter);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // The counters do not go down, so a sum of 0 means that neither waiter has resumed.
    EXPECT_EQ(0, plain.resumed + streamed.resumed);
    EXPECT_EQ(2u, m_Calls->GetQueuedCallCount());

    // Four bytes are less than a header, so this download has no stream and stays unfinished until
    // Finish, while the other one is done through its stream.
    plainDownload->Arrive(container.data(), 4);
    streamDownload->Arrive(container);
    streamDownload->Finish();
    // Without this the worker might still be busy when the single frame below polls the download.
    streamDownload->WaitForStream();
    RunFrame();
    EXPECT_EQ(0, plain.resumed);
    EXPECT_EQ(1, streamed.resumed);
    EXPECT_EQ(1, streamed.cleaned);
    // A transfer that ended with an error is done as well, so its waiter resumes like any other.
    plainDownload->Finish("couldn't connect to host");
    RunFrame();
    EXPECT_EQ(1, plain.resumed);
    EXPECT_EQ(1, plain.cleaned);
    EXPECT_EQ(1, plainDownload->GetRefCount());
}

void CancelMyCalls(Waiter&, Object* behaviour)
{
    // As stopping every coroutine of the behaviour from inside the resumed one does.
    GetDelayedCallManager()->CancelCallsOfObject(PPtr<Object>(behaviour));
}

TEST_F(WWWWait, AWaitEndedBeforeTheDownloadIsDoneNeverResumes)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument, because a lambda that converts to a plain function
        // pointer can't capture the test.
        void (*end)(WWWWait& test);
    };
    const Case cases[] = {
        {"behaviour destroyed",
         [](WWWWait& test)
         {
             DestroySingleObject(test.m_Behaviour);
             test.m_Behaviour = nullptr;
         }},
        {"behaviour's calls cancelled",
         [](WWWWait& test) { test.m_Calls->CancelCallsOfObject(PPtr<Object>(test.m_Behaviour)); }},
        {"queue cleared", [](WWWWait& test) { test.m_Calls->ClearAll(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An earlier case may have destroyed the behaviour, and the next wait needs a living one.
        if (m_Behaviour == nullptr)
            m_Behaviour =
                Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
        Waiter waiter;
        DownloadRef download;
        WWW::CallWhenDone(download.get(), &Resume, m_Behaviour, &waiter, &CleanWaiter);
        // One frame passes first, so the wait is ended while it is under way and not just after it
        // was queued.
        RunFrame();
        c.end(*this);
        // The download is finished after the wait was ended, and two frames follow, so a wait that
        // had survived would be seen resuming.
        download->Finish();
        RunFrame();
        RunFrame();
        EXPECT_EQ(0, waiter.resumed);
        EXPECT_EQ(1, waiter.cleaned);
        // The wait's reference is released all the same.
        EXPECT_EQ(1, download->GetRefCount());
        EXPECT_EQ(0u, m_Calls->GetQueuedCallCount());
    }
}

TEST_F(WWWWait, ACallbackThatEndsItsOwnWaitCleansUpOnce)
{
    Waiter waiter;
    // The callback cancels the behaviour's calls, its own wait among them, while that wait is
    // being run. Both the cancelling and the ordinary end could clean up, yet the count must be 1.
    waiter.action = &CancelMyCalls;
    DownloadRef download;
    WWW::CallWhenDone(download.get(), &Resume, m_Behaviour, &waiter, &CleanWaiter);
    download->Finish();
    RunFrame();
    RunFrame();
    EXPECT_EQ(1, waiter.resumed);
    EXPECT_EQ(1, waiter.cleaned);
    EXPECT_EQ(1, download->GetRefCount());
}

TEST_F(WWWWait, RefusedWaitsRunTheCleanupAtOnce)
{
    LogCapture log;
    DownloadRef download;
    struct Case
    {
        WWW* download;
        WWW::DoneCallback callback;
        bool withManager;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, &Resume, true, "Can't wait for a download that does not exist."},
        {download.get(), nullptr, true, "Waiting for a download needs a function to call."},
        {download.get(), &Resume, false, "A delayed call can't be queued without the delayed call manager."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        log.Clear();
        // The third case takes the manager out of the table; the fixture's own pointer still holds
        // it.
        SetManagerInTable(ManagerTable::kDelayedCallManager, c.withManager ? m_Calls : nullptr);
        Waiter waiter;
        WWW::CallWhenDone(c.download, c.callback, m_Behaviour, &waiter, &CleanWaiter);
        EXPECT_TRUE(log.HasMessage(c.message));
        EXPECT_EQ(0, waiter.resumed);
        // The cleanup has run by the time CallWhenDone returns, although nothing was queued, so a
        // caller whose wait was refused must not clean up again.
        EXPECT_EQ(1, waiter.cleaned);
        // Just the test's own reference is left, so a refused wait keeps none.
        EXPECT_EQ(1, download->GetRefCount());
    }
    // The last case left the table without the manager, so it is put back before the next call.
    SetManagerInTable(ManagerTable::kDelayedCallManager, m_Calls);
    // A null cleanup is allowed.
    WWW::CallWhenDone(nullptr, &Resume, m_Behaviour, nullptr, nullptr);
}
} // namespace
