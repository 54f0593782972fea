/*
 * Arrive and Finish are the test's side of a download: they store the bytes or the end state first
 * and then hand over to FeedDownloadedData, which may make a stream. From then on IsDone follows
 * that stream instead of the transfer. Constructor and destructor keep a count of living
 * downloads, by which tests notice leaks.
 */
#include "tests/Runtime/Export/TestWWW.h"

#include <limits>

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/PlatformServices.h"

namespace
{
int gLiveCount = 0;
}

TestWWW::TestWWW(const char* url, bool cached, int cacheVersion, uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_RefCount(0), m_Url(url != nullptr ? url : ""), m_ExpectedSize(0),
      m_StartTime(GetTimeSinceStartup()), m_ETA(std::numeric_limits<float>::infinity()), m_Finished(false),
      m_Aborted(false)
{
    ++gLiveCount;
}

TestWWW::~TestWWW()
{
    --gLiveCount;
}

int TestWWW::GetLiveCount()
{
    return gLiveCount;
}

WWW* TestWWW::Make(const char* url, const void*, int, const WWWHeaders&, bool cached, int cacheVersion,
                   uint32_t crc)
{
    return new TestWWW(url, cached, cacheVersion, crc);
}

void TestWWW::Retain()
{
    Mutex::AutoLock lock(m_RefMutex);
    ++m_RefCount;
}

void TestWWW::Release()
{
    // The outcome is read under the lock but acted on after it is released, because the mutex is a
    // member of the object being deleted.
    bool last;
    {
        Mutex::AutoLock lock(m_RefMutex);
        last = --m_RefCount <= 0;
    }
    if (last)
        delete this;
}

int TestWWW::GetRefCount()
{
    Mutex::AutoLock lock(m_RefMutex);
    return m_RefCount;
}

uint32_t TestWWW::GetEstimatedSize() const
{
    return m_ExpectedSize != 0 ? m_ExpectedSize : GetEstimatedSizeFromStream();
}

void TestWWW::Arrive(const uint8_t* data, size_t size)
{
    m_Data.insert(m_Data.end(), data, data + size);
    // Computed before the feed, so the arrival that makes the stream still counts with the size
    // known until then.
    m_ETA = CalculateETA(static_cast<uint32_t>(m_Data.size()), GetEstimatedSize(), m_StartTime);
    FeedDownloadedData(false);
}

void TestWWW::Finish(const char* error)
{
    if (error != nullptr)
        m_Error = error;
    m_Finished = true;
    FeedDownloadedData(true);
}

void TestWWW::Cancel()
{
    if (!m_Finished)
        m_Aborted = true;
}

bool TestWWW::IsDone()
{
    HalvoWebStream* stream = GetStream();
    if (stream != nullptr)
        return stream->IsReady() || !stream->GetError().empty();
    return m_Finished;
}

float TestWWW::GetProgress()
{
    const uint32_t estimated = GetEstimatedSize();
    return estimated == 0 ? 0.0f : static_cast<float>(m_Data.size()) / static_cast<float>(estimated);
}

void TestWWW::WaitForStream()
{
    if (GetStream() != nullptr)
        GetStream()->WaitForWorkerAndUpdate();
}
