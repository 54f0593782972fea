#pragma once
// A downloader the tests feed by hand: it answers the platform download's operations from the bytes it
// was given (references under its own mutex, ETA from the average speed since it was made, progress
// over the expected or the stream's declared size, done once the stream is ready or failed, else once
// the transfer finished).

#include <string>
#include <vector>

#include "Runtime/Export/WWW.h"
#include "Runtime/Threads/Mutex.h"

class TestWWW : public WWW
{
public:
    TestWWW(const char* url, bool cached, int cacheVersion, uint32_t crc);

    // The test's arrivals: bytes, then the end of the transfer (with an error text when it failed).
    void Arrive(const uint8_t* data, size_t size);
    void Arrive(const std::vector<uint8_t>& bytes) { Arrive(bytes.data(), bytes.size()); }
    void Finish(const char* error = nullptr);
    void SetExpectedSize(uint32_t size) { m_ExpectedSize = size; }
    int GetRefCount();
    bool IsAborted() const { return m_Aborted; }
    uint32_t GetEstimatedSize() const;

    // Downloads of this class still alive.
    static int GetLiveCount();
    // A WWW::CreateFunction making this class.
    static WWW* Make(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cached, int cacheVersion, uint32_t crc);

    void Retain() override;
    void Release() override;
    const uint8_t* GetData() override { return m_Data.data(); }
    const uint8_t* GetPartialData() override { return m_Data.data(); }
    size_t GetSize() override { return m_Data.size(); }
    size_t GetPartialSize() override { return m_Data.size(); }
    float GetETA() override { return m_Finished ? 0.0f : m_ETA; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 1.0f; }
    const char* GetError() override { return m_Error.empty() ? nullptr : m_Error.c_str(); }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool IsDownloadFinished() override { return m_Finished; }
    void WaitForStream() override;
    int GetType() override { return kPlainDownload; }

private:
    ~TestWWW() override;

    Mutex m_RefMutex;
    int m_RefCount;
    std::string m_Url;
    std::vector<uint8_t> m_Data;
    std::string m_Error;
    uint32_t m_ExpectedSize;
    double m_StartTime;
    float m_ETA;
    bool m_Finished;
    bool m_Aborted;
};
