#pragma once
// The player's web download on libcurl. One transfer thread runs every download through a curl multi
// handle, at most kWWWMaxActiveTransfers at once; the others wait their turn in order. What a transfer
// learns (the response, body chunks, the end, a failure, upload progress) is posted to the main run loop
// and handed to the download's ConnectionDelegate there, between frames. The transfer thread never touches
// the delegate or the download; the delegate's fields are main-thread only and the reference count is the
// only shared state.
//
// Every download is bounded: a connect time-out, an idle time-out (no byte either way), a largest body, and
// at most kWWWMaxRedirects redirects. TLS peers are verified against the system's trusted roots with
// host-name checks.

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
    // Leaves a running transfer running; it stops at its next chunk (or at StopWWWTransfers). One still
    // waiting for its turn is dropped unsent.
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

// Installs iPhoneWWW as the engine's downloader. The player's environment may set the limits:
// HALVO_WWW_CONNECT_TIMEOUT and HALVO_WWW_IDLE_TIMEOUT (seconds) and HALVO_WWW_MAX_BODY_SIZE (bytes); a
// value that is not a number above 0 is ignored with a warning.
void InstallPlatformWWW();

// The largest body one response may bring; past it the download ends with "WWW: response larger than
// <n> bytes".
const uint64_t kWWWDefaultMaxBodySize = uint64_t(256) << 20;
// How long a connection (with its TLS handshake) may take, and how long a connected transfer may go
// without a byte either way, before the download ends with a time-out error.
const double kWWWDefaultConnectTimeoutSeconds = 30.0;
const double kWWWDefaultIdleTimeoutSeconds = 30.0;
// Redirects followed for one download; one more ends it with "WWW: too many redirects (more than 10)".
const int kWWWMaxRedirects = 10;
// Transfers the transfer thread runs at once; later downloads wait their turn.
const size_t kWWWMaxActiveTransfers = 16;

// Tests only: trusts the CA certificates of this PEM file instead of the system store; empty restores it.
void SetWWWTestCertificateAuthority(const std::string& pemFile);
// The largest body a download started from now on may hold (bytes). Tests lower it.
void SetWWWMaxBodySize(uint64_t bytes);
uint64_t GetWWWMaxBodySize();
// The time-outs of downloads started from now on (seconds, above 0). Tests shorten them.
void SetWWWTimeouts(double connectSeconds, double idleSeconds);
double GetWWWConnectTimeout();
double GetWWWIdleTimeout();
// Downloads not yet ended, running or waiting for their turn.
size_t GetRunningWWWTransferCount();
// Waits until no download runs and the transfer thread has ended, at most the given seconds; true then
// (the ended thread is joined).
bool WaitForWWWTransfers(double seconds);

// How long the shutdown waits for the transfers it stops.
const double kWWWStopWaitSeconds = 3.0;
// The shutdown of the download layer: tells every transfer, whether its download is still held or was
// released, to stop, and joins the transfer thread as it ends, waiting at most the given seconds. A thread
// still running then is detached with a warning. True when it ended. The player calls it when it quits; it
// also runs at the end of the process, before the TLS library's own exit handler.
bool StopWWWTransfers(double seconds = kWWWStopWaitSeconds);
