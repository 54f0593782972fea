// The assembly reload of the scripting manager on the sample Data folder the build writes (the engine
// assembly HalvoEngine.dll), with the runtime in JIT mode or, in bench_mono_reload_full_aot, in full-AOT
// mode over the core library and engine assembly compiled ahead of time. The first reload reads and loads
// the image and is printed once; the benchmark repeats the reload of a fresh manager, which finds the
// assembly loaded and rebuilds the class tables, the common classes and the scripts' project folder.
// Printed, no goal.
//
//   bench_mono_reload [--data DIR] [benchmark options]

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

#if HALVO_BENCH_FULL_AOT
extern "C" void* mono_aot_module_mscorlib_info;
extern "C" void* mono_aot_module_HalvoEngine_info;
#endif

namespace
{
std::string gDataFolder = HALVO_SAMPLE_DATA_FOLDER;
int gLastResult = -1;

// One reload of a fresh manager naming the engine assembly; the manager goes afterwards.
int ReloadOnce()
{
    MonoManager* manager = static_cast<MonoManager*>(
        Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    if (manager == nullptr)
        return -1;
    manager->SetAssemblyNames({"HalvoEngine.dll"});
    const int result = manager->ReloadAssembly(manager->BuildAssemblyLoadMask());
    DestroySingleObject(manager);
    return result;
}

void BM_ReloadAssembly(benchmark::State& state)
{
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    for (auto _ : state)
        gLastResult = ReloadOnce();
    SetConsoleSink(nullptr, nullptr);
    if (gLastResult != MonoManager::kReloadSucceeded)
        state.SkipWithError("the reload failed");
}
BENCHMARK(BM_ReloadAssembly)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            gDataFolder = argv[++i];
        else
        {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
#if HALVO_BENCH_FULL_AOT
    void** const modules[] = {static_cast<void**>(mono_aot_module_mscorlib_info),
                              static_cast<void**>(mono_aot_module_HalvoEngine_info)};
    PrepareFullAotScripting(modules, 2);
    const char* const mode = "full AOT";
#else
    const char* const mode = "JIT";
#endif
    if (!EngineScriptingBench::StartRuntime(AppendPathName(gDataFolder, "Managed")))
        return 1;
    EngineScriptingBench::InitializeEngineObjects(gDataFolder);

    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const int first = ReloadOnce();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetConsoleSink(nullptr, nullptr);
    if (first != MonoManager::kReloadSucceeded)
    {
        std::fprintf(stderr, "the first reload failed (%d)\n", first);
        return 1;
    }
    std::printf("First reload (%s, image read and loaded): %.3f ms\n", mode, seconds * 1000.0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reload = reporter.Time("BM_ReloadAssembly");
    if (reload >= 0)
        std::printf("%-48s %8.3f ms CPU (%s)\n", "Reload of a loaded engine assembly", reload, mode);
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
