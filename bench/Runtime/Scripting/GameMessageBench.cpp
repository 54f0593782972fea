// A web-view page message of 20 pairs parsed into its path and table, 100 parses a loop, against
// String.Split of the same text at the pair separator and the key-value mark in the same run (goal: at
// most 3x).
//
//   bench_game_message [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Both rows hand this count to the managed loop, so their ratio is the same for one parse as for a
// hundred.
const int kPassesPerLoop = 100;

MonoClass* gLoops = nullptr;
// A native static the collector does not update; it stays valid because main pins the string
// before the benchmarks run.
MonoObject* gMessage = nullptr;

void RunLoop(benchmark::State& state, const char* name)
{
    // The lookup matches the name and two parameters, the message and the count, so both loop
    // methods must keep that signature.
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, 2);
    int count = kPassesPerLoop;
    // Mono takes a reference argument as the object pointer itself and a value argument as a
    // pointer to the value, hence the address of count alone.
    void* args[] = {gMessage, &count};
    EngineScriptingBench::RunManagedLoop(state, method, args, kPassesPerLoop);
}

void BM_ParseMessage20(benchmark::State& state)
{
    RunLoop(state, "Parse");
}
BENCHMARK(BM_ParseMessage20)->Unit(benchmark::kMicrosecond);

void BM_SplitMessage20(benchmark::State& state)
{
    RunLoop(state, "Split");
}
BENCHMARK(BM_SplitMessage20)->Unit(benchmark::kMicrosecond);

// Returns null after printing the path when the assembly does not open; main stops on that.
MonoImage* Open(const std::string& path)
{
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = mono_assembly_open(path.c_str(), &status);
    if (assembly == nullptr || status != MONO_IMAGE_OK)
    {
        std::fprintf(stderr, "the assembly %s did not load\n", path.c_str());
        return nullptr;
    }
    return mono_assembly_get_image(assembly);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    const bool started = InitializeMono({managed}, managed);
    SetConsoleSink(nullptr, nullptr);
    if (!started)
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    // The game assemblies first, so the scripts' references find them loaded.
    if (Open(managed + "/HalvoEngine.dll") == nullptr || Open(managed + "/Assembly-CSharp-firstpass.dll") == nullptr ||
        Open(managed + "/Assembly-HalvoScript-firstpass.dll") == nullptr)
        return 1;
    MonoImage* scripts = Open(HALVO_BENCH_SCRIPTS);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "GameMessageLoops") : nullptr;
    if (gLoops == nullptr)
        return 1;
    // The 20 is also spelled in the benchmark names and the printed label, so a change here needs
    // them changed too.
    int pairs = 20;
    void* args[] = {&pairs};
    MonoObject* exception = nullptr;
    // MessageText is called without an instance, so it has to be static. Passing the exception
    // slot brings a managed exception back here as a value to test.
    gMessage = mono_runtime_invoke(mono_class_get_method_from_name(gLoops, "MessageText", 1), nullptr, args, &exception);
    if (exception != nullptr || gMessage == nullptr)
    {
        std::fprintf(stderr, "the bench message was not made\n");
        return 1;
    }
    // The pinning handle keeps the string alive and at one address while only native code refers
    // to it.
    const uint32_t pin = mono_gchandle_new(gMessage, true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Rows are found by name, so these strings must match the benchmark functions.
    reporter.PrintRatio("WebMediatorMessage, 20 pairs", "BM_ParseMessage20", "BM_SplitMessage20", 3.0);
    benchmark::Shutdown();
    // Freed while the runtime that owns the handle still exists.
    mono_gchandle_free(pin);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
