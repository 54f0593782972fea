// Script downloads in the real player against loopback servers this test runs: a silent peer ends at the
// idle time-out the player's environment sets, a redirect chain to another host is followed, an endless
// body stops at the largest body the environment sets, a slow body finishes, and 300 downloads started at
// once all finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/Classes/Probes/PlayerProbe.h"
#include "tools/HttpTestServer/HttpTestServer.h"

namespace
{
typedef HttpTestServer::Request Request;
typedef HttpTestServer::Sender Sender;

// Answers the probes' paths; the last redirect goes to the same server by another host name.
bool ServeProbe(const HttpTestServer& self, const Request& request, const Sender& send)
{
    const std::string& target = request.target;
    if (target == "/redirect/1")
        return send(HttpTestServer::Response(302, "Found", "", "Location: /redirect/2\r\n"));
    if (target == "/redirect/2")
        return send(HttpTestServer::Response(
            301, "Moved", "", "Location: http://localhost:" + std::to_string(self.GetPort()) + "/landed\r\n"));
    if (target == "/landed")
        return send(HttpTestServer::Response(200, "OK", "landed at " + request.Header("Host")));
    if (target == "/endless")
    {
        if (!send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
            return false;
        const std::string piece(64 * 1024, 'e');
        while (send(piece))
        {
        }
        return false;
    }
    if (target == "/slow")
    {
        send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n");
        for (char c = 'a'; c < 'k'; ++c)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (!send(std::string(1, c)))
                return false;
        }
        return false;
    }
    if (target.compare(0, 6, "/item/") == 0)
        return send(HttpTestServer::Response(200, "OK", "item " + target.substr(6)));
    return send(HttpTestServer::Response(404, "Not Found", ""));
}

TEST(WwwProbeTest, DownloadsInThePlayerAreBounded)
{
    std::atomic<bool> release{false};
    HttpTestServer silent([&](const Request&, const Sender&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    });
    const HttpTestServer* self = nullptr;
    HttpTestServer web([&](const Request& request, const Sender& send) { return ServeProbe(*self, request, send); });
    self = &web;
    ASSERT_TRUE(silent.IsListening());
    ASSERT_TRUE(web.IsListening());

    PlayerProbeOptions options;
    options.classes = {"WwwSilentProbe", "WwwRedirectProbe", "WwwEndlessProbe", "WwwSlowProbe", "WwwManyProbe"};
    // The probes quit the player once all have their outcome; the frame count is only a ceiling.
    options.frames = 1000000;
    options.env = {"HALVO_WWW_IDLE_TIMEOUT=0.5", "HALVO_WWW_MAX_BODY_SIZE=1048576",
                   "HALVO_PROBE_WWW_SILENT=" + silent.Url("/silent"), "HALVO_PROBE_WWW_BASE=" + web.Url("")};
    const PlayerProbeResult result = RunPlayerProbe(options);
    release = true;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(result.timedOut);
    const std::string& output = result.output;
    EXPECT_EQ(CountOccurrences(output, "WwwSilentProbe: done=True error=WWW: no data for 0.5 s; download timed out "
                                       "size=0\n"), 1) << output;
    EXPECT_EQ(CountOccurrences(output, "WwwRedirectProbe: done=True error=none size=" +
                                           std::to_string(std::string("landed at localhost:").size() +
                                                          std::to_string(web.GetPort()).size()) +
                                           " text=landed at localhost:" + std::to_string(web.GetPort()) + "\n"), 1)
        << output;
    // The bytes before the largest body stay readable; size counts only finished downloads' bytes.
    EXPECT_EQ(CountOccurrences(output, "WwwEndlessProbe: done=True error=WWW: response larger than 1048576 bytes "
                                       "size="), 1) << output;
    EXPECT_EQ(CountOccurrences(output, "WwwSlowProbe: done=True error=none size=10 text=abcdefghij\n"), 1) << output;
    EXPECT_EQ(CountOccurrences(output, "WwwManyProbe: 300 finished, 300 right, 0 failed\n"), 1) << output;
    ExpectNoEngineLog(result);
}
} // namespace
