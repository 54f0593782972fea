#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "PlatformDependent/Linux/iPhonePlayer/WWWBodyBuffer.h"
#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kWWWFile = "PlatformDependent/iPhonePlayer/iPhoneWWW";
const int kOutOfMemoryLine = 121;
const char* const kCancelledError = "WWW: download cancelled";
const char* const kCantStartError = "WWW: can't start the connection";
// A transfer pauses while this much body waits for the main thread, so an idle main loop bounds memory.
const size_t kMaxPendingBytes = 8u << 20;
// A fast body reaches the main thread in batches (this much, or what came within the interval), so a main
// loop that waits for work is not woken for every read; a slow one goes at once.
const size_t kDeliveryBytes = 4u << 20;
const std::chrono::milliseconds kDeliveryInterval(10);
// The body of a challenge is read to keep its connection; one this large is not worth it.
const uint64_t kMaxDiscardedBytes = 1u << 20;
// The transfer thread looks at its transfers at least this often, whatever curl waits for.
const int kLongestPollMilliseconds = 1000;

typedef std::chrono::steady_clock Clock;

std::mutex gSettingsMutex;
std::string gTestCAFile;
std::atomic<uint64_t> gMaxBodySize(kWWWDefaultMaxBodySize);
std::atomic<double> gConnectTimeout(kWWWDefaultConnectTimeoutSeconds);
std::atomic<double> gIdleTimeout(kWWWDefaultIdleTimeoutSeconds);

bool EqualsNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}


const char* StatusText(long status)
{
    switch (status)
    {
    case 100: return "continue";
    case 101: return "switching protocols";
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 203: return "non-authoritative information";
    case 204: return "no content";
    case 205: return "reset content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 305: return "use proxy";
    case 307: return "temporarily redirected";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 406: return "unacceptable";
    case 407: return "proxy authentication required";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 411: return "length required";
    case 412: return "precondition failed";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 416: return "requested range not satisfiable";
    case 417: return "expectation failed";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    case 505: return "unsupported version";
    default: break;
    }
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    return "server error";
}
} // namespace

// The download's view of its transfer. Main thread only; shared (by reference count) between the download
// and the transfer's posted events, so it may outlive the download (www is then null).
struct ConnectionDelegate
{
    bool finished = false;
    bool uploadFinished = false;
    bool aborted = false;
    // Shared with the transfer thread, which writes only past `size`.
    std::shared_ptr<WWWBodyBuffer> body;
    bool hasError = false;
    std::string error;
    std::string user;
    std::string passwd;
    double eta = std::numeric_limits<double>::infinity();
    uint64_t estimated_size = 0;
    uint64_t size = 0;
    float uploadProgress = 0.0f;
    double startTime = 0.0;
    std::string header;
    iPhoneWWW* www = nullptr;

    size_t reallocations = 0;
    // The connection was cancelled: later events are dropped.
    bool closed = false;
    std::function<void()> stopTransfer;
    // The download is gone: a transfer still waiting for its turn is dropped.
    std::function<void()> orphanTransfer;

    ConnectionDelegate() : body(std::make_shared<WWWBodyBuffer>(GetWWWMaxBodySize())) {}

    void CloseConnection()
    {
        closed = true;
        if (stopTransfer)
            stopTransfer();
    }

    void Fail(const std::string& text)
    {
        hasError = true;
        error = text;
        finished = true;
    }

    void DidReceiveResponse(long status, const std::vector<std::pair<std::string, std::string>>& headers,
                            int64_t contentLength)
    {
        if (closed)
            return;
        for (const auto& field : headers)
            header += field.first + ": " + field.second + "\n";
        if (status != 200)
        {
            Fail(std::to_string(status) + " " + StatusText(status));
            CloseConnection();
        }
        if (contentLength > 0)
            estimated_size = static_cast<uint64_t>(contentLength);
        uploadFinished = true;
    }

    // The body now holds `received` bytes (its memory grown in `commits` steps); `overflow`: the chunk
    // after them did not fit under the limit or in memory.
    void DidReceiveData(uint64_t received, size_t commits, WWWBodyOverflow overflow)
    {
        if (closed)
            return;
        if (www == nullptr)
        {
            CloseConnection();
            return;
        }
        reallocations = commits;
        size = received;

        const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
        const double rate = static_cast<double>(size) / elapsed;
        int64_t remaining = static_cast<int64_t>(estimated_size) - static_cast<int64_t>(size);
        if (remaining < 0 || estimated_size == 0)
            remaining = 0;
        eta = static_cast<double>(static_cast<float>(remaining) / static_cast<float>(rate));

        www->FeedDownloadedData(false);
        if (overflow == kBodyOutOfMemory)
        {
            LogMessage("WWW: out of memory", 0, kWWWFile, kOutOfMemoryLine, kLogModeError);
            CloseConnection();
            // Finished with an error, so a waiting coroutine ends.
            Fail("WWW: out of memory");
            return;
        }
        if (overflow == kBodyTooLarge)
        {
            CloseConnection();
            Fail(FormatString("WWW: response larger than %llu bytes",
                              static_cast<unsigned long long>(body->GetLimit())));
            return;
        }
        if (aborted)
        {
            CloseConnection();
            Fail(kCancelledError);
        }
    }

    void DidFinishLoading()
    {
        if (closed)
            return;
        closed = true;
        if (aborted)
        {
            Fail(kCancelledError);
            return;
        }
        finished = true;
        if (www != nullptr)
            www->FeedDownloadedData(true);
    }

    void DidFail(const std::string& description)
    {
        if (closed)
            return;
        closed = true;
        Fail(aborted ? std::string(kCancelledError) : description);
    }

    void DidSendBodyData(int64_t written, int64_t expected)
    {
        if (closed || expected <= 0)
            return;
        uploadProgress = static_cast<float>(written) / static_cast<float>(expected);
    }
};

namespace
{
// What a download is bounded by, fixed when it starts.
struct TransferLimits
{
    double connectSeconds = kWWWDefaultConnectTimeoutSeconds;
    double idleSeconds = kWWWDefaultIdleTimeoutSeconds;
};

void WakeTransferThread();

bool IsFollowedRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header line that carries credentials, never sent on to another host.
bool IsCredentialHeaderLine(const std::string& line)
{
    const size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    return EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "Proxy-Authorization") ||
           EqualsNoCase(name, "Cookie");
}

// One request and the redirects and challenge answer it leads to. Made on the main thread, run by the
// transfer thread, which owns the curl handle and every field below "Transfer thread only"; the delegate is
// reached only through tasks posted to the main run loop.
class Transfer : public std::enable_shared_from_this<Transfer>
{
public:
    Transfer(std::shared_ptr<ConnectionDelegate> delegate, std::string url, WWWUrlCredentials credentials,
             bool post, std::vector<uint8_t> body, std::vector<std::string> headerLines, TransferLimits limits)
        : m_Delegate(std::move(delegate)), m_Url(std::move(url)), m_Credentials(std::move(credentials)),
          m_Body(std::move(body)), m_Post(post), m_HeaderLines(std::move(headerLines)), m_Limits(limits),
          m_Received(m_Delegate->body)
    {
    }
    ~Transfer()
    {
        if (m_HeaderList != nullptr)
            curl_slist_free_all(m_HeaderList);
    }

    // Any thread; the caller wakes the transfer thread.
    void Stop() { m_Stop.store(true, std::memory_order_release); }
    void Orphan() { m_Orphaned.store(true, std::memory_order_release); }
    bool Stopped() const { return m_Stop.load(std::memory_order_acquire); }
    bool Orphaned() const { return m_Orphaned.load(std::memory_order_acquire); }

    // Transfer thread: adds the request to the multi handle. False when it ended at once.
    bool Begin(CURLM* multi);
    // Transfer thread: the end of one that never began (stopped or orphaned while waiting).
    void EndUnstarted()
    {
        Post([](ConnectionDelegate& delegate) { delegate.DidFail(kCancelledError); });
        m_Ended = true;
    }
    // Transfer thread: the end of one the thread could not run.
    void EndWithCantStart() { EndWithError(kCantStartError); }
    // Transfer thread, once a turn: a stop, a resume, the idle time-out and held-back bytes.
    void Poll(Clock::time_point now);
    // Transfer thread: the request's end as curl reports it.
    void OnDone(CURLcode result);
    bool Ended() const { return m_Ended; }
    // Transfer thread: when Poll has something to do next.
    Clock::time_point NextDeadline();

private:
    typedef std::vector<std::pair<std::string, std::string>> HeaderList;

    void Post(std::function<void(ConnectionDelegate&)> event)
    {
        std::shared_ptr<Transfer> self = shared_from_this();
        GetMainRunLoop().Perform([self, event] { event(*self->m_Delegate); }, kRunLoopCommonModes);
    }

    static size_t HeaderCallback(char* buffer, size_t size, size_t count, void* user)
    {
        return static_cast<Transfer*>(user)->OnHeaderLine(buffer, size * count);
    }
    static size_t WriteCallback(char* buffer, size_t size, size_t count, void* user)
    {
        return static_cast<Transfer*>(user)->OnBody(reinterpret_cast<const uint8_t*>(buffer), size * count);
    }
    static int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        return static_cast<Transfer*>(user)->OnProgress(ultotal, ulnow);
    }
    static int ConnectedCallback(void* user, char*, char*, int, int)
    {
        Transfer* transfer = static_cast<Transfer*>(user);
        transfer->m_Connected = true;
        transfer->m_LastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    size_t OnHeaderLine(const char* text, size_t length)
    {
        if (Stopped())
            return 0;
        m_LastActivity = Clock::now();
        std::string line(text, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            // A new response (after an interim one or a challenge) replaces what came before.
            m_Headers.clear();
            m_Status = 0;
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                m_Status = std::strtol(line.c_str() + space + 1, nullptr, 10);
            m_SawStatus = true;
            return length;
        }
        if (!line.empty())
        {
            const size_t colon = line.find(':');
            // A header line without a colon carries nothing we can name.
            if (colon != std::string::npos)
            {
                std::string value = line.substr(colon + 1);
                const size_t start = value.find_first_not_of(" \t");
                value = start == std::string::npos ? std::string() : value.substr(start);
                m_Headers.emplace_back(line.substr(0, colon), value);
            }
            return length;
        }
        // The end of a header block.
        if (m_Status >= 100 && m_Status < 200)
            return length;
        if (m_Status == 401 && m_CarryCredentials && !m_ChallengeAnswered)
        {
            for (const auto& field : m_Headers)
            {
                if (!EqualsNoCase(field.first, "WWW-Authenticate"))
                    continue;
                if (EqualsNoCase(field.second.substr(0, 5), "Basic"))
                    m_AnswerWith = CURLAUTH_BASIC;
                else if (EqualsNoCase(field.second.substr(0, 6), "Digest"))
                    m_AnswerWith = CURLAUTH_DIGEST;
                if (m_AnswerWith != 0)
                {
                    // The challenge's own body is not the download's.
                    m_DiscardBody = true;
                    return length;
                }
            }
        }
        if (m_SawStatus && IsFollowedRedirect(m_Status))
        {
            for (const auto& field : m_Headers)
            {
                if (!EqualsNoCase(field.first, "Location"))
                    continue;
                // Followed or refused, this request ends here: its body is not the download's.
                OnRedirect(field.second);
                return 0;
            }
        }
        SendResponse();
        // Every status but 200 ends the download when its response arrives.
        return m_Status == 200 ? length : 0;
    }

    // Decides on a redirect: the next URL, or the failure the download ends with.
    void OnRedirect(const std::string& location)
    {
        if (m_Redirects >= kWWWMaxRedirects)
        {
            m_FailText = FormatString("WWW: too many redirects (more than %d)", kWWWMaxRedirects);
            return;
        }
        const WWWRedirect redirect = ResolveWWWRedirect(m_CurrentUrl, location);
        if (!redirect.allowed)
        {
            m_FailText = redirect.error;
            return;
        }
        m_RedirectTo = redirect.url;
        m_RedirectSameHost = redirect.sameHost;
        m_RedirectStatus = m_Status;
    }

    void SendResponse()
    {
        m_ResponseSent = true;
        int64_t contentLength = -1;
        for (const auto& field : m_Headers)
        {
            if (!EqualsNoCase(field.first, "Content-Length"))
                continue;
            char* end = nullptr;
            errno = 0;
            const long long value = std::strtoll(field.second.c_str(), &end, 10);
            contentLength = (errno == 0 && end != field.second.c_str() && value >= 0) ? value : -1;
        }
        const long status = m_SawStatus ? m_Status : 200;
        m_ContentLength = contentLength > 0 ? static_cast<uint64_t>(contentLength) : 0;
        HeaderList headers;
        headers.swap(m_Headers);
        Post([status, headers, contentLength](ConnectionDelegate& delegate) {
            delegate.DidReceiveResponse(status, headers, contentLength);
        });
    }

    size_t OnBody(const uint8_t* bytes, size_t length)
    {
        if (Stopped())
            return 0;
        m_LastActivity = Clock::now();
        if (m_DiscardBody)
        {
            m_Discarded += length;
            return m_Discarded > kMaxDiscardedBytes ? 0 : length;
        }
        if (!m_ResponseSent)
            SendResponse();
        {
            std::lock_guard<std::mutex> lock(m_PendingMutex);
            if (m_Written - m_Delivered > kMaxPendingBytes)
            {
                // Resumed when the main thread has taken what waits; curl keeps this chunk until then.
                m_PauseAsked = true;
                m_Paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
        }
        // Only this thread writes m_Written; the main thread reads no byte past the last count handed over.
        const uint64_t written = m_Written;
        const WWWBodyOverflow overflow = m_Received->Commit(written + length, m_ContentLength);
        if (overflow == kBodyFits)
            std::memcpy(m_Received->WritableAt(written), bytes, length);
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        if (overflow == kBodyFits)
            m_Written = written + length;
        else
            m_Overflow = overflow;
        m_Commits = m_Received->GetCommitCount();
        if (!m_DataPosted && (overflow != kBodyFits || m_Written - m_Delivered >= kDeliveryBytes ||
                              Clock::now() - m_LastPosted >= kDeliveryInterval))
            PostDelivery();
        // A body past the limit ends the transfer here; the delegate reports it.
        return overflow == kBodyFits ? length : 0;
    }

    // Under m_PendingMutex.
    void PostDelivery()
    {
        m_DataPosted = true;
        m_LastPosted = Clock::now();
        std::shared_ptr<Transfer> self = shared_from_this();
        GetMainRunLoop().Perform([self] { self->DeliverPending(); }, kRunLoopCommonModes);
    }

    // Transfer thread: sends what a batch still holds back (before the end).
    void FlushDelivery()
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        if (!m_DataPosted && (m_Written > m_Delivered || m_Overflow != kBodyFits))
            PostDelivery();
    }

    // Main thread: hands everything written since the last delivery to the delegate at once.
    void DeliverPending()
    {
        uint64_t written;
        size_t commits;
        WWWBodyOverflow overflow;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_PendingMutex);
            written = m_Written;
            commits = m_Commits;
            overflow = m_Overflow;
            m_Overflow = kBodyFits;
            m_Delivered = written;
            m_DataPosted = false;
            if (m_PauseAsked)
            {
                m_PauseAsked = false;
                m_ResumeWanted = true;
                wake = true;
            }
        }
        if (wake)
            WakeTransferThread();
        m_Delegate->DidReceiveData(written, commits, overflow);
    }

    int OnProgress(curl_off_t total, curl_off_t written)
    {
        if (Stopped())
            return 1;
        if (total > 0 && written != m_LastWritten)
        {
            // Bytes going out count as activity too: a slow upload is not idle.
            m_LastActivity = Clock::now();
            m_LastWritten = written;
            const int64_t w = written;
            const int64_t t = total;
            Post([w, t](ConnectionDelegate& delegate) { delegate.DidSendBodyData(w, t); });
        }
        return 0;
    }

    void RebuildHeaderList()
    {
        if (m_HeaderList != nullptr)
            curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
        for (const std::string& line : m_HeaderLines)
            m_HeaderList = curl_slist_append(m_HeaderList, line.c_str());
        curl_easy_setopt(m_Easy, CURLOPT_HTTPHEADER, m_HeaderList);
    }

    // The state of one request, before it goes (again).
    void ResetRequest()
    {
        m_Headers.clear();
        m_Status = 0;
        m_SawStatus = false;
        m_DiscardBody = false;
        m_Discarded = 0;
        m_RedirectTo.clear();
        m_Connected = false;
        m_IdleSuspected = false;
        m_LastActivity = Clock::now();
        m_LastWritten = -1;
        m_ErrorBuffer[0] = '\0';
    }

    void Restart()
    {
        curl_multi_remove_handle(m_Multi, m_Easy);
        ResetRequest();
        if (curl_multi_add_handle(m_Multi, m_Easy) != CURLM_OK)
            EndWithError(kCantStartError);
    }

    void Follow()
    {
        ++m_Redirects;
        if (!m_RedirectSameHost && m_CarryCredentials)
        {
            // Another host sees neither the URL's credentials nor a header that carries some.
            m_CarryCredentials = false;
            curl_easy_setopt(m_Easy, CURLOPT_USERNAME, static_cast<char*>(nullptr));
            curl_easy_setopt(m_Easy, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
            curl_easy_setopt(m_Easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
        if (!m_RedirectSameHost)
        {
            m_HeaderLines.erase(std::remove_if(m_HeaderLines.begin(), m_HeaderLines.end(), &IsCredentialHeaderLine),
                                m_HeaderLines.end());
            RebuildHeaderList();
        }
        // See-other always, and a moved post as browsers do, go on as a GET, which sends no headers.
        if (m_Post && (m_RedirectStatus == 303 || m_RedirectStatus == 301 || m_RedirectStatus == 302))
        {
            m_Post = false;
            curl_easy_setopt(m_Easy, CURLOPT_HTTPGET, 1L);
            m_HeaderLines.clear();
            RebuildHeaderList();
        }
        m_CurrentUrl = m_RedirectTo;
        curl_easy_setopt(m_Easy, CURLOPT_URL, m_CurrentUrl.c_str());
        Restart();
    }

    std::string ErrorText(CURLcode result) const
    {
        // No overall time-out is set: a time-out before the connection stood is the connect one.
        if (result == CURLE_OPERATION_TIMEDOUT && !m_Connected)
            return FormatString("WWW: connection timed out after %g s", m_Limits.connectSeconds);
        return m_ErrorBuffer[0] != '\0' ? std::string(m_ErrorBuffer) : std::string(curl_easy_strerror(result));
    }

    void EndWithError(const std::string& text)
    {
        FlushDelivery();
        Post([text](ConnectionDelegate& delegate) { delegate.DidFail(text); });
        Finish();
    }

    // Stopped on its own (Cancel, the shutdown, a closed delegate): the end still reaches the download.
    void EndStopped()
    {
        Post([](ConnectionDelegate& delegate) { delegate.DidFail(kCancelledError); });
        Finish();
    }

    void Finish()
    {
        if (m_Easy != nullptr)
        {
            curl_multi_remove_handle(m_Multi, m_Easy);
            curl_easy_cleanup(m_Easy);
            m_Easy = nullptr;
        }
        m_Received->Trim();
        m_Ended = true;
    }

    std::shared_ptr<ConnectionDelegate> m_Delegate;
    const std::string m_Url;
    const WWWUrlCredentials m_Credentials;
    std::vector<uint8_t> m_Body;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Orphaned{false};

    // Transfer thread only.
    bool m_Post;
    std::vector<std::string> m_HeaderLines;
    const TransferLimits m_Limits;
    CURLM* m_Multi = nullptr;
    CURL* m_Easy = nullptr;
    curl_slist* m_HeaderList = nullptr;
    char m_ErrorBuffer[CURL_ERROR_SIZE] = {};
    std::string m_CurrentUrl;
    bool m_CarryCredentials = false;
    int m_Redirects = 0;
    std::string m_RedirectTo;
    bool m_RedirectSameHost = false;
    long m_RedirectStatus = 0;
    std::string m_FailText;
    bool m_Connected = false;
    // The idle time-out passed at the last look; one more turn of reads decides.
    bool m_IdleSuspected = false;
    bool m_Paused = false;
    bool m_Ended = false;
    Clock::time_point m_LastActivity;
    HeaderList m_Headers;
    long m_Status = 0;
    bool m_SawStatus = false;
    bool m_ResponseSent = false;
    bool m_DiscardBody = false;
    uint64_t m_Discarded = 0;
    bool m_ChallengeAnswered = false;
    unsigned long m_AnswerWith = 0;
    curl_off_t m_LastWritten = -1;
    uint64_t m_ContentLength = 0;
    std::shared_ptr<WWWBodyBuffer> m_Received;

    // What the transfer wrote and what the main thread took, under the lock.
    std::mutex m_PendingMutex;
    uint64_t m_Written = 0;
    uint64_t m_Delivered = 0;
    size_t m_Commits = 0;
    WWWBodyOverflow m_Overflow = kBodyFits;
    bool m_DataPosted = false;
    // The transfer paused for the main thread, which asks to resume once it took the bytes.
    bool m_PauseAsked = false;
    bool m_ResumeWanted = false;
    Clock::time_point m_LastPosted;
};

bool Transfer::Begin(CURLM* multi)
{
    m_Multi = multi;
    m_Easy = curl_easy_init();
    if (m_Easy == nullptr)
    {
        EndWithError(kCantStartError);
        return false;
    }
    CURL* curl = m_Easy;
    m_CurrentUrl = m_Url;
    m_CarryCredentials = m_Credentials.hasCredentials;
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    curl_easy_setopt(curl, CURLOPT_URL, m_CurrentUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &ConnectedCallback);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(1.0, std::ceil(m_Limits.connectSeconds * 1000.0))));
    // Redirects are followed here, one by one, so each is checked before it goes.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Fewer, larger reads: a large body costs fewer callbacks and system calls.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        std::lock_guard<std::mutex> lock(gSettingsMutex);
        if (!gTestCAFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, gTestCAFile.c_str());
    }
    if (m_Post)
    {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Body.data());
    }
    if (!m_HeaderLines.empty())
        RebuildHeaderList();
    ResetRequest();
    if (curl_multi_add_handle(m_Multi, m_Easy) != CURLM_OK)
    {
        EndWithError(kCantStartError);
        return false;
    }
    return true;
}

void Transfer::Poll(Clock::time_point now)
{
    if (m_Ended)
        return;
    if (Stopped())
    {
        EndStopped();
        return;
    }
    if (m_Paused)
    {
        bool resume;
        {
            std::lock_guard<std::mutex> lock(m_PendingMutex);
            resume = m_ResumeWanted;
            m_ResumeWanted = false;
        }
        if (resume)
        {
            // The wait was the main thread's, not the peer's.
            m_Paused = false;
            m_LastActivity = now;
            // The chunk curl kept goes to the write callback now; a refusal there ends the transfer.
            const CURLcode result = curl_easy_pause(m_Easy, CURLPAUSE_CONT);
            if (result != CURLE_OK)
            {
                if (Stopped())
                    EndStopped();
                else
                    EndWithError(ErrorText(result));
                return;
            }
        }
    }
    if (m_Connected && !m_Paused &&
        now - m_LastActivity >= std::chrono::duration<double>(m_Limits.idleSeconds))
    {
        // This thread may itself have been busy (a TLS store loading, say) while bytes came: the time-out
        // holds only if one more turn of reads brings nothing.
        if (!m_IdleSuspected)
        {
            m_IdleSuspected = true;
            return;
        }
        EndWithError(FormatString("WWW: no data for %g s; download timed out", m_Limits.idleSeconds));
        return;
    }
    m_IdleSuspected = false;
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    if (!m_DataPosted && m_Written > m_Delivered && now - m_LastPosted >= kDeliveryInterval)
        PostDelivery();
}

Clock::time_point Transfer::NextDeadline()
{
    Clock::time_point next = Clock::time_point::max();
    if (m_Ended)
        return next;
    if (m_IdleSuspected)
        return Clock::now();
    if (m_Connected && !m_Paused)
        next = m_LastActivity + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(m_Limits.idleSeconds));
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    if (!m_DataPosted && m_Written > m_Delivered)
        next = std::min(next, m_LastPosted + std::chrono::duration_cast<Clock::duration>(kDeliveryInterval));
    return next;
}

void Transfer::OnDone(CURLcode result)
{
    if (m_Ended)
        return;
    if (Stopped())
    {
        EndStopped();
        return;
    }
    if (!m_FailText.empty())
    {
        EndWithError(m_FailText);
        return;
    }
    if (m_AnswerWith != 0 && !m_ChallengeAnswered)
    {
        // One answer to one challenge, to the host the credentials came with.
        m_ChallengeAnswered = true;
        curl_easy_setopt(m_Easy, CURLOPT_HTTPAUTH, static_cast<long>(m_AnswerWith));
        curl_easy_setopt(m_Easy, CURLOPT_USERNAME, m_Credentials.user.c_str());
        curl_easy_setopt(m_Easy, CURLOPT_PASSWORD, m_Credentials.password.c_str());
        Restart();
        return;
    }
    if (!m_RedirectTo.empty())
    {
        Follow();
        return;
    }
    if (m_ResponseSent && m_Status != 200 && m_SawStatus)
    {
        // The failure went with the response.
        Finish();
        return;
    }
    // The last bytes go before the end.
    FlushDelivery();
    if (result == CURLE_OK)
    {
        if (!m_ResponseSent)
            SendResponse();
        // Posted after the last body chunk, so the delegate sees all data first.
        Post([](ConnectionDelegate& delegate) { delegate.DidFinishLoading(); });
        Finish();
        return;
    }
    EndWithError(ErrorText(result));
}

// The transfer threads started and not yet joined: one takes new downloads (accepting); one that a
// shutdown gave up on, or that is ending, may still run. A thread marks itself ended as its last step,
// under the lock; the next start, a wait or the shutdown joins it, so a thread's own exit work (the TLS
// library's per-thread state among it) is done before the process goes on to end.
struct TransferThread
{
    pthread_t thread{};
    // Set while the thread takes new downloads; read under the lock to wake it.
    CURLM* multi = nullptr;
    bool accepting = true;
    bool ended = false;
    // Left running by a shutdown whose wait ran out; never joined.
    bool detached = false;
};

struct Registry
{
    std::mutex mutex;
    std::condition_variable changed;
    // Downloads waiting for their turn, first come first served.
    std::deque<std::shared_ptr<Transfer>> queued;
    // Every download not yet ended, waiting or running.
    std::vector<std::shared_ptr<Transfer>> transfers;
    std::list<TransferThread> threads;
    // The process the entries belong to: a forked child inherits them without their threads.
    pid_t pid = getpid();
};

// Never destroyed: a thread a shutdown had to leave running may still reach it during the exit.
Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Under the registry's lock. A forked child has none of its parent's threads: it forgets their entries.
void ForgetThreadsOfParent(Registry& registry)
{
    if (registry.pid == getpid())
        return;
    registry.pid = getpid();
    registry.threads.clear();
    registry.queued.clear();
    registry.transfers.clear();
}

// Under the registry's lock.
void WakeAcceptingThread(Registry& registry)
{
    for (TransferThread& thread : registry.threads)
    {
        if (thread.accepting && thread.multi != nullptr)
            curl_multi_wakeup(thread.multi);
    }
}

void WakeTransferThread()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    WakeAcceptingThread(registry);
}

// Under the registry's lock.
void ForgetTransfer(Registry& registry, const Transfer* transfer)
{
    for (size_t i = 0; i < registry.transfers.size(); ++i)
    {
        if (registry.transfers[i].get() == transfer)
        {
            registry.transfers[i] = std::move(registry.transfers.back());
            registry.transfers.pop_back();
            return;
        }
    }
}

// Under the registry's lock: takes the ended threads out; the caller joins the threads returned once it
// has released the lock.
std::vector<pthread_t> TakeEndedThreads(Registry& registry)
{
    ForgetThreadsOfParent(registry);
    std::vector<pthread_t> ended;
    for (std::list<TransferThread>::iterator it = registry.threads.begin(); it != registry.threads.end();)
    {
        if (!it->ended)
        {
            ++it;
            continue;
        }
        if (!it->detached)
            ended.push_back(it->thread);
        it = registry.threads.erase(it);
    }
    return ended;
}

void JoinThreads(const std::vector<pthread_t>& threads)
{
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
}

// Under the registry's lock.
bool AllThreadsEnded(const Registry& registry)
{
    for (const TransferThread& thread : registry.threads)
    {
        if (!thread.ended && !thread.detached)
            return false;
    }
    return true;
}

void* RunTransferThread(void* argument)
{
    TransferThread* self = static_cast<TransferThread*>(argument);
    // Named, so a test can see the thread gone from the process.
    pthread_setname_np(pthread_self(), "halvo-www");
    // A peer that hangs up during a TLS write must not end the process: SIGPIPE stays blocked on this
    // thread (a pending one is dropped with it).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Registry& registry = GetRegistry();
    CURLM* multi = curl_multi_init();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (self->accepting)
            self->multi = multi;
    }
    std::vector<std::shared_ptr<Transfer>> active;
    for (;;)
    {
        std::vector<std::shared_ptr<Transfer>> admitted;
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            // A download cancelled or released while it waits ends without ever going out.
            for (size_t i = 0; i < registry.queued.size();)
            {
                if (!registry.queued[i]->Stopped() && !registry.queued[i]->Orphaned())
                {
                    ++i;
                    continue;
                }
                admitted.push_back(std::move(registry.queued[i]));
                registry.queued.erase(registry.queued.begin() + static_cast<long>(i));
            }
            while (self->accepting && active.size() + admitted.size() < kWWWMaxActiveTransfers &&
                   !registry.queued.empty())
            {
                admitted.push_back(std::move(registry.queued.front()));
                registry.queued.pop_front();
            }
            if (active.empty() && admitted.empty())
            {
                // Nothing to run: the next download starts a new thread.
                self->accepting = false;
                self->multi = nullptr;
                break;
            }
        }
        for (std::shared_ptr<Transfer>& transfer : admitted)
        {
            if (transfer->Stopped() || transfer->Orphaned())
                transfer->EndUnstarted();
            else if (multi == nullptr)
                transfer->EndWithCantStart();
            else
                transfer->Begin(multi);
            active.push_back(std::move(transfer));
        }
        if (multi != nullptr)
        {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
            {
                if (message->msg != CURLMSG_DONE)
                    continue;
                // Read before the handle goes.
                const CURLcode result = message->data.result;
                char* owner = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
                if (owner != nullptr)
                    reinterpret_cast<Transfer*>(owner)->OnDone(result);
            }
        }
        // After the reads: bytes that came while this thread was busy (a TLS store loading, say) count.
        const Clock::time_point now = Clock::now();
        for (const std::shared_ptr<Transfer>& transfer : active)
            transfer->Poll(now);
        std::vector<std::shared_ptr<Transfer>> ended;
        for (size_t i = 0; i < active.size();)
        {
            if (!active[i]->Ended())
            {
                ++i;
                continue;
            }
            ended.push_back(std::move(active[i]));
            active[i] = std::move(active.back());
            active.pop_back();
        }
        if (!ended.empty())
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            for (const std::shared_ptr<Transfer>& transfer : ended)
                ForgetTransfer(registry, transfer.get());
            registry.changed.notify_all();
        }
        // Released outside the lock: a last reference frees its transfer here.
        ended.clear();
        if (active.empty())
            continue;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLongestPollMilliseconds);
        for (const std::shared_ptr<Transfer>& transfer : active)
            deadline = std::min(deadline, transfer->NextDeadline());
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Sockets, curl's own timers, a wake-up (a new download, a stop, a resume) or the next deadline.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long long>(1, wait + 1)), nullptr);
    }
    if (multi != nullptr)
        curl_multi_cleanup(multi);
    std::lock_guard<std::mutex> lock(registry.mutex);
    self->ended = true;
    registry.changed.notify_all();
    return nullptr;
}

void StopTransfersAtExit()
{
    StopWWWTransfers(kWWWStopWaitSeconds);
}

// Queues the download and makes sure a transfer thread takes it. False when no thread could be started.
bool StartTransfer(const std::shared_ptr<Transfer>& transfer)
{
    static std::once_flag sInit;
    std::call_once(sInit, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Registered after the TLS library's own exit handler, so it runs before it: the transfer thread
        // ends while its per-thread state can still be freed. The run loop it posts to exists before it and
        // so outlives it.
        GetMainRunLoop();
        std::atexit(&StopTransfersAtExit);
    });
    Registry& registry = GetRegistry();
    std::vector<pthread_t> ended;
    bool started = true;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        ended = TakeEndedThreads(registry);
        registry.transfers.push_back(transfer);
        registry.queued.push_back(transfer);
        bool accepted = false;
        for (TransferThread& thread : registry.threads)
        {
            if (!thread.accepting)
                continue;
            accepted = true;
            if (thread.multi != nullptr)
                curl_multi_wakeup(thread.multi);
        }
        if (!accepted)
        {
            registry.threads.emplace_back();
            TransferThread& thread = registry.threads.back();
            // The thread takes the lock first thing, so it waits until its entry is complete.
            if (pthread_create(&thread.thread, nullptr, &RunTransferThread, &thread) != 0)
            {
                registry.threads.pop_back();
                registry.queued.pop_back();
                ForgetTransfer(registry, transfer.get());
                started = false;
            }
        }
    }
    JoinThreads(ended);
    return started;
}

bool IsHeaderToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
    {
        if (c <= ' ' || c == ':' || c == 127)
            return false;
    }
    return true;
}

// A limit from the player's environment; an unset one keeps the current value.
void ReadEnvironmentLimit(const char* name, const std::function<void(double)>& apply)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0)
    {
        LogMessageString(FormatString("WWW: %s=\"%s\" ignored: not a number above 0", name, text), 0, kWWWFile,
                         __LINE__, kLogModeWarning);
        return;
    }
    apply(value);
}
} // namespace

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cached, int cacheVersion, uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_Counter(0)
{
    m_ConnectionDelegate = std::make_shared<ConnectionDelegate>();
    ConnectionDelegate& delegate = *m_ConnectionDelegate;
    delegate.www = this;
    delegate.startTime = GetTimeSinceStartup();

    const WWWUrlCredentials credentials = SplitWWWUrlCredentials(url != nullptr ? url : "");
    m_Url = credentials.url;
    delegate.user = credentials.user;
    delegate.passwd = credentials.password;

    const bool post = postData != nullptr && postLength > 0;
    std::vector<uint8_t> body;
    std::vector<std::string> headerLines;
    if (post)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(postData);
        body.assign(bytes, bytes + postLength);
        std::string contentLength = "Content-Length: " + std::to_string(postLength);
        std::vector<std::string> extra;
        for (const auto& entry : headers)
        {
            // A name or value that could end the header line would let a script write its own request.
            if (!IsHeaderToken(entry.first) || entry.second.find_first_of("\r\n") != std::string::npos)
            {
                LogMessageString("WWW: header " + entry.first + " dropped: bad name or value", 0, kWWWFile,
                                 __LINE__, kLogModeWarning);
                continue;
            }
            if (EqualsNoCase(entry.first, "Content-Length"))
                contentLength = entry.first + ": " + entry.second;
            else
                extra.push_back(entry.first + ": " + entry.second);
        }
        headerLines.push_back(contentLength);
        headerLines.insert(headerLines.end(), extra.begin(), extra.end());
        // The body goes at once; no interim-response round trip.
        headerLines.push_back("Expect:");
    }

    TransferLimits limits;
    limits.connectSeconds = GetWWWConnectTimeout();
    limits.idleSeconds = GetWWWIdleTimeout();
    std::shared_ptr<Transfer> transfer = std::make_shared<Transfer>(
        m_ConnectionDelegate, m_Url, credentials, post, std::move(body), std::move(headerLines), limits);
    std::weak_ptr<Transfer> weak = transfer;
    delegate.stopTransfer = [weak] {
        if (std::shared_ptr<Transfer> running = weak.lock())
        {
            running->Stop();
            WakeTransferThread();
        }
    };
    delegate.orphanTransfer = [weak] {
        if (std::shared_ptr<Transfer> running = weak.lock())
            running->Orphan();
    };
    if (!StartTransfer(transfer))
        delegate.DidFail(kCantStartError);
}

iPhoneWWW::~iPhoneWWW()
{
    m_ConnectionDelegate->www = nullptr;
    if (m_ConnectionDelegate->orphanTransfer)
        m_ConnectionDelegate->orphanTransfer();
}

void iPhoneWWW::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Counter;
}

void iPhoneWWW::Release()
{
    bool last;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        last = --m_Counter <= 0;
    }
    if (last)
        delete this;
}

const uint8_t* iPhoneWWW::GetData()
{
    return m_ConnectionDelegate->body->Data(m_ConnectionDelegate->size);
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    return GetData();
}

size_t iPhoneWWW::GetSize()
{
    return static_cast<size_t>(m_ConnectionDelegate->size);
}

size_t iPhoneWWW::GetPartialSize()
{
    return GetSize();
}

float iPhoneWWW::GetETA()
{
    if (m_ConnectionDelegate->finished)
        return 0.0f;
    return static_cast<float>(m_ConnectionDelegate->eta);
}

void iPhoneWWW::Cancel()
{
    ConnectionDelegate& delegate = *m_ConnectionDelegate;
    if (delegate.finished)
        return;
    delegate.aborted = true;
    // The transfer thread stops it at once and reports the end, even when no chunk comes.
    if (delegate.stopTransfer)
        delegate.stopTransfer();
}

bool iPhoneWWW::IsDone()
{
    HalvoWebStream* stream = GetStream();
    if (stream != nullptr)
        return stream->IsReady() || !stream->GetError().empty();
    return m_ConnectionDelegate->finished;
}

float iPhoneWWW::GetProgress()
{
    const ConnectionDelegate& delegate = *m_ConnectionDelegate;
    if (delegate.estimated_size == 0)
        return 0.0f;
    return static_cast<float>(delegate.size) / static_cast<float>(delegate.estimated_size);
}

float iPhoneWWW::GetUploadProgress()
{
    if (m_ConnectionDelegate->uploadFinished)
        return 1.0f;
    return m_ConnectionDelegate->uploadProgress;
}

const char* iPhoneWWW::GetError()
{
    return m_ConnectionDelegate->hasError ? m_ConnectionDelegate->error.c_str() : nullptr;
}

const char* iPhoneWWW::GetUrl()
{
    return m_Url.c_str();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    return m_ConnectionDelegate->header;
}

bool iPhoneWWW::IsDownloadFinished()
{
    return m_ConnectionDelegate->finished;
}

void iPhoneWWW::WaitForStream()
{
    if (GetStream() != nullptr)
        GetStream()->WaitForWorkerAndUpdate();
}

uint64_t iPhoneWWW::GetEstimatedSize() const
{
    if (m_ConnectionDelegate->estimated_size != 0)
        return m_ConnectionDelegate->estimated_size;
    return GetEstimatedSizeFromStream();
}

size_t iPhoneWWW::GetReallocationCount() const
{
    return m_ConnectionDelegate->reallocations;
}

WWW* iPhoneWWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cached, int cacheVersion, uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
}

void InstallPlatformWWW()
{
    WWW::SetCreateFunction(&iPhoneWWW::Create);
    ReadEnvironmentLimit("HALVO_WWW_CONNECT_TIMEOUT",
                         [](double seconds) { SetWWWTimeouts(seconds, GetWWWIdleTimeout()); });
    ReadEnvironmentLimit("HALVO_WWW_IDLE_TIMEOUT",
                         [](double seconds) { SetWWWTimeouts(GetWWWConnectTimeout(), seconds); });
    ReadEnvironmentLimit("HALVO_WWW_MAX_BODY_SIZE", [](double bytes) {
        SetWWWMaxBodySize(bytes >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(bytes));
    });
}

void SetWWWTestCertificateAuthority(const std::string& pemFile)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gTestCAFile = pemFile;
}

void SetWWWMaxBodySize(uint64_t bytes)
{
    gMaxBodySize.store(bytes);
}

uint64_t GetWWWMaxBodySize()
{
    return gMaxBodySize.load();
}

void SetWWWTimeouts(double connectSeconds, double idleSeconds)
{
    if (connectSeconds > 0.0 && std::isfinite(connectSeconds))
        gConnectTimeout.store(connectSeconds);
    if (idleSeconds > 0.0 && std::isfinite(idleSeconds))
        gIdleTimeout.store(idleSeconds);
}

double GetWWWConnectTimeout()
{
    return gConnectTimeout.load();
}

double GetWWWIdleTimeout()
{
    return gIdleTimeout.load();
}

size_t GetRunningWWWTransferCount()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ForgetThreadsOfParent(registry);
    return registry.transfers.size();
}

bool WaitForWWWTransfers(double seconds)
{
    Registry& registry = GetRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    ForgetThreadsOfParent(registry);
    const bool none = registry.changed.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                                [&registry] {
                                                    return registry.transfers.empty() && AllThreadsEnded(registry);
                                                });
    const std::vector<pthread_t> ended = TakeEndedThreads(registry);
    lock.unlock();
    JoinThreads(ended);
    return none;
}

bool StopWWWTransfers(double seconds)
{
    Registry& registry = GetRegistry();
    std::vector<std::shared_ptr<Transfer>> unstarted;
    std::unique_lock<std::mutex> lock(registry.mutex);
    ForgetThreadsOfParent(registry);
    for (const std::shared_ptr<Transfer>& transfer : registry.transfers)
        transfer->Stop();
    // Those still waiting for their turn end here; they never began.
    for (std::shared_ptr<Transfer>& transfer : registry.queued)
    {
        ForgetTransfer(registry, transfer.get());
        unstarted.push_back(std::move(transfer));
    }
    registry.queued.clear();
    WakeAcceptingThread(registry);
    // A stopped transfer leaves curl at once: the thread is woken and drops it.
    // No time to wait is no wait: the lock is held from the stop to the look.
    const bool stopped =
        seconds > 0.0 ? registry.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                                  [&registry] { return AllThreadsEnded(registry); })
                      : AllThreadsEnded(registry);
    bool left = false;
    for (TransferThread& thread : registry.threads)
    {
        if (thread.ended || thread.detached)
            continue;
        // Exit must not hang on a peer; the thread still ends once its transfers have.
        pthread_detach(thread.thread);
        thread.detached = true;
        thread.accepting = false;
        left = true;
    }
    const size_t running = registry.transfers.size();
    const std::vector<pthread_t> ended = TakeEndedThreads(registry);
    lock.unlock();
    JoinThreads(ended);
    for (const std::shared_ptr<Transfer>& transfer : unstarted)
        transfer->EndUnstarted();
    // Released outside the lock: the last reference frees the transfer.
    unstarted.clear();
    if (left)
        LogMessageString(FormatString("WWW: %zu download(s) did not stop within %g s at shutdown; left to end "
                                      "on their own", running, seconds),
                         0, kWWWFile, __LINE__, kLogModeWarning);
    return stopped;
}
