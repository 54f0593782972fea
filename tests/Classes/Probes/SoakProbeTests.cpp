// A long headless run of a script that does everything at once must end cleanly with its memory flat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/Classes/Probes/PlayerProbe.h"
#include "tools/HttpTestServer/HttpTestServer.h"

TEST(PlayerSoakTest, SixHundredFramesOfGarbageCollectionsCoroutinesDownloadsAndReloadsEndCleanAndFlat)
{
    // Answers each request with the same short body. The server lives until the end of the test,
    // so it outlasts the player that downloads from it.
    HttpTestServer server([](const HttpTestServer::Request&, const HttpTestServer::Sender& send)
                          { return send(HttpTestServer::Response(200, "OK", "soak body")); });
    ASSERT_TRUE(server.IsListening());
    PlayerProbeOptions options;
    options.classes = {"SoakProbe"};
    options.frames = 600;
    options.timeoutSeconds = 300;
    options.env = {"SOAK_URL=" + server.Url("/soak"),
                   // The sanitizer keeps freed blocks for a while; a small quarantine fills before the warm-up
                   // ends, so what stays resident after it is the player's own.
                   "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=16"};
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    // The sanitizers' reports go to the merged output, so they are searched for by text besides
    // the status; "runtime error:" is how UndefinedBehaviorSanitizer words its findings.
    EXPECT_EQ(result.output.find("ERROR: AddressSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("ERROR: LeakSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("runtime error:"), std::string::npos) << result.output;
    ExpectNoEngineLog(result);

    const size_t at = result.output.find("SoakProbe: reloads ");
    ASSERT_NE(at, std::string::npos) << result.output;
    int reloads = 0, started = 0, finished = 0, broken = 0, downloads = 0, fetched = 0, failed = 0;
    long long warm = 0, last = 0;
    // All nine numbers must be read. A summary worded differently stops the conversion early and
    // fails here, before the zeros above could be compared.
    ASSERT_EQ(std::sscanf(result.output.c_str() + at,
                          "SoakProbe: reloads %d, coroutines %d started %d finished %d broken, downloads %d started "
                          "%d finished %d failed, resident %lld %lld",
                          &reloads, &started, &finished, &broken, &downloads, &fetched, &failed, &warm, &last),
              9)
        << result.output.substr(at, 300);
    EXPECT_EQ(reloads, 10);
    EXPECT_EQ(broken, 0);
    // Leaves room for one coroutine still under way when the summary is written, and below for two
    // downloads.
    EXPECT_GE(finished, started - 1);
    EXPECT_EQ(failed, 0);
    EXPECT_GE(fetched, downloads - 2);
    // Without this, a run that downloaded nothing would satisfy the two checks above.
    EXPECT_GT(fetched, 30);
    // Guards the division below.
    ASSERT_GT(warm, 0);
    // Growth relative to the warm-up: from 200 to 210 gives 0.05 and passes, 212 gives 0.06 and
    // fails. Shrinking gives a negative value and passes.
    const double growth = static_cast<double>(last - warm) / static_cast<double>(warm);
    EXPECT_LE(growth, 0.05) << "resident " << warm << " after warm-up, " << last << " at the end";
}
