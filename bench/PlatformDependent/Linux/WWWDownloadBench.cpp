// A 100 MB download from the loopback test server: the engine's downloader (worker thread, events on the
// main run loop, the body in one growing buffer) against curl's own command line fetching the same URL
// from the same server and discarding the body. The time compared is the CPU time of the whole work:
// this process (the server's threads too, in both cases) plus the curl child. Prints the reallocations of
// the body buffer, which stay logarithmic.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "bench/RatioReporter.h"
#include "tools/HttpTestServer/HttpTestServer.h"

// Each timed pass reads a CPU and a wall clock, moves one body from the local server at gServer to
// a client, and appends both differences to file-level vectors. The server writes the body in
// pieces from its handler, while the engine arm pumps the main run loop and the other arm waits
// for a spawned process. main must start the server and set gServer before the benchmarks run,
// since both arms build their URL from it. The closing ratios come from medians of those vectors,
// not from the times the reporter keeps.
extern char** environ;

namespace
{
const size_t kBodySize = 100u << 20;
// kBodySize has to stay a whole multiple of this: the sender counts in full pieces, so 104857600 /
// 1048576 gives exactly 100 sends and matches the announced Content-Length.
const size_t kPiece = 1u << 20;

HttpTestServer* gServer = nullptr;
std::vector<double> gEngineSeconds;
std::vector<double> gCurlSeconds;
std::vector<double> gEngineWall;
std::vector<double> gCurlWall;
size_t gReallocations = 0;

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so a caller must reap
// its child before the second reading. User and system time are added: 1.25 s user and 0.5 s
// system give 1.75.
double CPUSeconds()
{
    double total = 0.0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN})
    {
        rusage usage = {};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return total;
}

// A false return from send ends the handler at once, so a client that goes away does not cost the
// remaining pieces.
bool ServeBody(const HttpTestServer::Request&, const HttpTestServer::Sender& send)
{
    static const std::string piece(kPiece, 'w');
    if (!send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n"))
        return false;
    for (size_t sent = 0; sent < kBodySize; sent += kPiece)
    {
        if (!send(piece))
            return false;
    }
    return true;
}

void BM_EngineDownload(benchmark::State& state)
{
    const std::string url = gServer->Url("/body");
    for (auto _ : state)
    {
        const double start = CPUSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, WWWHeaders(), false, 0, 0);
        www->Retain();
        while (!www->IsDone())
        {
            // A turn that returns 0 is followed by a wait with a deadline 1 ms ahead, which keeps
            // this loop from spinning and adding its own CPU time to the result.
            if (GetMainRunLoop().RunOneTurn(kRunLoopCommonModes) == 0)
                GetMainRunLoop().WaitForTask(GetSystemFrameClock().Now() + 0.001, GetSystemFrameClock());
        }
        if (www->GetError() != nullptr || www->GetSize() != kBodySize)
            state.SkipWithError("the download failed");
        // Read before Release, while this function still holds its reference. The cast is
        // unchecked and relies on WWW::Create having built an iPhoneWWW.
        gReallocations = static_cast<iPhoneWWW*>(www)->GetReallocationCount();
        www->Release();
        // The wait for transfers stays inside the measured span, so CPU time spent finishing them
        // counts for the engine.
        WaitForWWWTransfers(10.0);
        gEngineSeconds.push_back(CPUSeconds() - start);
        gEngineWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

void BM_CurlCommandLine(benchmark::State& state)
{
    const std::string url = gServer->Url("/body");
    for (auto _ : state)
    {
        const double start = CPUSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        char curl[] = "curl";
        char silent[] = "-s";
        char output[] = "-o";
        char nowhere[] = "/dev/null";
        // argv takes writable, zero-terminated strings, hence the copy of the URL with its own
        // terminator.
        std::vector<char> target(url.begin(), url.end());
        target.push_back('\0');
        char* argv[] = {curl, silent, output, nowhere, target.data(), nullptr};
        pid_t child = 0;
        int status = 0;
        // The order of the tests matters: child is only valid once the spawn returned 0, and
        // status only once waitpid returned that child.
        if (posix_spawnp(&child, "curl", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("curl failed");
        gCurlSeconds.push_back(CPUSeconds() - start);
        gCurlWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

BENCHMARK(BM_EngineDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Takes a copy, so sorting leaves the samples in run order. An even count picks the upper middle:
// {1, 2, 3, 4} gives 3. The -1 for no samples makes main leave out the ratio, as when a filter
// drops one arm.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    InstallPlatformWWW();
    HttpTestServer server(&ServeBody);
    if (!server.IsListening())
        return 1;
    gServer = &server;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engine = Median(gEngineSeconds);
    const double curl = Median(gCurlSeconds);
    if (engine > 0 && curl > 0)
        std::printf("%-48s %6.2fx of the curl command line (goal: at most 1.50x) %s\n",
                    "100 MB download, CPU of process and child", engine / curl,
                    engine / curl <= 1.5 ? "met" : "MISSED");
    const double engineWall = Median(gEngineWall);
    const double curlWall = Median(gCurlWall);
    if (engineWall > 0 && curlWall > 0)
        std::printf("%-48s %6.2fx of the curl command line (%.0f ms against %.0f ms)\n", "100 MB download, wall time",
                    engineWall / curlWall, engineWall * 1e3, curlWall * 1e3);
    std::printf("%-48s %zu\n", "body buffer reallocations for 100 MB", gReallocations);
    benchmark::Shutdown();
    // The server is a local of main, so the global is cleared before it goes out of scope.
    gServer = nullptr;
    return 0;
}
