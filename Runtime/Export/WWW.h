#pragma once
// A web download (a GET or a POST of a URL) as the script bindings and the coroutine scheduler see it.
// The transfer itself is done by a platform downloader derived from WWW, which keeps the received bytes
// and calls FeedDownloadedData on every arrival; the base turns a download of a web-stream container into
// a HalvoWebStream while the bytes arrive, and wakes the behaviours that wait for the download.
//
// Ownership: reference counted by the derived class (Retain/Release); a new download holds no reference.
// The download holds one reference on its stream. Threading: main thread only; the stream's own worker
// consumes the fed bytes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class HalvoWebStream;
class Object;

// Extra request headers, ascending byte-wise by name.
typedef std::map<std::string, std::string> WWWHeaders;

class WWW
{
public:
    // Runs with the waiting behaviour (never null when it runs) and the caller's user data.
    typedef void (*DoneCallback)(Object* behaviour, void* userData);
    typedef void (*UserDataCleanup)(void* userData);
    // Makes a download of the platform's class; postData null and postLength -1 when there is no body.
    typedef WWW* (*CreateFunction)(const char* url, const void* postData, int postLength,
                                   const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t crc);

    enum
    {
        kPlainDownload = 1,
        kCachedDownload = 2,
        kDefaultStreamThreadPriority = 2,
    };

    WWW(bool cached, int cacheVersion, uint32_t expectedCRC);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;
    // Releases the stream's reference.
    virtual ~WWW();

    virtual void Retain() = 0;
    // Destroys the download when the last reference goes.
    virtual void Release() = 0;
    virtual const uint8_t* GetData() = 0;
    // Valid between LockPartialData and UnlockPartialData.
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    // Estimated seconds left.
    virtual float GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // The download, and its stream when there is one, is complete.
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null while there is no error; valid until the download changes.
    virtual const char* GetError() = 0;
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    // The transfer itself has ended.
    virtual bool IsDownloadFinished() = 0;
    // With a stream: waits for its worker and updates it.
    virtual void WaitForStream() = 0;
    // 1: the data may be read.
    virtual int GetSecurityPolicy() const;
    // kPlainDownload, or kCachedDownload (the data is reachable only as an asset bundle).
    virtual int GetType() = 0;
    // Null until the bytes turn out to be a container; owned by the download.
    virtual HalvoWebStream* GetStream();
    virtual bool IsCached();
    virtual void SetThreadPriority(int priority);

    // A new download of the installed platform class, holding no reference yet; null (logged) when no
    // downloader is installed or it refuses.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cached, int cacheVersion, uint32_t crc);
    // Installed by the platform layer at start-up; null removes it.
    static void SetCreateFunction(CreateFunction create);
    static CreateFunction GetCreateFunction();

    // Called by the downloader with false for every arrival of bytes and once with true when the
    // transfer has ended; calls after the final one are ignored.
    void FeedDownloadedData(bool isFinal);
    // The container's declared total size once the stream has parsed its header, else 0.
    uint32_t GetEstimatedSizeFromStream() const;
    // Seconds left at the average speed since startTime (GetTimeSinceStartup seconds); elapsed time counts
    // as at least 0.1 s. Infinite before any byte has arrived.
    static float CalculateETA(uint32_t received, uint32_t total, double startTime);

    // Tests the download once per frame after Update, from the next frame on; once it is done, runs
    // callback(behaviour, userData) once and ends the wait. The wait holds a reference on the download;
    // userCleanup (may be null) runs with userData exactly once when the wait ends: after the callback, or
    // when the behaviour is destroyed or the call queue is cleared first (the callback then never runs). A
    // null behaviour has no object to run on: the wait is dropped at the next pass.
    static void CallWhenDone(WWW* download, DoneCallback callback, Object* behaviour, void* userData,
                             UserDataCleanup userCleanup);

    bool GetStreamDecisionMade() const { return m_StreamDecisionMade; }
    size_t GetBytesFed() const { return m_BytesFed; }
    int GetCacheVersion() const { return m_CacheVersion; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    int GetThreadPriority() const { return m_StreamThreadPriority; }

protected:
    void SetResponseHeaders(const std::string& headers) { m_ResponseHeaders = headers; }

private:
    void MakeStreamDecision();

    HalvoWebStream* m_Stream;
    bool m_StreamDecisionMade;
    // Byte counts are size_t: a download past 4 GiB must not wrap and feed bytes twice.
    size_t m_BytesFed;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_ExpectedCRC;
    int m_StreamThreadPriority;
    std::string m_ResponseHeaders;
    // The stream was given the URL as its cache name.
    bool m_StreamHasCacheName;
    bool m_FinalFed;
};
