#pragma once
// The player's web download on libcurl. Each transfer runs on a worker thread of its own; what it learns
// (the response, body chunks, the end, a failure, upload progress) is posted to the main run loop and handed
// to the download's ConnectionDelegate there, between frames. The worker never touches the delegate or the
// download; the delegate's fields are main-thread only and the reference count is the only shared state.
//
// TLS peers are verified against the system's trusted roots with host-name checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/Export/WWW.h"

struct ConnectionDelegate;

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
              int cacheVersion, uint32_t crc);
    // Leaves the transfer running; it stops at its next chunk (or at StopWWWTransfers).
    ~iPhoneWWW() override;

    void Retain() override;
    void Release() override;
    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    float GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetResponseHeaders() override;
    bool IsDownloadFinished() override;
    void WaitForStream() override;
    int GetType() override { return kPlainDownload; }
    bool IsCached() override { return false; }

    // The expected body length: the response's, else the one a web-stream header announces, else 0.
    uint64_t GetEstimatedSize() const;
    // How often the body buffer was reallocated (stays logarithmic in the body size).
    size_t GetReallocationCount() const;

    // The factory WWW::Create calls; installed by InstallPlatformWWW.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cached, int cacheVersion, uint32_t crc);

private:
    std::shared_ptr<ConnectionDelegate> m_ConnectionDelegate;
    std::string m_Url;
    int m_Counter;
    std::mutex m_Mutex;
};

// Installs iPhoneWWW as the engine's downloader.
void InstallPlatformWWW();

// Tests only: trusts the CA certificates of this PEM file instead of the system store; empty restores it.
void SetWWWTestCertificateAuthority(const std::string& pemFile);
// The largest body a download may hold (bytes); larger ones end with "WWW: out of memory". Tests lower it.
void SetWWWMaxBodySize(uint64_t bytes);
uint64_t GetWWWMaxBodySize();
// Worker threads still running.
size_t GetRunningWWWTransferCount();
// Waits until no worker runs, at most the given seconds; true when none runs (those that ended are joined).
bool WaitForWWWTransfers(double seconds);

// How long the shutdown waits for the workers it stops.
const double kWWWStopWaitSeconds = 3.0;
// The shutdown of the download layer: tells every transfer, whether its download is still held or was
// released, to stop, and joins the workers as they end, waiting at most the given seconds. Workers still
// running then are detached with a warning. True when every worker ended. The player calls it when it
// quits; it also runs at the end of the process, before the TLS library's own exit handler.
bool StopWWWTransfers(double seconds = kWWWStopWaitSeconds);
