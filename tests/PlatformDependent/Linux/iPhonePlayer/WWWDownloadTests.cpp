/*
 * Runs real downloads against small HTTP servers on the loopback address and checks the body,
 * error text, progress and headers, and what the server was asked for. Transfers run on a
 * background thread, and their events reach a download only when the main run loop turns, so tests
 * wait with PumpUntil and never by blocking. Size limits, time-outs, the create function and the
 * test certificate authority are process-wide, and the fixtures put them back after each test.
 * Handlers run while a test goes on and use its locals by reference, so flags and bodies are
 * declared before the server that reads them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"
#include "tests/LogCapture.h"
#include "tools/HttpTestServer/HttpTestServer.h"

namespace
{
typedef HttpTestServer::Request Request;
typedef HttpTestServer::Sender Sender;

// Turns the main run loop (where the transfer's events arrive) until the condition holds or time runs out.
bool PumpUntil(const std::function<bool()>& condition, double seconds = 10.0)
{
    // The steady clock keeps the limit right even when the system's time of day is changed during
    // a test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // A turn that handled nothing is followed by a short sleep, so that waiting does not keep
        // a core busy. After a turn that did handle something the condition is tested again at
        // once.
        if (GetMainRunLoop().RunOneTurn(kRunLoopCommonModes) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A download with its first reference, released at the end.
struct Download
{
    explicit Download(const std::string& url, const std::string* post = nullptr,
                      const WWWHeaders& headers = WWWHeaders())
    {
        // No post at all is passed as null with length -1, while an empty post is passed as a
        // pointer with length 0. The two stay distinct here, and it is up to the download to treat
        // them alike.
        www = WWW::Create(url.c_str(), post != nullptr ? post->data() : nullptr,
                          post != nullptr ? static_cast<int>(post->size()) : -1, headers, false, 0, 0);
        if (www != nullptr)
            www->Retain();
    }
    ~Download()
    {
        if (www != nullptr)
            www->Release();
    }
    // Needs a download that was really created, as do Error and Body. False means that it was
    // still running after ten seconds.
    bool Finish() { return PumpUntil([this] { return www->IsDone(); }); }
    // The placeholder keeps a missing error apart from an empty one and gives a failed comparison
    // something readable to print.
    std::string Error() const { return www->GetError() != nullptr ? www->GetError() : "<none>"; }
    // The length comes from GetSize, so zero bytes inside a body are kept.
    std::string Body() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }

    WWW* www = nullptr;
};

class WWWDownloadTest : public testing::Test
{
protected:
    // Makes WWW::Create produce the platform's own download, which the casts to iPhoneWWW in some
    // tests rely on. It also reads the limits from the environment.
    void SetUp() override { InstallPlatformWWW(); }
    void TearDown() override
    {
        // Every transfer ends (orphans at their next chunk) and its events are drained.
        EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0; }));
        GetMainRunLoop().RunOneTurn(kRunLoopCommonModes);
        GetMainRunLoop().Clear();
        // Some tests lower these limits to a megabyte or to tenths of a second, which would end
        // the downloads of later tests early.
        SetWWWMaxBodySize(kWWWDefaultMaxBodySize);
        SetWWWTimeouts(kWWWDefaultConnectTimeoutSeconds, kWWWDefaultIdleTimeoutSeconds);
        WWW::SetCreateFunction(nullptr);
    }
};

TEST(WWWUrlCredentials, OnlyTheAuthorityCarriesCredentials)
{
    struct Case
    {
        const char* url;
        bool has;
        const char* user;
        const char* password;
        const char* stripped;
    };
    const Case cases[] = {
        {"http://u:p@127.0.0.1:80/x", true, "u", "p", "http://127.0.0.1:80/x"},
        {"http://u@host/x", true, "u", "", "http://host/x"},
        {"http://:p@host", true, "", "p", "http://host"},
        {"u:p@host/x", true, "u", "p", "host/x"},
        {"http://host/a@b", false, "", "", "http://host/a@b"},
        {"http://host/x?mail=a@b", false, "", "", "http://host/x?mail=a@b"},
        {"http://host#a@b", false, "", "", "http://host#a@b"},
        {"http://host?q=u:p@x", false, "", "", "http://host?q=u:p@x"},
        {"http://a:b:c@host/", true, "a", "b:c", "http://host/"},
        // A password's unencoded '@' stays in the password; the host follows the last one.
        {"http://u:p@ss@host/x", true, "u", "p@ss", "http://host/x"},
        {"http://u:p@127.0.0.1:80@evil/x?y=@z", true, "u", "p@127.0.0.1:80", "http://evil/x?y=@z"},
        {"http://a@b:c@host", true, "a@b", "c", "http://host"},
        {"http://@host/", true, "", "", "http://host/"},
        {"a@b://host/", false, "", "", "a@b://host/"},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases)
    {
        const WWWUrlCredentials parsed = SplitWWWUrlCredentials(c.url);
        EXPECT_EQ(c.has, parsed.hasCredentials) << c.url;
        EXPECT_EQ(c.user, parsed.user) << c.url;
        EXPECT_EQ(c.password, parsed.password) << c.url;
        EXPECT_EQ(c.stripped, parsed.url) << c.url;
    }
    // User and password are each cut to 255 characters, but the URL still loses all 300 of both,
    // so nothing of a cut password is left in the host.
    const WWWUrlCredentials longOne = SplitWWWUrlCredentials("http://" + std::string(300, 'u') + ":" +
                                                             std::string(300, 'p') + "@h/");
    EXPECT_EQ(255u, longOne.user.size());
    EXPECT_EQ(255u, longOne.password.size());
    EXPECT_EQ("http://h/", longOne.url);
}

TEST_F(WWWDownloadTest, SuccessWithoutLengthHasNoProgressAndNoETA)
{
    // With neither a length nor chunks announced, the body ends where the connection closes.
    HttpTestServer server([](const Request&, const Sender& send) {
        send("HTTP/1.1 200 OK\r\nX-Kind: plain\r\nConnection: close\r\n\r\nhello ");
        // The pause splits the body, so that the test can look at the download while it holds some
        // bytes but is not done.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send("world");
        return false;
    });
    Download download(server.Url("/plain"));
    ASSERT_NE(nullptr, download.www);
    // This holds however fast the server answers, because the end of a download is an event and
    // the run loop has not turned since its creation.
    EXPECT_FALSE(download.www->IsDone());
    EXPECT_EQ(0.0f, download.www->GetProgress());
    ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    EXPECT_EQ(0.0f, download.www->GetProgress());
    EXPECT_EQ(0.0f, download.www->GetETA());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(nullptr, download.www->GetError());
    EXPECT_EQ("hello world", download.Body());
    // Without a known total the progress stays at 0 even after a successful end. IsDone is the
    // value to test for completion.
    EXPECT_EQ(0.0f, download.www->GetProgress());
    // A request without a body counts as fully uploaded.
    EXPECT_EQ(1.0f, download.www->GetUploadProgress());
    // The header text uses plain line feeds, although the server sent a carriage return before
    // each of them.
    EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("X-Kind: plain\n"));
    EXPECT_STREQ(server.Url("/plain").c_str(), download.www->GetUrl());
}

TEST_F(WWWDownloadTest, KnownLengthReachesFullProgressWithFewReallocations)
{
    // The odd 17 bytes keep the length from being a multiple of a round buffer size, so the last
    // part is a short one.
    const std::string body(3 * 1024 * 1024 + 17, 'b');
    HttpTestServer server([&](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", body));
    });
    Download download(server.Url("/big"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(nullptr, download.www->GetError());
    EXPECT_EQ(body.size(), download.www->GetSize());
    EXPECT_TRUE(download.Body() == body);
    EXPECT_EQ(1.0f, download.www->GetProgress());
    EXPECT_EQ(0.0f, download.www->GetETA());
    // The bound calls for a buffer that grows in proportion to its size. Steps of a fixed 64 KiB
    // would take 48 reallocations for these 3 MiB.
    EXPECT_LE(static_cast<iPhoneWWW*>(download.www)->GetReallocationCount(), 25u);
}

// A large patterned body, with and without a length, sent in uneven pieces while the main loop idles at
// first (the transfer pauses): every byte lands at its own offset and what is seen early is a prefix.
TEST_F(WWWDownloadTest, ALargeBodyArrivesWholeAndInOrder)
{
    std::string body(20 * 1024 * 1024 + 5, '\0');
    // The first term repeats every 256 bytes, so alone it could not reveal a block moved by a
    // round distance. The second adds one every 4093 bytes: byte 0 is 0, while byte 4096 is 1.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    for (bool announced : {true, false})
    {
        HttpTestServer server([&](const Request&, const Sender& send) {
            std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (announced)
                head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            if (!send(head + "\r\n"))
                return false;
            // Pieces run 1, 4, 13, 40 and so on, and stay at or below 700001 bytes. The offset
            // must advance by the piece just sent before the next piece is computed. The last
            // piece is cut short by substr.
            for (size_t sent = 0, piece = 1; sent < body.size(); sent += piece, piece = piece * 3 % 700001 + 1)
            {
                if (!send(body.substr(sent, piece)))
                    return false;
            }
            return false;
        });
        Download download(server.Url("/pattern"));
        // The run loop stands still here while the server keeps sending, so data piles up on the
        // transfer's side.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bool prefixes = true;
        ASSERT_TRUE(PumpUntil([&] {
            const size_t size = download.www->GetSize();
            // The size is compared first, so that memcmp never reads past the end of the expected
            // body. The flag collects every look taken along the way, so one bad moment fails the
            // test even if the final body is right.
            prefixes &= size <= body.size() && std::memcmp(download.www->GetData(), body.data(), size) == 0;
            return download.www->IsDone();
        })) << announced;
        EXPECT_TRUE(prefixes) << announced;
        EXPECT_EQ(nullptr, download.www->GetError()) << download.Error();
        ASSERT_EQ(body.size(), download.www->GetSize()) << announced;
        EXPECT_TRUE(download.Body() == body) << announced;
        EXPECT_LE(static_cast<iPhoneWWW*>(download.www)->GetReallocationCount(), 25u) << announced;
    }
}

TEST_F(WWWDownloadTest, EveryStatusButOKFailsWithItsCodeAndText)
{
    struct Case
    {
        int status;
        const char* reason;
        const char* error;
    };
    // The text belongs to the code and is not the server's reason: "Oops" is reported as "500
    // internal server error". A code without a text of its own, such as 299, gets the general text
    // of its class. Success codes other than 200 are failures too.
    const Case cases[] = {
        {404, "Not Found", "404 not found"},
        {204, "No Content", "204 no content"},
        {206, "Partial Content", "206 partial content"},
        {500, "Oops", "500 internal server error"},
        {299, "Odd", "299 success"},
    };
    for (const Case& c : cases)
    {
        HttpTestServer server([&](const Request&, const Sender& send) {
            return send(HttpTestServer::Response(c.status, c.reason, "a body nobody reads", "X-Status: s\r\n"));
        });
        Download download(server.Url("/s"));
        ASSERT_TRUE(download.Finish()) << c.status;
        EXPECT_EQ(c.error, download.Error());
        // The download counts as finished although it failed, so a caller has to look at the error
        // before using the result.
        EXPECT_TRUE(download.www->IsDownloadFinished());
        // The body of a failed response is dropped, but its headers stay readable.
        EXPECT_EQ(0u, download.www->GetSize()) << c.status;
        EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("X-Status: s\n"));
    }
}

TEST_F(WWWDownloadTest, CredentialsAnswerOneChallengeOnly)
{
    for (const bool serverAccepts : {true, false})
    {
        // The server challenges every request that does not carry the expected header. In the
        // second round it turns down even that one, which shows whether the client would keep
        // trying.
        HttpTestServer server([&](const Request& request, const Sender& send) {
            if (serverAccepts && request.Header("Authorization") == "Basic dTpw")
                return send(HttpTestServer::Response(200, "OK", "secret"));
            return send(HttpTestServer::Response(401, "Unauthorized", "no",
                                                 "WWW-Authenticate: Basic realm=\"r\"\r\n"));
        });
        const std::string url = "http://u:p@127.0.0.1:" + std::to_string(server.GetPort()) + "/x";
        Download download(url);
        ASSERT_TRUE(download.Finish());
        // The reported URL has lost its credentials, so showing it to a script or in a log does
        // not reveal them.
        EXPECT_STREQ(server.Url("/x").c_str(), download.www->GetUrl());
        const std::vector<Request> requests = server.GetRequests();
        // The first request goes out without credentials, and the challenge is answered once with
        // them. A second 401 is then final and becomes the download's error.
        ASSERT_EQ(2u, requests.size());
        EXPECT_EQ("/x", requests[0].target);
        EXPECT_FALSE(requests[0].HasHeader("Authorization"));
        EXPECT_EQ("Basic dTpw", requests[1].Header("Authorization"));
        if (serverAccepts)
        {
            EXPECT_EQ(nullptr, download.www->GetError());
            EXPECT_EQ("secret", download.Body());
        }
        else
        {
            EXPECT_EQ("401 unauthorized", download.Error());
            EXPECT_EQ(0u, download.www->GetSize());
        }
    }
}

TEST_F(WWWDownloadTest, AnAtOutsideTheAuthorityGoesOutUnchanged)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"r\"\r\n"));
    });
    Download download(server.Url("/a@b?mail=u:p@c"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("401 unauthorized", download.Error());
    const std::vector<Request> requests = server.GetRequests();
    // Without credentials in the URL there is nothing to answer the challenge with, so no second
    // request follows. The '@' in the path and the query must not be taken for any.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/a@b?mail=u:p@c", requests[0].target);
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
}

TEST_F(WWWDownloadTest, HeadersGoOnlyWithAPostAndAnEmptyBodyIsAGet)
{
    HttpTestServer server([](const Request& request, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", request.method + ":" + request.body));
    });
    // The second value contains a line break that would start a header of its own. The whole
    // header is left out, rather than sent up to the break.
    const WWWHeaders headers = {{"A", "2"}, {"X-Bad", "v\r\nInjected: 1"}};
    const std::string body = "payload";
    const std::string empty;
    {
        // All three run at the same time and may reach the server in any order, so the requests
        // are told apart further down by their target.
        Download post(server.Url("/p"), &body, headers);
        Download get(server.Url("/g"), nullptr, headers);
        Download emptyPost(server.Url("/e"), &empty, headers);
        ASSERT_TRUE(post.Finish());
        ASSERT_TRUE(get.Finish());
        ASSERT_TRUE(emptyPost.Finish());
        EXPECT_EQ("POST:payload", post.Body());
        EXPECT_EQ("GET:", get.Body());
        EXPECT_EQ("GET:", emptyPost.Body());
        EXPECT_EQ(1.0f, post.www->GetUploadProgress());
    }
    for (const Request& request : server.GetRequests())
    {
        EXPECT_FALSE(request.HasHeader("Injected")) << request.target;
        EXPECT_FALSE(request.HasHeader("X-Bad")) << request.target;
        if (request.target == "/p")
        {
            EXPECT_EQ("2", request.Header("A"));
            // The length is worked out from the body: "payload" has 7 bytes.
            EXPECT_EQ("7", request.Header("Content-Length"));
        }
        else
        {
            EXPECT_FALSE(request.HasHeader("A")) << request.target;
        }
    }
}

// A body that stalls after its first part until the test lets it go on.
class StallingServer
{
public:
    StallingServer()
        : server([this](const Request&, const Sender& send) {
              // The announced 200000 bytes are the 1000 sent at once plus the 199000 sent after
              // the wait.
              send("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n");
              send(std::string(1000, 'x'));
              // The wait ends by itself after 500 x 10 ms, about five seconds. Tests that expect
              // something during the stall use limits of up to three seconds, so the server going
              // on cannot be what satisfies them.
              for (int i = 0; i < 500 && !release; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              send(std::string(199000, 'y'));
              return false;
          })
    {
    }
    // Runs before the members are destroyed, so the handler leaves its wait while the server goes
    // down.
    ~StallingServer() { release = true; }

    // Declared before the server because the handler reads it: members are destroyed in reverse
    // order, so the flag outlives the server.
    std::atomic<bool> release{false};
    HttpTestServer server;
};

TEST_F(WWWDownloadTest, CancelMidBodyEndsDoneWithAnError)
{
    StallingServer stalling;
    Download download(stalling.server.Url("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    EXPECT_FALSE(download.www->IsDone());
    // The cancel only asks for the end. The download becomes done later, through an event in the
    // run loop.
    download.www->Cancel();
    // Ends even though no further chunk comes while the server stalls.
    ASSERT_TRUE(PumpUntil([&] { return download.www->IsDone(); }, 3.0));
    EXPECT_EQ("WWW: download cancelled", download.Error());
    EXPECT_LT(download.www->GetSize(), 200000u);
    stalling.release = true;
    // A cancel after the end changes nothing.
    download.www->Cancel();
    EXPECT_EQ("WWW: download cancelled", download.Error());
}

// Bytes that came in quick succession and then nothing: they still reach the main thread while the
// server stalls, not only at the end.
TEST_F(WWWDownloadTest, BytesBeforeAStallArriveWithoutTheEnd)
{
    std::atomic<bool> release{false};
    HttpTestServer server([&](const Request&, const Sender& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n");
        send(std::string(1000, 'a'));
        // The pause lets the first 1000 bytes travel alone, so that the three pieces after it form
        // a quick burst of their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int i = 0; i < 3; ++i)
        {
            send(std::string(1000, 'b'));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        send(std::string(1000, 'c'));
        return false;
    });
    Download download(server.Url("/burst"));
    // The test waits for exactly 1000 + 3 x 1000 bytes. A transfer that kept the end of the burst
    // back until more data came would stay below 4000 for as long as the server stalls.
    EXPECT_TRUE(PumpUntil([&] { return download.www->GetSize() == 4000; }, 3.0)) << download.www->GetSize();
    EXPECT_FALSE(download.www->IsDone());
    release = true;
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(std::string(1000, 'a') + std::string(3000, 'b') + std::string(1000, 'c'), download.Body());
}

TEST_F(WWWDownloadTest, ADestroyedDownloadStopsAtItsNextChunk)
{
    StallingServer stalling;
    {
        Download download(stalling.server.Url("/slow"));
        ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    }
    // Releasing the download does not end its transfer at once. The transfer goes on without an
    // owner and is counted until it notices.
    EXPECT_EQ(1u, GetRunningWWWTransferCount());
    stalling.release = true;
    EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0; }));
}

// The download layer's transfer threads alive in this process, found by their name.
size_t CountTransferThreads()
{
    size_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // Without the task directory the count is 0, which the checks for exactly one thread would
    // report as a failure.
    if (tasks == nullptr)
        return 0;
    while (dirent* entry = readdir(tasks))
    {
        // Skips the entries for the directory itself and its parent; the others are thread ids.
        if (entry->d_name[0] == '.')
            continue;
        std::string name;
        // A thread may end between the listing and this read. The name then stays empty and the
        // thread is not counted. Linux keeps at most 15 characters of a thread name, so this one
        // is stored whole.
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
        if (name == "halvo-www")
            ++count;
    }
    closedir(tasks);
    return count;
}

// At shutdown a held download and a released one both stall mid-body: both are told to stop and the one
// transfer thread has ended when the stop returns, though the servers send nothing more.
TEST_F(WWWDownloadTest, TheShutdownStopsAndJoinsHeldAndReleasedTransfers)
{
    StallingServer heldServer;
    StallingServer releasedServer;
    Download held(heldServer.server.Url("/held"));
    {
        Download released(releasedServer.server.Url("/released"));
        // Both have to be in the middle of their bodies before the shutdown, or it would only meet
        // transfers that have not begun to receive.
        ASSERT_TRUE(PumpUntil([&] { return held.www->GetSize() > 0 && released.www->GetSize() > 0; }));
    }
    // The released download still has a running transfer, so the shutdown has two to stop, both on
    // one thread.
    EXPECT_EQ(2u, GetRunningWWWTransferCount());
    EXPECT_EQ(1u, CountTransferThreads());
    LogCapture log;
    // True means that the thread ended within the default wait and was joined. The servers are
    // still stalling at this point, so it was the stop that ended the transfers.
    EXPECT_TRUE(StopWWWTransfers());
    EXPECT_EQ(0u, GetRunningWWWTransferCount());
    // The kernel may list a joined thread for a moment after its end.
    EXPECT_TRUE(PumpUntil([] { return CountTransferThreads() == 0; }, 0.5));
    EXPECT_FALSE(log.HasMessage("did not stop"));
    // The held download learns of the end at the next turn.
    ASSERT_TRUE(PumpUntil([&] { return held.www->IsDone(); }, 1.0));
    EXPECT_EQ("WWW: download cancelled", held.Error());
    EXPECT_LT(held.www->GetSize(), 200000u);
    // Nothing is left to stop.
    EXPECT_TRUE(StopWWWTransfers(0.0));
}

// A transfer thread that does not end within the bound does not hold the shutdown: it is detached with a
// warning and still ends on its own once its transfers have stopped.
TEST_F(WWWDownloadTest, AShutdownWhoseWaitRunsOutLeavesTheThreadWithAWarning)
{
    StallingServer stalling;
    {
        Download download(stalling.server.Url("/slow"));
        ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    }
    LogCapture log;
    // A wait of zero seconds is over before the thread can end, which makes the outcome certain
    // without any delay.
    EXPECT_FALSE(StopWWWTransfers(0.0));
    EXPECT_EQ(1u, log.CountMessages("WWW: 1 download(s) did not stop within 0 s at shutdown; left to end on "
                                    "their own"));
    EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0 && CountTransferThreads() == 0; }, 3.0));
    // A detached thread is not waited for again.
    EXPECT_TRUE(StopWWWTransfers(0.0));
}

// An endless body, announced or not, ends at the limit with its error; what came before it stays.
TEST_F(WWWDownloadTest, AnEndlessBodyEndsPastTheLimit)
{
    // 1 << 20 is 1048576, the number that the error text names.
    SetWWWMaxBodySize(1 << 20);
    // The announced 5000000 bytes exceed the limit as well, so the error must be the same whether
    // the size is known beforehand or only found out while reading.
    for (const bool announced : {false, true})
    {
        HttpTestServer server([&](const Request&, const Sender& send) {
            if (!send(std::string("HTTP/1.1 200 OK\r\n") + (announced ? "Content-Length: 5000000\r\n" : "") +
                      "Connection: close\r\n\r\n"))
                return false;
            const std::string piece(64 * 1024, 'e');
            // The handler sends until a send fails, so it returns only because the download closes
            // the connection at the limit.
            while (send(piece))
            {
            }
            return false;
        });
        LogCapture log;
        Download download(server.Url("/endless"));
        ASSERT_TRUE(download.Finish()) << announced;
        EXPECT_EQ("WWW: response larger than 1048576 bytes", download.Error());
        EXPECT_LE(download.www->GetSize(), 1u << 20);
        // The part that was kept has to be intact: as many bytes as GetSize says, and all of them
        // the server's.
        EXPECT_EQ(download.Body(), std::string(download.www->GetSize(), 'e'));
        // The limit itself must end the download, and not an allocation that failed on the way
        // there.
        EXPECT_FALSE(log.HasMessage("out of memory"));
    }
}

TEST_F(WWWDownloadTest, AnnouncedLengthAllocatesNothingByItself)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        // The announced length is larger than a signed 32-bit number can hold, so it also checks
        // that lengths are not squeezed into one.
        send("HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\nConnection: close\r\n\r\n");
        send(std::string(100000, 'q'));
        return false;
    });
    Download download(server.Url("/liar"));
    ASSERT_TRUE(download.Finish());
    // The connection closes far short of the announced length. That is an error, but the 100000
    // bytes received stay available.
    EXPECT_NE(nullptr, download.www->GetError());
    EXPECT_EQ(100000u, download.www->GetSize());
    // The progress is measured against the announced length: 100000 / 4000000000 is 0.000025.
    EXPECT_LT(download.www->GetProgress(), 0.001f);
    EXPECT_LE(static_cast<iPhoneWWW*>(download.www)->GetReallocationCount(), 20u);
}

TEST_F(WWWDownloadTest, ARefusedConnectionFails)
{
    int port;
    {
        // The server lives just long enough to be given a port. Once it is gone nothing listens
        // there, and a connection is refused.
        HttpTestServer closed([](const Request&, const Sender&) { return false; });
        port = closed.GetPort();
    }
    Download download("http://127.0.0.1:" + std::to_string(port) + "/gone");
    ASSERT_TRUE(download.Finish());
    EXPECT_NE(nullptr, download.www->GetError());
    EXPECT_NE("", download.Error());
}

// Broken or hostile responses: each ends the download, none crashes or hangs.
TEST_F(WWWDownloadTest, BrokenResponsesEndTheDownload)
{
    // The list covers bad status lines, negative and overflowing lengths, bad and overflowing
    // chunk sizes, a header line without a colon, a body cut short and an answer with no bytes at
    // all.
    const char* const responses[] = {
        "garbage\r\n\r\n",
        "HTTP/1.1\r\n\r\n",
        "HTTP/1.1 abc What\r\nContent-Length: 1\r\n\r\nx",
        "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\nabc",
        "HTTP/1.1 200 OK\r\nno colon here\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=x\r\nContent-Length: 0\r\n\r\n",
        "",
    };
    for (const char* response : responses)
    {
        HttpTestServer server([&](const Request&, const Sender& send) {
            send(response);
            return false;
        });
        // Credentials make every 401 a challenge: it is answered once, then the download fails.
        Download download("http://u:p@127.0.0.1:" + std::to_string(server.GetPort()) + "/r");
        // Only the end itself is demanded and not an error, because some of these responses may be
        // read leniently and succeed.
        ASSERT_TRUE(download.Finish()) << response;
        EXPECT_LE(server.GetRequests().size(), 2u) << response;
    }
}
// A server that answers each request with `head` (nothing when empty) and then says no more until the
// test ends.
class SilentServer
{
public:
    // The head is copied into the handler, because the parameter is gone by the time a request
    // arrives.
    explicit SilentServer(const std::string& head = std::string())
        : server([this, head](const Request&, const Sender& send) {
              if (!head.empty())
                  send(head);
              while (!release)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              return false;
          })
    {
    }
    ~SilentServer() { release = true; }

    // The handler polls this flag through the object, so it is declared before the server and
    // destroyed after it.
    std::atomic<bool> release{false};
    HttpTestServer server;
};

// A listening socket whose accept queue is full: a connection to it is never made.
class FullListener
{
public:
    FullListener()
    {
        // The address is left without a port, so bind picks a free one and getsockname tells
        // which. If any of the three calls fails, the port stays 0 and the test stops on that.
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 0) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // With a backlog of 0 Linux still queues one connection. The fillers take that place and
        // are never accepted, so the queue stays full until the destructor closes them.
        for (int& filler : m_Fillers)
        {
            // A non-blocking connect returns at once. A blocking one would hang here as soon as
            // the queue is full.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
    }
    ~FullListener()
    {
        // After an early return the fillers are still -1, and close then just returns an error.
        for (int filler : m_Fillers)
            close(filler);
        close(m_Listener);
    }

    int port = 0;

private:
    int m_Listener = -1;
    int m_Fillers[2] = {-1, -1};
};

// Silent peers, before the connection stands and after: each download ends at its time-out with the
// error that names it, all of them side by side, well before the peers let go.
TEST_F(WWWDownloadTest, ASilentPeerEndsTheDownloadAtItsTimeOut)
{
    // Both limits are 0.1 s, so only the wording of the error tells which of the two ended a
    // download.
    SetWWWTimeouts(0.1, 0.1);
    SilentServer afterRequest;
    SilentServer afterHead("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    SilentServer midBody("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part");
    // Speaks no TLS: the handshake never ends.
    SilentServer noTls;
    FullListener full;
    ASSERT_NE(0, full.port);
    struct Case
    {
        std::string url;
        const char* error;
        const char* body;
    };
    // The TLS case reaches the server, but the handshake counts as part of connecting, so it fails
    // with the connection error and not with the one for missing data. The case that got "first
    // part" keeps those bytes next to its error.
    const Case cases[] = {
        {afterRequest.server.Url("/a"), "WWW: no data for 0.1 s; download timed out", ""},
        {afterHead.server.Url("/h"), "WWW: no data for 0.1 s; download timed out", ""},
        {midBody.server.Url("/m"), "WWW: no data for 0.1 s; download timed out", "first part"},
        {"https://127.0.0.1:" + std::to_string(noTls.server.GetPort()) + "/t",
         "WWW: connection timed out after 0.1 s", ""},
        {"http://127.0.0.1:" + std::to_string(full.port) + "/f", "WWW: connection timed out after 0.1 s", ""},
    };
    // Held by pointer, because a copied Download would release the same reference twice. All are
    // started before the first is waited for, so their time-outs run side by side.
    std::vector<std::unique_ptr<Download>> downloads;
    for (const Case& c : cases)
        downloads.emplace_back(new Download(c.url));
    for (size_t i = 0; i < downloads.size(); ++i)
    {
        ASSERT_TRUE(PumpUntil([&] { return downloads[i]->www->IsDone(); }, 5.0)) << cases[i].url;
        EXPECT_EQ(cases[i].error, downloads[i]->Error()) << cases[i].url;
        EXPECT_EQ(cases[i].body, downloads[i]->Body()) << cases[i].url;
    }
    // The peers are still silent, so none of the ends above came from a server closing its
    // connection.
    EXPECT_FALSE(afterRequest.release);
}

// The player's environment sets the limits; a value that is no number above 0 is named and ignored.
TEST_F(WWWDownloadTest, TheEnvironmentSetsTheLimits)
{
    setenv("HALVO_WWW_CONNECT_TIMEOUT", "2.5", 1);
    setenv("HALVO_WWW_IDLE_TIMEOUT", "0.25", 1);
    setenv("HALVO_WWW_MAX_BODY_SIZE", "4096", 1);
    // The environment is read at each installation, so this call takes up the values set after the
    // one in SetUp.
    InstallPlatformWWW();
    EXPECT_EQ(2.5, GetWWWConnectTimeout());
    EXPECT_EQ(0.25, GetWWWIdleTimeout());
    EXPECT_EQ(4096u, GetWWWMaxBodySize());
    // "-1" is a number but not above 0, and "abc" is no number at all. Both lead to the same
    // message, which quotes the value.
    setenv("HALVO_WWW_CONNECT_TIMEOUT", "-1", 1);
    setenv("HALVO_WWW_IDLE_TIMEOUT", "abc", 1);
    setenv("HALVO_WWW_MAX_BODY_SIZE", "", 1);
    // Opened after the first installation, so it holds only the messages of the second.
    LogCapture log;
    InstallPlatformWWW();
    // Removed before any check, so that the SetUp of later tests does not read them again.
    unsetenv("HALVO_WWW_CONNECT_TIMEOUT");
    unsetenv("HALVO_WWW_IDLE_TIMEOUT");
    unsetenv("HALVO_WWW_MAX_BODY_SIZE");
    EXPECT_EQ(1u, log.CountMessages("WWW: HALVO_WWW_CONNECT_TIMEOUT=\"-1\" ignored: not a number above 0"));
    EXPECT_EQ(1u, log.CountMessages("WWW: HALVO_WWW_IDLE_TIMEOUT=\"abc\" ignored: not a number above 0"));
    EXPECT_EQ(1u, log.CountMessages("WWW: HALVO_WWW_MAX_BODY_SIZE=\"\" ignored: not a number above 0"));
    // An ignored value leaves the present limit alone: the 2.5 of the first installation stays,
    // and the default does not come back.
    EXPECT_EQ(2.5, GetWWWConnectTimeout());
    EXPECT_EQ(0.25, GetWWWIdleTimeout());
    EXPECT_EQ(4096u, GetWWWMaxBodySize());
}

// Gaps shorter than the idle time-out, however long the whole takes, are no time-out.
TEST_F(WWWDownloadTest, ASlowPeerWithinTheIdleTimeOutFinishes)
{
    SetWWWTimeouts(0.3, 0.3);
    HttpTestServer server([](const Request&, const Sender& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n");
        // Ten bytes with 40 ms before each take at least 400 ms in all, longer than the 300 ms
        // limit, while no single gap comes near it. A limit on the whole download would fail here.
        for (char c = 'a'; c < 'k'; ++c)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (!send(std::string(1, c)))
                return false;
        }
        return false;
    });
    Download download(server.Url("/slow"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(nullptr, download.www->GetError()) << download.Error();
    EXPECT_EQ("abcdefghij", download.Body());
}

TEST(WWWRedirect, SameSchemeOrHttpsOnlyAndNeverCredentialsFromTheServer)
{
    struct Case
    {
        const char* from;
        const char* location;
        bool allowed;
        // The URL when allowed (null: not compared), else the error.
        const char* result;
        // Decides whether credentials may go along. It takes the same scheme, host and port: port
        // 8080 instead of 80, or https instead of http, already makes another host.
        bool sameHost;
    };
    // A location is resolved against the URL it came from and loses its fragment: "z?q=1#part"
    // seen from "/x/y" becomes "/x/z?q=1". "A.TEST:80" equals "a.test", since case does not count
    // and 80 is the default port. Credentials in a location are removed, and a space is encoded.
    const Case cases[] = {
        {"http://a.test/x/y", "/z", true, "http://a.test/z", true},
        {"http://a.test/x/y", "z?q=1#part", true, "http://a.test/x/z?q=1", true},
        {"http://a.test:8080/", "//b.test/p", true, "http://b.test/p", false},
        {"http://a.test/", "http://a.test:8080/", true, "http://a.test:8080/", false},
        {"http://a.test/", "https://a.test/s", true, "https://a.test/s", false},
        {"https://a.test/", "https://b.test/s", true, "https://b.test/s", false},
        {"http://a.test/", "http://A.TEST:80/p", true, nullptr, true},
        {"http://a.test/", "http://u:p@b.test/", true, "http://b.test/", false},
        {"http://a.test/", "/a b", true, "http://a.test/a%20b", true},
        {"https://a.test/", "http://a.test/", false, "WWW: redirect from https to http refused", false},
        {"http://a.test/", "ftp://a.test/f", false, "WWW: redirect from http to ftp refused", false},
        {"http://a.test/", "file:///etc/passwd", false, "WWW: redirect from http to file refused", false},
        {"http://a.test/", "", false, "WWW: redirect to a bad URL", false},
        {"http://a.test/", "http://[::1", false, "WWW: redirect to a bad URL", false},
    };
    for (const Case& c : cases)
    {
        const WWWRedirect redirect = ResolveWWWRedirect(c.from, c.location);
        EXPECT_EQ(c.allowed, redirect.allowed) << c.location;
        if (c.allowed && c.result != nullptr)
        {
            EXPECT_EQ(c.result, redirect.url) << c.location;
        }
        if (!c.allowed)
        {
            EXPECT_EQ(c.result, redirect.error) << c.location;
        }
        EXPECT_EQ(c.sameHost, redirect.sameHost) << c.location;
    }
}

// The loopback server is two hosts: 127.0.0.1 and localhost.
std::string OtherHost(const HttpTestServer& server, const std::string& path)
{
    // A second name for the same server is enough to make a redirect count as leaving the host,
    // and all requests still end up in one list.
    return "http://localhost:" + std::to_string(server.GetPort()) + path;
}

TEST_F(WWWDownloadTest, RedirectsAreFollowedToTheResponseAtTheirEnd)
{
    // The handler needs the server's port, but it is written before the server exists. The pointer
    // is captured by reference and set before the first download starts.
    const HttpTestServer* self = nullptr;
    HttpTestServer server([&](const Request& request, const Sender& send) {
        const std::string& target = request.target;
        if (target == "/r/1")
            return send(HttpTestServer::Response(301, "Moved", "", "Location: /r/2\r\n"));
        if (target == "/r/2")
            return send(HttpTestServer::Response(302, "Found", "", "Location: " + OtherHost(*self, "/r/3") + "\r\n"));
        // The location is relative: seen from "/r/3" it leads to "/r/4?q=1", and the fragment
        // never reaches the server. The text "not this" must not show up in the final body.
        if (target == "/r/3")
            return send(HttpTestServer::Response(303, "See Other", "not this", "Location: 4?q=1#part\r\n"));
        if (target == "/r/4?q=1")
            return send(HttpTestServer::Response(307, "Temporary", "", "Location: /r/5\r\n"));
        if (target == "/r/5")
            return send(HttpTestServer::Response(308, "Permanent", "", "Location: /end\r\n"));
        if (target == "/end")
            return send(HttpTestServer::Response(200, "OK", "at " + request.Header("Host"), "X-Final: yes\r\n"));
        return send(HttpTestServer::Response(404, "Not Found", ""));
    });
    self = &server;
    Download download(server.Url("/r/1"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(nullptr, download.www->GetError()) << download.Error();
    // The relative redirects after "/r/3" stay on localhost, which the last request's Host header
    // proves.
    EXPECT_EQ("at localhost:" + std::to_string(server.GetPort()), download.Body());
    // The download keeps reporting the URL it was created with, not the one it ended at.
    EXPECT_STREQ(server.Url("/r/1").c_str(), download.www->GetUrl());
    EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("X-Final: yes\n"));
    // The headers are those of the last response alone, so no Location from the way there is left
    // in them.
    EXPECT_EQ(std::string::npos, download.www->GetResponseHeaders().find("Location"));
    std::vector<std::string> targets;
    for (const Request& request : server.GetRequests())
        targets.push_back(request.target);
    EXPECT_EQ((std::vector<std::string>{"/r/1", "/r/2", "/r/3", "/r/4?q=1", "/r/5", "/end"}), targets);
}

TEST_F(WWWDownloadTest, RedirectsAreBoundedAndCheckedBeforeTheyGo)
{
    HttpTestServer server([&](const Request& request, const Sender& send) {
        const std::string& target = request.target;
        // Each step sends the client to the next number, so the chain never ends by itself:
        // "/loop/0" leads to "/loop/1" and so on.
        if (target.compare(0, 6, "/loop/") == 0)
            return send(HttpTestServer::Response(
                302, "Found", "", "Location: /loop/" + std::to_string(std::atoi(target.c_str() + 6) + 1) + "\r\n"));
        if (target == "/ten")
            return send(HttpTestServer::Response(302, "Found", "", "Location: /loop/2\r\n"));
        if (target == "/loop-end")
            return send(HttpTestServer::Response(200, "OK", "ten"));
        if (target == "/file")
            return send(HttpTestServer::Response(302, "Found", "", "Location: file:///etc/passwd\r\n"));
        if (target == "/ftp")
            return send(HttpTestServer::Response(301, "Moved", "", "Location: ftp://127.0.0.1/x\r\n"));
        if (target == "/bad")
            return send(HttpTestServer::Response(307, "Temporary", "", "Location: http://[::1\r\n"));
        // A redirect code without a Location leads nowhere and is reported like any other status
        // that is not 200.
        if (target == "/nowhere")
            return send(HttpTestServer::Response(302, "Found", ""));
        return send(HttpTestServer::Response(304, "Not Modified", ""));
    });
    struct Case
    {
        const char* path;
        const char* error;
        size_t requests;
    };
    // Ten redirects are followed, from "/loop/0" to "/loop/10", which makes 11 requests, and the
    // next one is refused. The refused targets cost one request each, as they are checked before
    // anything is sent. A 304 is no redirect.
    const Case cases[] = {
        {"/loop/0", "WWW: too many redirects (more than 10)", 11},
        {"/file", "WWW: redirect from http to file refused", 1},
        {"/ftp", "WWW: redirect from http to ftp refused", 1},
        {"/bad", "WWW: redirect to a bad URL", 1},
        {"/nowhere", "302 found", 1},
        {"/cached", "304 not modified", 1},
    };
    // One server serves all cases and its list keeps growing, so each case is measured by the
    // difference.
    size_t seen = 0;
    for (const Case& c : cases)
    {
        Download download(server.Url(c.path));
        ASSERT_TRUE(download.Finish()) << c.path;
        EXPECT_EQ(c.error, download.Error()) << c.path;
        EXPECT_EQ(0u, download.www->GetSize()) << c.path;
        const size_t requests = server.GetRequests().size();
        EXPECT_EQ(c.requests, requests - seen) << c.path;
        seen = requests;
    }
}

// The URL's credentials answer a challenge of its own host and go on with a redirect there, never to
// another host; nor do credentials a server puts in a Location go anywhere, nor a script's Authorization.
TEST_F(WWWDownloadTest, CredentialsNeverFollowARedirectToAnotherHost)
{
    const HttpTestServer* self = nullptr;
    HttpTestServer server([&](const Request& request, const Sender& send) {
        const std::string& target = request.target;
        const std::string auth = request.Header("Authorization");
        // These two ask for credentials first, so that the redirect comes only after the client
        // has sent them.
        if ((target == "/same" || target == "/away") && auth.empty())
            return send(HttpTestServer::Response(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"r\"\r\n"));
        if (target == "/same")
            return send(HttpTestServer::Response(302, "Found", "", "Location: /inside\r\n"));
        if (target == "/away")
            return send(HttpTestServer::Response(302, "Found", "", "Location: " + OtherHost(*self, "/outside") + "\r\n"));
        if (target == "/planted")
            return send(HttpTestServer::Response(
                302, "Found", "", "Location: http://x:y@localhost:" + std::to_string(self->GetPort()) + "/outside\r\n"));
        if (target == "/post307")
            return send(HttpTestServer::Response(307, "Temporary", "", "Location: " + OtherHost(*self, "/echo") + "\r\n"));
        // A 303 turns the post into a GET. The body and the script's headers are dropped with it,
        // even though the host stays the same.
        if (target == "/post303")
            return send(HttpTestServer::Response(303, "See Other", "", "Location: /echo\r\n"));
        if (target == "/echo")
            return send(HttpTestServer::Response(200, "OK", request.method + ":" + request.body + ":" + auth + ":" +
                                                                 request.Header("X-Custom")));
        return send(HttpTestServer::Response(200, "OK", target + ":" + (auth.empty() ? "none" : auth)));
    });
    self = &server;
    const std::string port = std::to_string(server.GetPort());
    const std::string payload = "payload";
    // These headers go out only with a post, so the first three cases show nothing of them. There
    // the only Authorization could be the one made from the URL.
    const WWWHeaders headers = {{"Authorization", "Bearer t"}, {"X-Custom", "c"}};
    struct Case
    {
        std::string url;
        bool post;
        const char* body;
    };
    // The 307 case repeats the post on the other host: method, body and X-Custom stay and
    // Authorization is gone, hence the empty field in "POST:payload::c". The first case stays on
    // its host and keeps its credentials.
    const Case cases[] = {
        {"http://u:p@127.0.0.1:" + port + "/same", false, "/inside:Basic dTpw"},
        {"http://u:p@127.0.0.1:" + port + "/away", false, "/outside:none"},
        {"http://127.0.0.1:" + port + "/planted", false, "/outside:none"},
        {"http://127.0.0.1:" + port + "/post307", true, "POST:payload::c"},
        {"http://127.0.0.1:" + port + "/post303", true, "GET:::"},
    };
    for (const Case& c : cases)
    {
        Download download(c.url, c.post ? &payload : nullptr, headers);
        ASSERT_TRUE(download.Finish()) << c.url;
        EXPECT_EQ(nullptr, download.www->GetError()) << c.url << ": " << download.Error();
        EXPECT_EQ(c.body, download.Body()) << c.url;
    }
    for (const Request& request : server.GetRequests())
    {
        // Looks at every request and not just at the echoed ones, so a header sent on an
        // intermediate step would be found too. The first nine characters leave out the port.
        if (request.Header("Host").compare(0, 9, "localhost") == 0)
        {
            EXPECT_FALSE(request.HasHeader("Authorization")) << request.target;
        }
    }
}

// A server that holds every request until the test lets go, counting how many it holds at once.
class HoldingServer
{
public:
    HoldingServer()
        : server([this](const Request& request, const Sender& send) {
              {
                  // Handlers for different connections run at the same time, so the counts need
                  // the mutex. The block ends before the wait, as holding the lock there would let
                  // only one handler in.
                  std::lock_guard<std::mutex> lock(mutex);
                  most = std::max(most, ++held);
              }
              while (!release)
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              {
                  std::lock_guard<std::mutex> lock(mutex);
                  --held;
              }
              return send(HttpTestServer::Response(200, "OK", request.target));
          })
    {
    }
    ~HoldingServer() { release = true; }

    // Everything the handler uses is declared before the server and is therefore destroyed after
    // it.
    std::mutex mutex;
    size_t held = 0;
    size_t most = 0;
    std::atomic<bool> release{false};
    HttpTestServer server;
};

// 300 downloads at once: one transfer thread runs them, never more than the bound at a time, the rest
// wait their turn, and every one finishes with its own body.
TEST_F(WWWDownloadTest, ManyDownloadsShareOneBoundedTransferThread)
{
    HoldingServer holding;
    const size_t count = 300;
    std::vector<std::unique_ptr<Download>> downloads;
    for (size_t i = 0; i < count; ++i)
        downloads.emplace_back(new Download(holding.server.Url("/d/" + std::to_string(i))));
    // A request is on the server's list before its handler counts it as held: wait for the handlers.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> lock(holding.mutex);
        return holding.held >= kWWWMaxActiveTransfers;
    }));
    EXPECT_EQ(1u, CountTransferThreads());
    // The count includes the downloads still waiting for their turn, not just those that have been
    // sent.
    EXPECT_EQ(count, GetRunningWWWTransferCount());
    holding.release = true;
    for (size_t i = 0; i < count; ++i)
    {
        // Every download gets its own ten seconds, so one that never had its turn is reported by
        // its number.
        ASSERT_TRUE(downloads[i]->Finish()) << i;
        EXPECT_EQ(nullptr, downloads[i]->www->GetError()) << downloads[i]->Error();
        EXPECT_EQ("/d/" + std::to_string(i), downloads[i]->Body());
    }
    EXPECT_EQ(count, holding.server.GetRequests().size());
    std::lock_guard<std::mutex> lock(holding.mutex);
    // Equality checks both sides: the bound was never passed, and it was really reached.
    EXPECT_EQ(kWWWMaxActiveTransfers, holding.most);
}

// A download cancelled or released while it waits for its turn never goes out.
TEST_F(WWWDownloadTest, DownloadsWaitingForTheirTurnEndUnsent)
{
    HoldingServer holding;
    std::vector<std::unique_ptr<Download>> running;
    // Takes up every active place, so that anything created afterwards has to wait.
    for (size_t i = 0; i < kWWWMaxActiveTransfers; ++i)
        running.emplace_back(new Download(holding.server.Url("/run")));
    ASSERT_TRUE(PumpUntil([&] { return holding.server.GetRequests().size() == kWWWMaxActiveTransfers; }));
    Download cancelled(holding.server.Url("/cancelled"));
    // Held by pointer so that it can be released in the middle of the test, while the running ones
    // are still held.
    std::unique_ptr<Download> released(new Download(holding.server.Url("/released")));
    cancelled.www->Cancel();
    // No place has become free yet, so a waiting download must be able to end without ever getting
    // its turn.
    ASSERT_TRUE(PumpUntil([&] { return cancelled.www->IsDone(); }, 3.0));
    EXPECT_EQ("WWW: download cancelled", cancelled.Error());
    // This has to happen before the server lets go. A freed place would otherwise be given to this
    // download and its request would go out.
    released.reset();
    holding.release = true;
    for (const std::unique_ptr<Download>& download : running)
        ASSERT_TRUE(download->Finish());
    ASSERT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0; }));
    for (const Request& request : holding.server.GetRequests())
        EXPECT_EQ("/run", request.target);
}

// A test CA, a second CA nobody trusts, and server certificates for 127.0.0.1 and for another host name.
class WWWTlsTest : public WWWDownloadTest
{
protected:
    // Runs once for the whole suite, and the tests then share the keys and certificates through
    // s_Dir.
    static void SetUpTestSuite()
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/halvo-www-tls-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        s_Dir = pattern;
        const std::string d = s_Dir + "/";
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when openssl reads it.
        std::ofstream(d + "ip.ext") << "subjectAltName=IP:127.0.0.1\n";
        std::ofstream(d + "other.ext") << "subjectAltName=DNS:other.example\n";
        // The -nodes option leaves the keys unencrypted. Otherwise openssl would ask for a
        // passphrase and the test would hang.
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // This hides what openssl has to say, so the checks print the failing command to be run by
        // hand.
        const std::string quiet = " 2>/dev/null";
        const std::string steps[] = {
            "openssl req -x509" + key + " -keyout " + d + "ca.key -out " + d + "ca.pem -days 2 -subj /CN=TestCA" +
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign" + quiet,
            "openssl req -x509" + key + " -keyout " + d + "rogue.key -out " + d + "rogue.pem -days 2" +
                " -subj /CN=RogueCA -addext basicConstraints=critical,CA:TRUE" +
                " -addext keyUsage=keyCertSign,cRLSign" + quiet,
        };
        for (const std::string& step : steps)
            ASSERT_EQ(0, std::system(step.c_str())) << step;
        // Each row names the leaf, the authority that signs it and its extension file. Each bad
        // leaf is wrong in one way only: "other" has the right signer but another host, and
        // "untrusted" has the right address but the wrong signer.
        const char* const leaves[][3] = {{"ip", "ca", "ip"}, {"other", "ca", "other"}, {"untrusted", "rogue", "ip"}};
        for (const auto& leaf : leaves)
        {
            const std::string name = d + leaf[0];
            const std::string csr = "openssl req" + key + " -keyout " + name + ".key -out " + name +
                                    ".csr -subj /CN=leaf" + quiet;
            const std::string sign = "openssl x509 -req -in " + name + ".csr -CA " + d + leaf[1] + ".pem -CAkey " +
                                     d + leaf[1] + ".key -CAcreateserial -days 2 -out " + name + ".pem -extfile " +
                                     d + leaf[2] + ".ext" + quiet;
            // The request has to be made first, as the signing step reads the .csr file that this
            // one writes.
            ASSERT_EQ(0, std::system(csr.c_str())) << csr;
            ASSERT_EQ(0, std::system(sign.c_str())) << sign;
        }
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + s_Dir).c_str()); }
    void TearDown() override
    {
        // The base class first waits for all transfers to end, so none is still running when the
        // authority changes.
        WWWDownloadTest::TearDown();
        SetWWWTestCertificateAuthority(std::string());
    }

    // The outcome of one download from a TLS server with that leaf certificate.
    std::string Fetch(const std::string& leaf)
    {
        HttpTestServer server([](const Request&, const Sender& send) {
            return send(HttpTestServer::Response(200, "OK", "tls body"));
        }, s_Dir + "/" + leaf + ".pem", s_Dir + "/" + leaf + ".key");
        // The fatal ASSERT forms return without a value, so a function that returns a string has
        // to use EXPECT.
        EXPECT_TRUE(server.IsListening());
        Download download(server.Url("/t"));
        EXPECT_TRUE(download.Finish());
        // The prefix tells a failure from a body, and callers check for it at position 0 without
        // depending on the exact TLS error text.
        return download.www->GetError() == nullptr ? download.Body() : "error: " + download.Error();
    }

    static std::string s_Dir;
};
std::string WWWTlsTest::s_Dir;

TEST_F(WWWTlsTest, OnlyACertificateChainingToTheTrustedRootsForTheHostPasses)
{
    // The system store knows nothing of the test CA.
    EXPECT_EQ(0u, Fetch("ip").find("error: "));
    // From here on a failure can no longer be blamed on an unknown authority, and the same leaf
    // that failed above has to pass.
    SetWWWTestCertificateAuthority(s_Dir + "/ca.pem");
    EXPECT_EQ("tls body", Fetch("ip"));
    EXPECT_EQ(0u, Fetch("other").find("error: "));
    EXPECT_EQ(0u, Fetch("untrusted").find("error: "));
}

TEST_F(WWWTlsTest, RedirectsGoUpToHttpsButNeverDown)
{
    SetWWWTestCertificateAuthority(s_Dir + "/ca.pem");
    // The two servers point at each other, so one address has to be filled in later. The string is
    // declared before the server whose handler reads it, and set before the first request.
    std::string plainUrl;
    HttpTestServer secure([&](const Request& request, const Sender& send) {
        if (request.target == "/down")
            return send(HttpTestServer::Response(302, "Found", "", "Location: " + plainUrl + "\r\n"));
        return send(HttpTestServer::Response(200, "OK", "secure body"));
    }, s_Dir + "/ip.pem", s_Dir + "/ip.key");
    HttpTestServer plain([&](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(302, "Found", "", "Location: " + secure.Url("/up") + "\r\n"));
    });
    plainUrl = plain.Url("/plain");
    Download up(plain.Url("/start"));
    ASSERT_TRUE(up.Finish());
    EXPECT_EQ("secure body", up.Body()) << up.Error();
    // The certificate is accepted here, so it is the redirect alone that ends this download.
    Download down(secure.Url("/down"));
    ASSERT_TRUE(down.Finish());
    EXPECT_EQ("WWW: redirect from https to http refused", down.Error());
    // The one request is the "/start" of the first download. The refused redirect never reached
    // the plain server.
    EXPECT_EQ(1u, plain.GetRequests().size());
}
} // namespace
