#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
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
    bool Finish() { return PumpUntil([this] { return www->IsDone(); }); }
    std::string Error() const { return www->GetError() != nullptr ? www->GetError() : "<none>"; }
    std::string Body() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }

    WWW* www = nullptr;
};

class WWWDownloadTest : public testing::Test
{
protected:
    void SetUp() override { InstallPlatformWWW(); }
    void TearDown() override
    {
        // Every transfer ends (orphans at their next chunk) and its events are drained.
        EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0; }));
        GetMainRunLoop().RunOneTurn(kRunLoopCommonModes);
        GetMainRunLoop().Clear();
        SetWWWMaxBodySize(uint64_t(1) << 31);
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
    const WWWUrlCredentials longOne = SplitWWWUrlCredentials("http://" + std::string(300, 'u') + ":" +
                                                             std::string(300, 'p') + "@h/");
    EXPECT_EQ(255u, longOne.user.size());
    EXPECT_EQ(255u, longOne.password.size());
    EXPECT_EQ("http://h/", longOne.url);
}

TEST_F(WWWDownloadTest, SuccessWithoutLengthHasNoProgressAndNoETA)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        send("HTTP/1.1 200 OK\r\nX-Kind: plain\r\nConnection: close\r\n\r\nhello ");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send("world");
        return false;
    });
    Download download(server.Url("/plain"));
    ASSERT_NE(nullptr, download.www);
    EXPECT_FALSE(download.www->IsDone());
    EXPECT_EQ(0.0f, download.www->GetProgress());
    ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    EXPECT_EQ(0.0f, download.www->GetProgress());
    EXPECT_EQ(0.0f, download.www->GetETA());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(nullptr, download.www->GetError());
    EXPECT_EQ("hello world", download.Body());
    EXPECT_EQ(0.0f, download.www->GetProgress());
    EXPECT_EQ(1.0f, download.www->GetUploadProgress());
    EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("X-Kind: plain\n"));
    EXPECT_STREQ(server.Url("/plain").c_str(), download.www->GetUrl());
}

TEST_F(WWWDownloadTest, KnownLengthReachesFullProgressWithFewReallocations)
{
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
    EXPECT_LE(static_cast<iPhoneWWW*>(download.www)->GetReallocationCount(), 25u);
}

// A large patterned body, with and without a length, sent in uneven pieces while the main loop idles at
// first (the worker holds back): every byte lands at its own offset and what is seen early is a prefix.
TEST_F(WWWDownloadTest, ALargeBodyArrivesWholeAndInOrder)
{
    std::string body(20 * 1024 * 1024 + 5, '\0');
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
            for (size_t sent = 0, piece = 1; sent < body.size(); sent += piece, piece = piece * 3 % 700001 + 1)
            {
                if (!send(body.substr(sent, piece)))
                    return false;
            }
            return false;
        });
        Download download(server.Url("/pattern"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bool prefixes = true;
        ASSERT_TRUE(PumpUntil([&] {
            const size_t size = download.www->GetSize();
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
        EXPECT_TRUE(download.www->IsDownloadFinished());
        EXPECT_EQ(0u, download.www->GetSize()) << c.status;
        EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("X-Status: s\n"));
    }
}

TEST_F(WWWDownloadTest, CredentialsAnswerOneChallengeOnly)
{
    for (const bool serverAccepts : {true, false})
    {
        HttpTestServer server([&](const Request& request, const Sender& send) {
            if (serverAccepts && request.Header("Authorization") == "Basic dTpw")
                return send(HttpTestServer::Response(200, "OK", "secret"));
            return send(HttpTestServer::Response(401, "Unauthorized", "no",
                                                 "WWW-Authenticate: Basic realm=\"r\"\r\n"));
        });
        const std::string url = "http://u:p@127.0.0.1:" + std::to_string(server.GetPort()) + "/x";
        Download download(url);
        ASSERT_TRUE(download.Finish());
        EXPECT_STREQ(server.Url("/x").c_str(), download.www->GetUrl());
        const std::vector<Request> requests = server.GetRequests();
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
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/a@b?mail=u:p@c", requests[0].target);
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
}

TEST_F(WWWDownloadTest, HeadersGoOnlyWithAPostAndAnEmptyBodyIsAGet)
{
    HttpTestServer server([](const Request& request, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", request.method + ":" + request.body));
    });
    const WWWHeaders headers = {{"A", "2"}, {"X-Bad", "v\r\nInjected: 1"}};
    const std::string body = "payload";
    const std::string empty;
    {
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
              send("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n");
              send(std::string(1000, 'x'));
              for (int i = 0; i < 500 && !release; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              send(std::string(199000, 'y'));
              return false;
          })
    {
    }
    ~StallingServer() { release = true; }

    std::atomic<bool> release{false};
    HttpTestServer server;
};

TEST_F(WWWDownloadTest, CancelMidBodyEndsDoneWithAnError)
{
    StallingServer stalling;
    Download download(stalling.server.Url("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    EXPECT_FALSE(download.www->IsDone());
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
    EXPECT_EQ(1u, GetRunningWWWTransferCount());
    stalling.release = true;
    EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0; }));
}

// The download layer's worker threads alive in this process, found by their name.
size_t CountWorkerThreads()
{
    size_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
        if (name == "halvo-www")
            ++count;
    }
    closedir(tasks);
    return count;
}

// At shutdown a held download and a released one both stall mid-body: each worker is told to stop and
// has ended when the stop returns, though the servers send nothing more.
TEST_F(WWWDownloadTest, TheShutdownStopsAndJoinsHeldAndReleasedTransfers)
{
    StallingServer heldServer;
    StallingServer releasedServer;
    Download held(heldServer.server.Url("/held"));
    {
        Download released(releasedServer.server.Url("/released"));
        ASSERT_TRUE(PumpUntil([&] { return held.www->GetSize() > 0 && released.www->GetSize() > 0; }));
    }
    EXPECT_EQ(2u, GetRunningWWWTransferCount());
    EXPECT_EQ(2u, CountWorkerThreads());
    LogCapture log;
    EXPECT_TRUE(StopWWWTransfers());
    EXPECT_EQ(0u, GetRunningWWWTransferCount());
    // The kernel may list a joined thread for a moment after its end.
    EXPECT_TRUE(PumpUntil([] { return CountWorkerThreads() == 0; }, 0.5));
    EXPECT_FALSE(log.HasMessage("did not stop"));
    // The held download learns of the end at the next turn.
    ASSERT_TRUE(PumpUntil([&] { return held.www->IsDone(); }, 1.0));
    EXPECT_EQ("WWW: download cancelled", held.Error());
    EXPECT_LT(held.www->GetSize(), 200000u);
    // Nothing is left to stop.
    EXPECT_TRUE(StopWWWTransfers(0.0));
}

// A worker that does not end within the bound does not hold the shutdown: it is detached with a warning
// and still ends on its own at its next progress tick.
TEST_F(WWWDownloadTest, AShutdownWhoseWaitRunsOutLeavesTheWorkerWithAWarning)
{
    StallingServer stalling;
    {
        Download download(stalling.server.Url("/slow"));
        ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    }
    LogCapture log;
    EXPECT_FALSE(StopWWWTransfers(0.0));
    EXPECT_EQ(1u, log.CountMessages("WWW: 1 download(s) did not stop within 0 s at shutdown; left to end on "
                                    "their own"));
    EXPECT_EQ(1u, GetRunningWWWTransferCount());
    EXPECT_TRUE(PumpUntil([] { return GetRunningWWWTransferCount() == 0 && CountWorkerThreads() == 0; }, 3.0));
    // A detached worker is not waited for again.
    EXPECT_TRUE(StopWWWTransfers(0.0));
}

TEST_F(WWWDownloadTest, ABodyPastTheLimitEndsWithOutOfMemory)
{
    SetWWWMaxBodySize(4096);
    HttpTestServer server([](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", std::string(20000, 'z')));
    });
    LogCapture log;
    Download download(server.Url("/huge"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("WWW: out of memory", download.Error());
    EXPECT_EQ(1u, log.CountMessages("WWW: out of memory"));
    EXPECT_LE(download.www->GetSize(), 4096u);
}

TEST_F(WWWDownloadTest, AnnouncedLengthAllocatesNothingByItself)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\nConnection: close\r\n\r\n");
        send(std::string(100000, 'q'));
        return false;
    });
    Download download(server.Url("/liar"));
    ASSERT_TRUE(download.Finish());
    EXPECT_NE(nullptr, download.www->GetError());
    EXPECT_EQ(100000u, download.www->GetSize());
    EXPECT_LT(download.www->GetProgress(), 0.001f);
    EXPECT_LE(static_cast<iPhoneWWW*>(download.www)->GetReallocationCount(), 20u);
}

TEST_F(WWWDownloadTest, ARefusedConnectionFails)
{
    int port;
    {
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
        ASSERT_TRUE(download.Finish()) << response;
        EXPECT_LE(server.GetRequests().size(), 2u) << response;
    }
}
// A test CA, a second CA nobody trusts, and server certificates for 127.0.0.1 and for another host name.
class WWWTlsTest : public WWWDownloadTest
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/halvo-www-tls-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        s_Dir = pattern;
        const std::string d = s_Dir + "/";
        std::ofstream(d + "ip.ext") << "subjectAltName=IP:127.0.0.1\n";
        std::ofstream(d + "other.ext") << "subjectAltName=DNS:other.example\n";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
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
        const char* const leaves[][3] = {{"ip", "ca", "ip"}, {"other", "ca", "other"}, {"untrusted", "rogue", "ip"}};
        for (const auto& leaf : leaves)
        {
            const std::string name = d + leaf[0];
            const std::string csr = "openssl req" + key + " -keyout " + name + ".key -out " + name +
                                    ".csr -subj /CN=leaf" + quiet;
            const std::string sign = "openssl x509 -req -in " + name + ".csr -CA " + d + leaf[1] + ".pem -CAkey " +
                                     d + leaf[1] + ".key -CAcreateserial -days 2 -out " + name + ".pem -extfile " +
                                     d + leaf[2] + ".ext" + quiet;
            ASSERT_EQ(0, std::system(csr.c_str())) << csr;
            ASSERT_EQ(0, std::system(sign.c_str())) << sign;
        }
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + s_Dir).c_str()); }
    void TearDown() override
    {
        WWWDownloadTest::TearDown();
        SetWWWTestCertificateAuthority(std::string());
    }

    // The outcome of one download from a TLS server with that leaf certificate.
    std::string Fetch(const std::string& leaf)
    {
        HttpTestServer server([](const Request&, const Sender& send) {
            return send(HttpTestServer::Response(200, "OK", "tls body"));
        }, s_Dir + "/" + leaf + ".pem", s_Dir + "/" + leaf + ".key");
        EXPECT_TRUE(server.IsListening());
        Download download(server.Url("/t"));
        EXPECT_TRUE(download.Finish());
        return download.www->GetError() == nullptr ? download.Body() : "error: " + download.Error();
    }

    static std::string s_Dir;
};
std::string WWWTlsTest::s_Dir;

TEST_F(WWWTlsTest, OnlyACertificateChainingToTheTrustedRootsForTheHostPasses)
{
    // The system store knows nothing of the test CA.
    EXPECT_EQ(0u, Fetch("ip").find("error: "));
    SetWWWTestCertificateAuthority(s_Dir + "/ca.pem");
    EXPECT_EQ("tls body", Fetch("ip"));
    EXPECT_EQ(0u, Fetch("other").find("error: "));
    EXPECT_EQ(0u, Fetch("untrusted").find("error: "));
}
} // namespace
