/*
 * Drives the platform-independent half of a download: it recognises a web-stream container in the
 * arriving bytes, feeds it to a HalvoWebStream and lets behaviours wait for completion. Each
 * FeedDownloadedData call first tries to settle whether the data is a container, then passes on
 * only the bytes not yet fed. Waiting is separate: CallWhenDone puts a WaitRecord behind a
 * repeating delayed call, which polls IsDone and cancels itself after the callback. The record's
 * running and ended flags decide who frees it.
 */
#include "Runtime/Export/WWW.h"

#include <limits>

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kWWWFile = "Runtime/Export/WWW";

WWW::CreateFunction gCreateFunction = nullptr;

// One behaviour waiting for one download; the delayed call owns it through ReleaseWait.
struct WaitRecord
{
    WWW* download;
    WWW::DoneCallback callback;
    InstanceID behaviour;
    void* userData;
    WWW::UserDataCleanup cleanup;
    // The callback is running: a cleanup it causes must leave the record to the running call to free.
    bool running;
    bool ended;
};

// Marks the record ended before anything else, because dropping the download or running the user's
// cleanup can execute code that comes back to ReleaseWait. The download pointer is cleared before
// Release for the same reason.
void EndWait(WaitRecord& record)
{
    record.ended = true;
    WWW* download = record.download;
    record.download = nullptr;
    if (download != nullptr)
        download->Release();
    if (record.cleanup != nullptr)
        record.cleanup(record.userData);
}

// Cleanup of the delayed call. An ended record is left alone, so the user's cleanup can't run
// twice; a running one is ended here but freed by WaitForDownload, which still reads it after the
// callback.
void ReleaseWait(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->ended)
        return;
    EndWait(*record);
    if (!record->running)
        HALVO_DELETE(record, kMemNetwork);
}

// Compares the record itself, so ending one wait leaves the same behaviour's other waits in place.
int MatchWait(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

// Polls the download; returning early leaves the delayed call in place for the next try.
void WaitForDownload(Object* behaviour, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (!record->download->IsDone())
        return;
    const InstanceID behaviourID = record->behaviour;
    record->running = true;
    record->callback(behaviour, record->userData);
    record->running = false;
    // The callback may itself have ended the wait (cancelling its behaviour's calls): the cleanup has run
    // and only the record is left.
    if (record->ended)
    {
        HALVO_DELETE(record, kMemNetwork);
        return;
    }
    DelayedCallManager* manager = GetDelayedCallManager();
    // Cancelling the call is what ends the wait: its cleanup, ReleaseWait, finds running false
    // again, and so both ends and frees the record.
    if (manager != nullptr)
        manager->CancelDelayedCall(PPtr<Object>(behaviourID), &WaitForDownload, &MatchWait, record);
}
} // namespace

WWW::WWW(bool cached, int cacheVersion, uint32_t expectedCRC)
    : m_Stream(nullptr), m_StreamDecisionMade(false), m_BytesFed(0), m_Cached(cached),
      m_CacheVersion(cacheVersion), m_ExpectedCRC(expectedCRC),
      m_StreamThreadPriority(kDefaultStreamThreadPriority), m_StreamHasCacheName(false), m_FinalFed(false)
{
}

WWW::~WWW()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
    m_Stream = nullptr;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

int WWW::GetSecurityPolicy() const
{
    return 1;
}

HalvoWebStream* WWW::GetStream()
{
    return m_Stream;
}

// Once a stream exists the answer is whether it really got a cache name: a cached download with an
// empty URL reports false from then on. Before that it is the flag given at construction.
bool WWW::IsCached()
{
    if (m_Stream != nullptr)
        return m_StreamHasCacheName;
    return m_Cached;
}

// The value is stored even without a stream, so that MakeStreamDecision can apply it to one
// created later.
void WWW::SetThreadPriority(int priority)
{
    m_StreamThreadPriority = priority;
    if (m_Stream != nullptr)
        m_Stream->SetWorkerPriority(priority);
}

WWW* WWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                 bool cached, int cacheVersion, uint32_t crc)
{
    if (url == nullptr)
    {
        LogMessage("A download needs a URL.", 0, kWWWFile, __LINE__, kLogModeError);
        return nullptr;
    }
    // A length of -1 stands for no body, so only smaller values, or a positive length without
    // data, are refused.
    if (postLength < -1 || (postData == nullptr && postLength > 0))
    {
        LogMessageString(std::string("Bad post data for the download of ") + url, 0, kWWWFile, __LINE__,
                         kLogModeError);
        return nullptr;
    }
    if (gCreateFunction == nullptr)
    {
        LogMessageString(std::string("No web downloader is installed: can't download ") + url, 0, kWWWFile,
                         __LINE__, kLogModeError);
        return nullptr;
    }
    // Null data with length 0 is normalised to -1, so the downloader sees a single form of "no
    // body".
    return gCreateFunction(url, postData, postData == nullptr ? -1 : postLength, headers, cached,
                           cacheVersion, crc);
}

void WWW::SetCreateFunction(CreateFunction create)
{
    gCreateFunction = create;
}

WWW::CreateFunction WWW::GetCreateFunction()
{
    return gCreateFunction;
}

// Tries to parse a container header from the bytes so far. Having no bytes counts as an incomplete
// header.
void WWW::MakeStreamDecision()
{
    WebStreamHeader header;
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const size_t size = GetPartialSize();
    const int result = data != nullptr && size != 0 ? HalvoWebStream::ParseHeader(header, data, data + size)
                                                    : static_cast<int>(kWebStreamHeaderIncomplete);
    UnlockPartialData();

    // Too few bytes to tell: the decision stays open and the next arrival tries again.
    if (result == kWebStreamHeaderIncomplete)
        return;
    // From here the answer is final. Data that is no container leaves m_Stream null, and later
    // arrivals skip the parsing.
    m_StreamDecisionMade = true;
    if (result != kWebStreamHeaderComplete)
        return;

    const char* url = GetUrl();
    const char* cacheName = m_Cached ? url : nullptr;
    m_StreamHasCacheName = cacheName != nullptr && cacheName[0] != '\0';
    m_Stream = new HalvoWebStream(cacheName, m_Cached ? m_CacheVersion : 0, m_ExpectedCRC);
    m_Stream->SetWorkerPriority(m_StreamThreadPriority);
    // This is the reference the destructor gives back.
    m_Stream->AddRef();
}

void WWW::FeedDownloadedData(bool isFinal)
{
    // The stream takes the end of the data once.
    if (m_FinalFed)
        return;
    m_FinalFed = isFinal;

    if (!m_StreamDecisionMade)
        MakeStreamDecision();
    // Without a stream nothing is counted as fed, so a stream created on a later arrival still
    // gets the data from its first byte, header included.
    if (m_Stream == nullptr)
        return;

    // The data pointer holds only under the lock, so FeedData has to run before the unlock.
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const size_t size = GetPartialSize();
    // Bytes already fed are never fed again, even from a downloader whose data shrank.
    if (data != nullptr && size > m_BytesFed)
    {
        // With 100 bytes fed and 250 present, this passes the 150 bytes starting at offset 100.
        m_Stream->FeedData(data + m_BytesFed, size - m_BytesFed, isFinal);
        m_BytesFed = size;
    }
    else if (isFinal)
    {
        // The transfer ended without new bytes, yet the stream must still learn that the data is
        // complete.
        m_Stream->FeedData(nullptr, 0, true);
    }
    UnlockPartialData();
}

uint32_t WWW::GetEstimatedSizeFromStream() const
{
    return m_Stream != nullptr ? m_Stream->GetTotalSize() : 0;
}

// Divides the remaining bytes by the average speed: 250 of 1000 bytes after 2 s is 125 bytes/s,
// which leaves 6 s.
float WWW::CalculateETA(uint32_t received, uint32_t total, double startTime)
{
    double elapsed = GetTimeSinceStartup() - startTime;
    // The negated test also catches NaN, and the floor prevents a division by zero right after the
    // start.
    if (!(elapsed >= 0.1))
        elapsed = 0.1;
    // No byte yet: no speed to estimate from.
    if (received == 0)
        return std::numeric_limits<float>::infinity();
    const double speed = static_cast<double>(received) / elapsed;
    // The comparison guards the unsigned subtraction: when more has arrived than the total says,
    // including an unknown total of 0, nothing is left instead of a huge wrapped number.
    const double left = total > received ? static_cast<double>(total - received) : 0.0;
    return static_cast<float>(left / speed);
}

void WWW::CallWhenDone(WWW* download, DoneCallback callback, Object* behaviour, void* userData,
                       UserDataCleanup userCleanup)
{
    if (download == nullptr || callback == nullptr)
    {
        LogMessage(download == nullptr ? "Can't wait for a download that does not exist."
                                       : "Waiting for a download needs a function to call.",
                   0, kWWWFile, __LINE__, kLogModeError,
                   behaviour != nullptr ? behaviour->GetInstanceID() : 0);
        // Nobody else will free the user data.
        if (userCleanup != nullptr)
            userCleanup(userData);
        return;
    }
    WaitRecord* record = HALVO_NEW(WaitRecord, kMemNetwork)();
    record->download = download;
    record->callback = callback;
    // The id is kept instead of the pointer, since the behaviour may be destroyed while the wait
    // lasts.
    record->behaviour = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    record->userData = userData;
    record->cleanup = userCleanup;
    record->running = false;
    record->ended = false;
    // Must come before scheduling, which may run the cleanup at once and release this reference.
    // If nobody else holds one, the download is destroyed when the wait ends.
    download->Retain();
    // Without a manager the cleanup runs at once and frees the record.
    ScheduleDelayedCall(&WaitForDownload, PPtr<Object>(record->behaviour), 0.0f, record, -1.0f, &ReleaseWait,
                        kRunDynamicFrameRate | kWaitForNextFrame);
}
