// Start to first frame: the wall time from starting the headless player on the sample Data folder until it
// says its first frame is presented, against the project's minimal EGL program drawing the same scene
// (minimal_egl_scene: the sample level's cameras, light and shapes, written here from the sample data's own
// description, and every GL program the player's first frame built, captured from one untimed player run
// first). Both run as fresh processes with Mesa's shader cache off, so every start compiles its shaders.
// Goal: the player within 1.3x of the minimal program. The minimal program without the captured programs
// (one lit program only) is printed beside it, to show what the frame's programs cost the driver.
//
// Built with HALVO_BENCH_SLOWED_ARM, the player arm starts the player twice per iteration, and the goal
// must print "MISSED".
//
//   bench_startup [--data DIR] [benchmark options]   (DIR defaults to the build's sample Data folder)

#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/RatioReporter.h"
#include "tools/SampleData/SampleDataWriter.h"

#ifndef HALVO_SAMPLE_DATA_FOLDER
#define HALVO_SAMPLE_DATA_FOLDER ""
#endif
#ifndef HALVO_PLAYER_PATH
#define HALVO_PLAYER_PATH ""
#endif
#ifndef HALVO_MINIMAL_EGL_SCENE_PATH
#define HALVO_MINIMAL_EGL_SCENE_PATH ""
#endif

extern char** environ;

namespace
{
const char* const kFirstFrameLine = "First frame presented\n";
// The screen the player draws at without a device profile (as here: the Data folder has none), in pixels.
const int kWidth = 320;
const int kHeight = 480;

std::string gDataFolder = HALVO_SAMPLE_DATA_FOLDER;
std::string gWorkFolder;
std::string gSceneFile;
std::string gProgramsFile;
bool gFailed = false;

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The sample level's scene as the minimal program reads it.
bool WriteSceneFile(const std::string& path)
{
    std::ofstream file(path);
    if (!file)
        return false;
    int count = 0;
    const SampleCamera* cameras = GetSampleCameras(&count);
    for (int i = 0; i < count; ++i)
    {
        const SampleCamera& c = cameras[i];
        file << "camera";
        for (float v : c.viewport)
            file << ' ' << v;
        for (float v : c.clearColor)
            file << ' ' << v;
        for (float v : c.position)
            file << ' ' << v;
        for (float v : c.eulerAngles)
            file << ' ' << v;
        file << ' ' << c.fieldOfView << ' ' << c.nearClip << ' ' << c.farClip << '\n';
    }
    // The light shines along its rotated +z (yaw after pitch).
    const SampleLight& light = GetSampleLight();
    const float pitch = light.eulerAngles[0] * 3.14159265f / 180.0f;
    const float yaw = light.eulerAngles[1] * 3.14159265f / 180.0f;
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    file << "light " << std::sin(yaw) * std::cos(pitch) << ' ' << -std::sin(pitch) << ' '
         << std::cos(yaw) * std::cos(pitch);
    for (int i = 0; i < 3; ++i)
        file << ' ' << light.color[i] * light.intensity;
    for (int i = 0; i < 3; ++i)
        file << ' ' << settings.ambient[i];
    file << '\n';
    const SampleShape* shapes = GetSampleShapes(&count);
    for (int i = 0; i < count; ++i)
    {
        const SampleShape& shape = shapes[i];
        const SamplePrimitiveMesh mesh = GetSamplePrimitiveMesh(shape.meshName);
        if (mesh.positions.empty())
            return false;
        file << "shape";
        for (float v : shape.color)
            file << ' ' << v;
        for (float v : shape.position)
            file << ' ' << v;
        file << ' ' << mesh.positions.size() << ' ' << mesh.triangles.size() << '\n';
        for (size_t v = 0; v < mesh.positions.size(); ++v)
        {
            const Vector3f& p = mesh.positions[v];
            const Vector3f n = v < mesh.normals.size() ? mesh.normals[v] : Vector3f(0.0f, 1.0f, 0.0f);
            const Vector2f uv = v < mesh.uv.size() ? mesh.uv[v] : Vector2f(0.0f, 0.0f);
            file << p.x << ' ' << p.y << ' ' << p.z << ' ' << n.x << ' ' << n.y << ' ' << n.z << ' ' << uv.x << ' '
                 << uv.y << '\n';
        }
        for (uint16_t index : mesh.triangles)
            file << index << ' ';
        file << '\n';
    }
    return static_cast<bool>(file);
}

// Starts the program, reads its output until the first-frame line, and answers the seconds that took (a
// negative value when the line never came); then lets the program end on its own.
double TimeToFirstFrame(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string errorFile = gWorkFolder + "/stderr.txt";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const double start = Now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return -1.0;
    }
    std::string output;
    double seconds = -1.0;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
        if (seconds < 0.0 && output.find(kFirstFrameLine) != std::string::npos)
            seconds = Now() - start;
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || seconds < 0.0)
    {
        // What the program said goes with the failure.
        std::ifstream errors(errorFile);
        std::string line;
        std::fprintf(stderr, "%s ended with status %d before its first frame:\n", argv[0], status);
        for (int i = 0; i < 20 && std::getline(errors, line); ++i)
            std::fprintf(stderr, "  %s\n", line.c_str());
        return -1.0;
    }
    return seconds;
}

void RunStarts(benchmark::State& state, const std::vector<std::string>& arguments, int startsPerIteration)
{
    for (auto _ : state)
    {
        double total = 0.0;
        for (int i = 0; i < startsPerIteration; ++i)
        {
            const double seconds = TimeToFirstFrame(arguments);
            if (seconds < 0.0)
            {
                gFailed = true;
                state.SkipWithError("the program did not present its first frame");
                return;
            }
            total += seconds;
        }
        state.SetIterationTime(total);
    }
}

void BM_PlayerStartToFirstFrame(benchmark::State& state)
{
#ifdef HALVO_BENCH_SLOWED_ARM
    const int starts = 2;
#else
    const int starts = 1;
#endif
    RunStarts(state,
              {HALVO_PLAYER_PATH, "--data", gDataFolder, "--frames", "2", "--headless", "--user-root",
               gWorkFolder + "/user"},
              starts);
}
BENCHMARK(BM_PlayerStartToFirstFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_MinimalEglStartToFirstFrame(benchmark::State& state)
{
    RunStarts(state,
              {HALVO_MINIMAL_EGL_SCENE_PATH, gSceneFile, std::to_string(kWidth), std::to_string(kHeight),
               gProgramsFile},
              1);
}
BENCHMARK(BM_MinimalEglStartToFirstFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_MinimalEglOneProgramToFirstFrame(benchmark::State& state)
{
    RunStarts(state, {HALVO_MINIMAL_EGL_SCENE_PATH, gSceneFile, std::to_string(kWidth), std::to_string(kHeight)},
              1);
}
BENCHMARK(BM_MinimalEglOneProgramToFirstFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--data") == 0)
            gDataFolder = argv[i + 1];
    char work[] = "/tmp/halvo-startup-XXXXXX";
    if (mkdtemp(work) == nullptr)
    {
        std::fprintf(stderr, "bench_startup: no work folder\n");
        return 1;
    }
    gWorkFolder = work;
    gSceneFile = gWorkFolder + "/scene.txt";
    if (!WriteSceneFile(gSceneFile))
    {
        std::fprintf(stderr, "bench_startup: could not write the scene file\n");
        return 1;
    }
    // Every start compiles its shaders, as a first start on a device does; the frame is asked for.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("HALVO_REPORT_FIRST_FRAME", "1", 1);
    // One untimed player run leaves the programs its first frame built.
    gProgramsFile = gWorkFolder + "/programs.txt";
    setenv("HALVO_FIRST_FRAME_PROGRAMS", gProgramsFile.c_str(), 1);
    const double captureSeconds = TimeToFirstFrame({HALVO_PLAYER_PATH, "--data", gDataFolder, "--frames", "2",
                                                    "--headless", "--user-root", gWorkFolder + "/user"});
    unsetenv("HALVO_FIRST_FRAME_PROGRAMS");
    std::ifstream programs(gProgramsFile);
    if (captureSeconds < 0.0 || !programs)
    {
        std::fprintf(stderr, "bench_startup: the player did not leave its first frame's programs\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintWallRatio("player start to first frame", "BM_PlayerStartToFirstFrame/iterations:2/manual_time",
                            "BM_MinimalEglStartToFirstFrame/iterations:2/manual_time", 1.3);
    reporter.PrintWallRatio("  the same against one lit program only",
                            "BM_PlayerStartToFirstFrame/iterations:2/manual_time",
                            "BM_MinimalEglOneProgramToFirstFrame/iterations:2/manual_time");
    benchmark::Shutdown();
    // HALVO_STARTUP_KEEP_WORK keeps the scene and programs files for a look at what was drawn.
    if (std::getenv("HALVO_STARTUP_KEEP_WORK") != nullptr)
    {
        std::printf("bench_startup: work files kept in %s\n", gWorkFolder.c_str());
        return gFailed ? 1 : 0;
    }
    std::string cleanup = "rm -rf '" + gWorkFolder + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::fprintf(stderr, "bench_startup: %s was left behind\n", gWorkFolder.c_str());
    return gFailed ? 1 : 0;
}
