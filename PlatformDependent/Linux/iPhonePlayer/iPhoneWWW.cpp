#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <thread>
#include <utility>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kWWWFile = "PlatformDependent/iPhonePlayer/iPhoneWWW";
const int kOutOfMemoryLine = 121;
const char* const kCancelledError = "WWW: download cancelled";
// A worker holds back while this much body waits for the main thread, so an idle main loop bounds memory.
const size_t kMaxPendingBytes = 8u << 20;
// A fast body reaches the main thread in batches (this much, or what came within the interval), so a main
// loop that waits for work is not woken for every read; a slow one goes at once.
const size_t kDeliveryBytes = 4u << 20;
const std::chrono::milliseconds kDeliveryInterval(10);

std::mutex gSettingsMutex;
std::string gTestCAFile;
std::atomic<uint64_t> gMaxBodySize(uint64_t(1) << 31);

class Transfer;

// Every worker thread started and not yet joined. A worker marks its entry ended as its last step, under
// the lock; the next start, a wait that sees none running or the shutdown joins it, so a thread's own
// exit work (the TLS library's per-thread state among it) is done before the process goes on to end.
struct Worker
{
    std::weak_ptr<Transfer> transfer;
    pthread_t thread{};
    bool ended = false;
    // Left running by a shutdown whose wait ran out; never joined.
    bool detached = false;
};

struct WorkerRegistry
{
    std::mutex mutex;
    std::condition_variable changed;
    std::list<Worker> workers;
    size_t running = 0;
    // The process the entries belong to: a forked child inherits them without their threads.
    pid_t pid = getpid();
};

// Never destroyed: a worker a shutdown had to leave running may still reach it during the exit.
WorkerRegistry& GetWorkers()
{
    static WorkerRegistry* registry = new WorkerRegistry;
    return *registry;
}

void* RunWorker(void* argument);
void StopTransfersAtExit();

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

// The body lives in one reserved range of address space that never moves: the worker writes each chunk
// once, past the bytes already handed over, and the main thread reads only those, so a delivery copies
// nothing. Memory is committed as bytes arrive, in steps that at least double; the address space alone
// costs none.
const uint64_t kPageSize = 4096;
const uint64_t kHugePageSize = 2u << 20;
const uint64_t kSmallestCommit = 64u << 10;

uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

class BodyBuffer
{
public:
    explicit BodyBuffer(uint64_t limit)
    {
        uint64_t wanted = RoundUp(std::max<uint64_t>(limit, 1), kHugePageSize);
        wanted = std::min<uint64_t>(wanted, std::numeric_limits<size_t>::max() / 4 / kHugePageSize * kHugePageSize);
        // Reserved one huge page larger, so the body can start on a huge-page boundary. Where address space
        // is limited, a smaller range holds a smaller body.
        void* range = MAP_FAILED;
        size_t span = 0;
        for (; wanted >= kHugePageSize && range == MAP_FAILED; wanted = wanted / 2 / kHugePageSize * kHugePageSize)
        {
            span = static_cast<size_t>(wanted + kHugePageSize);
            range = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range != MAP_FAILED)
                break;
        }
        if (range == MAP_FAILED)
            return;
        uint8_t* raw = static_cast<uint8_t*>(range);
        uint8_t* base = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePageSize));
        if (base > raw)
            munmap(raw, static_cast<size_t>(base - raw));
        const size_t tail = static_cast<size_t>((raw + span) - (base + wanted));
        if (tail > 0)
            munmap(base + wanted, tail);
        m_Base = base;
        m_Reserved = wanted;
        // Past the first huge page a body is large: huge pages make it cost few faults. A small body stays
        // on small pages.
        if (m_Reserved > kHugePageSize)
            madvise(m_Base + kHugePageSize, static_cast<size_t>(m_Reserved - kHugePageSize), MADV_HUGEPAGE);
    }
    ~BodyBuffer()
    {
        if (m_Base != nullptr)
            munmap(m_Base, static_cast<size_t>(m_Reserved));
    }
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    // The first `size` bytes; an empty body is readable too.
    const uint8_t* Data(uint64_t size) const { return m_Base != nullptr && size > 0 ? m_Base : kEmpty; }

    // Worker: makes room for the first `needed` bytes; false past the limit or when memory runs out.
    // Toward a known length it doubles, never straight to it: the peer's figure sizes nothing alone.
    bool Commit(uint64_t needed, uint64_t estimated, uint64_t limit)
    {
        if (needed <= m_Committed)
            return true;
        if (m_Base == nullptr || needed > limit || needed > m_Reserved)
            return false;
        uint64_t capacity = std::max(needed, std::max(m_Committed * 2, kSmallestCommit));
        if (needed <= estimated)
            capacity = std::min(capacity, std::max(needed, estimated));
        // Whole huge pages from the first one on, so each can be one.
        capacity = RoundUp(capacity, capacity > kHugePageSize ? kHugePageSize : kPageSize);
        capacity = std::min(capacity, std::max(needed, std::min(limit, m_Reserved)));
        capacity = std::min(RoundUp(capacity, kPageSize), m_Reserved);
        if (mprotect(m_Base + m_Committed, static_cast<size_t>(capacity - m_Committed), PROT_READ | PROT_WRITE) != 0)
            return false;
        m_Committed = capacity;
        ++m_Commits;
        return true;
    }
    // Worker: only bytes past those handed to the main thread.
    uint8_t* WritableAt(uint64_t offset) { return m_Base + offset; }
    size_t GetCommitCount() const { return m_Commits; }

private:
    static const uint8_t kEmpty[2];
    uint8_t* m_Base = nullptr;
    uint64_t m_Reserved = 0;
    // Worker only.
    uint64_t m_Committed = 0;
    size_t m_Commits = 0;
};

const uint8_t BodyBuffer::kEmpty[2] = {};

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
    // Shared with the worker, which writes only past `size`.
    std::shared_ptr<BodyBuffer> body;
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

    ConnectionDelegate() : body(std::make_shared<BodyBuffer>(GetWWWMaxBodySize())) {}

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
    void DidReceiveData(uint64_t received, size_t commits, bool overflow)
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
        if (overflow)
        {
            LogMessage("WWW: out of memory", 0, kWWWFile, kOutOfMemoryLine, kLogModeError);
            CloseConnection();
            // Finished with an error, so a waiting coroutine ends.
            Fail("WWW: out of memory");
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
// One request on its worker thread. The worker owns the curl handle and the fields below the lock; the
// delegate is reached only through tasks posted to the main run loop.
class Transfer : public std::enable_shared_from_this<Transfer>
{
public:
    Transfer(std::shared_ptr<ConnectionDelegate> delegate, std::string url, WWWUrlCredentials credentials,
             bool post, std::vector<uint8_t> body, std::vector<std::string> headerLines)
        : m_Delegate(std::move(delegate)), m_Url(std::move(url)), m_Credentials(std::move(credentials)),
          m_Post(post), m_Body(std::move(body)), m_HeaderLines(std::move(headerLines)),
          m_Received(m_Delegate->body)
    {
    }

    void Stop()
    {
        m_Stop.store(true, std::memory_order_release);
        m_PendingDrained.notify_all();
    }

    // False when no thread could be started.
    bool Start();

private:
    friend void* RunWorker(void* argument);

    typedef std::vector<std::pair<std::string, std::string>> HeaderList;

    bool Stopped() const { return m_Stop.load(std::memory_order_acquire); }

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

    size_t OnHeaderLine(const char* text, size_t length)
    {
        if (Stopped())
            return 0;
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
        if (m_Status == 401 && m_Credentials.hasCredentials && !m_ChallengeAnswered)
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
        SendResponse();
        // Every status but 200 ends the download when its response arrives.
        return m_Status == 200 ? length : 0;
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
        if (m_DiscardBody)
            return length;
        if (!m_ResponseSent)
            SendResponse();
        {
            std::unique_lock<std::mutex> lock(m_PendingMutex);
            while (m_Written - m_Delivered > kMaxPendingBytes && !Stopped())
                m_PendingDrained.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (Stopped())
            return 0;
        // Only this thread writes m_Written; the main thread reads no byte past the last count handed over.
        const uint64_t written = m_Written;
        const bool fits = m_Received->Commit(written + length, m_ContentLength, GetWWWMaxBodySize());
        if (fits)
            std::memcpy(m_Received->WritableAt(written), bytes, length);
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        if (fits)
            m_Written = written + length;
        else
            m_Overflow = true;
        m_Commits = m_Received->GetCommitCount();
        if (!m_DataPosted && (!fits || m_Written - m_Delivered >= kDeliveryBytes ||
                              std::chrono::steady_clock::now() - m_LastPosted >= kDeliveryInterval))
            PostDelivery();
        // A body past the limit ends the transfer here; the delegate reports it.
        return fits ? length : 0;
    }

    // Under m_PendingMutex.
    void PostDelivery()
    {
        m_DataPosted = true;
        m_LastPosted = std::chrono::steady_clock::now();
        std::shared_ptr<Transfer> self = shared_from_this();
        GetMainRunLoop().Perform([self] { self->DeliverPending(); }, kRunLoopCommonModes);
    }

    // Worker: sends what a batch still holds back (at a progress tick, and before the end).
    void FlushDelivery()
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        if (!m_DataPosted && (m_Written > m_Delivered || m_Overflow))
            PostDelivery();
    }

    // Main thread: hands everything written since the last delivery to the delegate at once.
    void DeliverPending()
    {
        uint64_t written;
        size_t commits;
        bool overflow;
        {
            std::lock_guard<std::mutex> lock(m_PendingMutex);
            written = m_Written;
            commits = m_Commits;
            overflow = m_Overflow;
            m_Overflow = false;
            m_Delivered = written;
            m_DataPosted = false;
        }
        m_PendingDrained.notify_all();
        m_Delegate->DidReceiveData(written, commits, overflow);
    }

    int OnProgress(curl_off_t total, curl_off_t written)
    {
        if (Stopped())
            return 1;
        FlushDelivery();
        if (total > 0 && written != m_LastWritten)
        {
            m_LastWritten = written;
            const int64_t w = written;
            const int64_t t = total;
            Post([w, t](ConnectionDelegate& delegate) { delegate.DidSendBodyData(w, t); });
        }
        return 0;
    }

    void Run()
    {
        // A peer that hangs up during a TLS write must not end the process: SIGPIPE stays blocked on this
        // thread (a pending one is dropped with it).
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        static std::once_flag sInit;
        std::call_once(sInit, [] {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            // Registered after the TLS library's own exit handler, so it runs before it: the workers end
            // while their per-thread state can still be freed. The run loop they post to exists before it
            // and so outlives it.
            GetMainRunLoop();
            std::atexit(&StopTransfersAtExit);
        });

        CURL* curl = curl_easy_init();
        if (curl == nullptr)
        {
            Post([](ConnectionDelegate& delegate) { delegate.DidFail("WWW: can't start the connection"); });
            return;
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_slist* headerList = nullptr;
        for (const std::string& line : m_HeaderLines)
            headerList = curl_slist_append(headerList, line.c_str());

        curl_easy_setopt(curl, CURLOPT_URL, m_Url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteCallback);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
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
        if (headerList != nullptr)
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

        CURLcode result = curl_easy_perform(curl);
        if (result == CURLE_OK && m_AnswerWith != 0 && !m_ChallengeAnswered && !Stopped())
        {
            // One answer to one challenge, on the same handle, so only the URL's own host sees it.
            m_ChallengeAnswered = true;
            m_DiscardBody = false;
            m_SawStatus = false;
            m_Headers.clear();
            errorBuffer[0] = '\0';
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(m_AnswerWith));
            curl_easy_setopt(curl, CURLOPT_USERNAME, m_Credentials.user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, m_Credentials.password.c_str());
            result = curl_easy_perform(curl);
        }

        if (!Stopped() && !(m_ResponseSent && m_Status != 200 && m_SawStatus))
        {
            // The last bytes go before the end.
            FlushDelivery();
            if (result == CURLE_OK)
            {
                if (!m_ResponseSent)
                    SendResponse();
                // Posted after the last body chunk, so the delegate sees all data first.
                Post([](ConnectionDelegate& delegate) { delegate.DidFinishLoading(); });
            }
            else
            {
                const std::string text = errorBuffer[0] != '\0' ? std::string(errorBuffer)
                                                                : std::string(curl_easy_strerror(result));
                Post([text](ConnectionDelegate& delegate) { delegate.DidFail(text); });
            }
        }
        else if (Stopped())
        {
            // A stop the delegate did not ask for itself (Cancel) still ends the download.
            Post([](ConnectionDelegate& delegate) { delegate.DidFail(kCancelledError); });
        }
        curl_slist_free_all(headerList);
        curl_easy_cleanup(curl);
    }

    std::shared_ptr<ConnectionDelegate> m_Delegate;
    std::string m_Url;
    WWWUrlCredentials m_Credentials;
    bool m_Post;
    std::vector<uint8_t> m_Body;
    std::vector<std::string> m_HeaderLines;
    std::atomic<bool> m_Stop{false};

    // Worker only.
    HeaderList m_Headers;
    long m_Status = 0;
    bool m_SawStatus = false;
    bool m_ResponseSent = false;
    bool m_DiscardBody = false;
    bool m_ChallengeAnswered = false;
    unsigned long m_AnswerWith = 0;
    curl_off_t m_LastWritten = -1;

    uint64_t m_ContentLength = 0;
    std::shared_ptr<BodyBuffer> m_Received;

    // What the worker wrote and what the main thread took, under the lock.
    std::mutex m_PendingMutex;
    std::condition_variable m_PendingDrained;
    uint64_t m_Written = 0;
    uint64_t m_Delivered = 0;
    size_t m_Commits = 0;
    bool m_Overflow = false;
    bool m_DataPosted = false;
    std::chrono::steady_clock::time_point m_LastPosted;
};

typedef std::pair<std::shared_ptr<Transfer>, Worker*> WorkerStart;

void* RunWorker(void* argument)
{
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
    // Named, so a test can see the thread gone from the process.
    pthread_setname_np(pthread_self(), "halvo-www");
    start->first->Run();
    start->first.reset();
    WorkerRegistry& registry = GetWorkers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    start->second->ended = true;
    --registry.running;
    registry.changed.notify_all();
    return nullptr;
}

// Under the registry's lock. A forked child has none of its parent's threads: it forgets their entries.
void ForgetWorkersOfParent(WorkerRegistry& registry)
{
    if (registry.pid == getpid())
        return;
    registry.pid = getpid();
    registry.workers.clear();
    registry.running = 0;
}

// Under the registry's lock: takes the ended workers out; the caller joins the threads returned once it
// has released the lock.
std::vector<pthread_t> TakeEndedWorkers(WorkerRegistry& registry)
{
    ForgetWorkersOfParent(registry);
    std::vector<pthread_t> ended;
    for (std::list<Worker>::iterator it = registry.workers.begin(); it != registry.workers.end();)
    {
        if (!it->ended)
        {
            ++it;
            continue;
        }
        if (!it->detached)
            ended.push_back(it->thread);
        it = registry.workers.erase(it);
    }
    return ended;
}

void JoinWorkers(const std::vector<pthread_t>& threads)
{
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
}

// Under the registry's lock.
bool AllWorkersEnded(const WorkerRegistry& registry)
{
    for (const Worker& worker : registry.workers)
    {
        if (!worker.ended && !worker.detached)
            return false;
    }
    return true;
}

bool Transfer::Start()
{
    WorkerRegistry& registry = GetWorkers();
    std::vector<pthread_t> ended;
    bool started;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        ended = TakeEndedWorkers(registry);
        registry.workers.emplace_back();
        Worker& worker = registry.workers.back();
        worker.transfer = shared_from_this();
        // The worker marks its entry ended under this lock, so it waits until the entry is complete.
        WorkerStart* start = new WorkerStart(shared_from_this(), &worker);
        started = pthread_create(&worker.thread, nullptr, &RunWorker, start) == 0;
        if (started)
        {
            ++registry.running;
        }
        else
        {
            delete start;
            registry.workers.pop_back();
        }
    }
    JoinWorkers(ended);
    return started;
}

void StopTransfersAtExit()
{
    StopWWWTransfers(kWWWStopWaitSeconds);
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

    std::shared_ptr<Transfer> transfer = std::make_shared<Transfer>(m_ConnectionDelegate, m_Url, credentials,
                                                                    post, std::move(body), headerLines);
    std::weak_ptr<Transfer> weak = transfer;
    delegate.stopTransfer = [weak] {
        if (std::shared_ptr<Transfer> running = weak.lock())
            running->Stop();
    };
    if (!transfer->Start())
        delegate.DidFail("WWW: can't start the connection");
}

iPhoneWWW::~iPhoneWWW()
{
    m_ConnectionDelegate->www = nullptr;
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
    // The worker stops at its next chunk or progress tick and reports the end, even when no chunk comes.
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

size_t GetRunningWWWTransferCount()
{
    WorkerRegistry& registry = GetWorkers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ForgetWorkersOfParent(registry);
    return registry.running;
}

bool WaitForWWWTransfers(double seconds)
{
    WorkerRegistry& registry = GetWorkers();
    std::unique_lock<std::mutex> lock(registry.mutex);
    ForgetWorkersOfParent(registry);
    const bool none = registry.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                                [&registry] { return registry.running == 0; });
    const std::vector<pthread_t> ended = TakeEndedWorkers(registry);
    lock.unlock();
    JoinWorkers(ended);
    return none;
}

bool StopWWWTransfers(double seconds)
{
    WorkerRegistry& registry = GetWorkers();
    std::vector<std::shared_ptr<Transfer>> stopping;
    std::unique_lock<std::mutex> lock(registry.mutex);
    ForgetWorkersOfParent(registry);
    for (const Worker& worker : registry.workers)
    {
        if (worker.ended || worker.detached)
            continue;
        if (std::shared_ptr<Transfer> transfer = worker.transfer.lock())
        {
            transfer->Stop();
            stopping.push_back(std::move(transfer));
        }
    }
    // A stopped worker leaves curl at its next callback: a chunk or the progress tick, which comes about
    // once a second even while the peer sends nothing.
    const bool stopped = registry.changed.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                                   [&registry] { return AllWorkersEnded(registry); });
    size_t left = 0;
    for (Worker& worker : registry.workers)
    {
        if (worker.ended || worker.detached)
            continue;
        // Exit must not hang on a peer; the thread still ends at its next callback.
        pthread_detach(worker.thread);
        worker.detached = true;
        ++left;
    }
    const std::vector<pthread_t> ended = TakeEndedWorkers(registry);
    lock.unlock();
    JoinWorkers(ended);
    // Released outside the lock: the last reference frees the transfer.
    stopping.clear();
    if (left > 0)
        LogMessageString(FormatString("WWW: %zu download(s) did not stop within %g s at shutdown; left to end "
                                      "on their own", left, seconds),
                         0, kWWWFile, __LINE__, kLogModeWarning);
    return stopped;
}
