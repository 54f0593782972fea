// The engine assembly's text work from a script, 100 passes a loop, against plain string work on the
// same text in the same run: PostprocessStacktrace of a 40-frame runtime trace against splitting it at
// line feeds and joining the lines (goal: at most 4x), the same for 400 frames against 40 (at most 12x:
// the work grows with the lines), and ParseHeaderText of a 20-line header against reading its lines
// (at most 3x).
//
//   bench_script_text [benchmark options]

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
// Times script methods that work on text, with the inputs built once by the scripts themselves
// before any timing starts. main starts the runtime, loads the script class, fills the globals
// below and pins the texts; only then may the benchmarks run, because their bodies receive nothing
// but a state and read their input from those globals. Each body goes through RunLoop, which finds
// the script method by name and hands it to RunManagedLoop. The reporter collects the timings, and
// main compares them afterwards by benchmark name.
const int kPassesPerLoop = 100;

MonoClass* gLoops = nullptr;
// Raw pointers to managed strings: the collector need not look at native globals and may move
// objects, so main holds pinned handles on all three while the benchmarks run.
MonoObject* gTrace40 = nullptr;
MonoObject* gTrace400 = nullptr;
MonoObject* gHeader20 = nullptr;

// Runs a static script method of gLoops. Null covers a missing method, a thrown exception and a
// null result alike, so main can test the outcome with one comparison.
MonoObject* Call(const char* name, void** args, int count)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, count);
    if (method == nullptr)
        return nullptr;
    // With somewhere to store it, an exception comes back here instead of going unhandled; the
    // result is then not to be used.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    return exception == nullptr ? result : nullptr;
}

void RunLoop(benchmark::State& state, const char* name, MonoObject* text)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, 2);
    int count = kPassesPerLoop;
    // mono_runtime_invoke's convention: a reference type is passed as the object pointer itself, a
    // value type as the address of its value.
    void* args[] = {text, &count};
    EngineScriptingBench::RunManagedLoop(state, method, args, kPassesPerLoop);
}

void BM_PostprocessStacktrace40(benchmark::State& state)
{
    RunLoop(state, "Postprocess", gTrace40);
}
BENCHMARK(BM_PostprocessStacktrace40)->Unit(benchmark::kMicrosecond);

// Works on the very string BM_PostprocessStacktrace40 uses, so the ratio compares the work and not
// the input.
void BM_SplitJoin40(benchmark::State& state)
{
    RunLoop(state, "SplitJoin", gTrace40);
}
BENCHMARK(BM_SplitJoin40)->Unit(benchmark::kMicrosecond);

void BM_PostprocessStacktrace400(benchmark::State& state)
{
    RunLoop(state, "Postprocess", gTrace400);
}
BENCHMARK(BM_PostprocessStacktrace400)->Unit(benchmark::kMicrosecond);

void BM_ParseHeaderText20(benchmark::State& state)
{
    RunLoop(state, "ParseHeaders", gHeader20);
}
BENCHMARK(BM_ParseHeaderText20)->Unit(benchmark::kMicrosecond);

void BM_ReadLines20(benchmark::State& state)
{
    RunLoop(state, "ReadLines", gHeader20);
}
BENCHMARK(BM_ReadLines20)->Unit(benchmark::kMicrosecond);

// Null means either that the assembly did not open, which prints a message, or that it has no such
// class, which prints nothing here.
MonoClass* LoadClass(const char* path, const char* nameSpace, const char* name)
{
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = mono_assembly_open(path, &status);
    if (assembly == nullptr || status != MONO_IMAGE_OK)
    {
        std::fprintf(stderr, "the assembly %s did not load\n", path);
        return nullptr;
    }
    return mono_class_from_name(mono_assembly_get_image(assembly), nameSpace, name);
}

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    // The sink is in place only while the runtime starts. It is taken out before the result is
    // checked, so success and failure both leave it cleared.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    const bool started = InitializeMono({managed}, managed);
    SetConsoleSink(nullptr, nullptr);
    if (!started)
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    // The temporary path string lives until the end of the full expression, so its c_str() stays
    // valid throughout the call.
    MonoClass* utility =
        LoadClass((managed + "/HalvoEngine.dll").c_str(), "HalvoEngine", "StackTraceUtility");
    gLoops = LoadClass(HALVO_BENCH_SCRIPTS, "HalvoBench", "TextLoops");
    if (utility == nullptr || gLoops == nullptr)
        return 1;
    // The traces' file names start with the scripts' folder, as a project's do.
    MonoMethod* setFolder = mono_class_get_method_from_name(utility, "SetProjectFolder", 1);
    void* folder[] = {mono_string_new(mono_domain_get(), HALVO_BENCH_SCRIPTS_SOURCE_FOLDER "/")};
    // Not tested right after the call: the check below covers it together with the texts. Call
    // keeps its own exception variable, so nothing overwrites this one.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setFolder, nullptr, folder, &exception);

    // The counts are passed by address, so they need to be variables that outlive the calls.
    int depth40 = 40, depth400 = 400, lines20 = 20;
    void* args40[] = {&depth40};
    void* args400[] = {&depth400};
    void* args20[] = {&lines20};
    gTrace40 = Call("RuntimeTrace", args40, 1);
    gTrace400 = Call("RuntimeTrace", args400, 1);
    gHeader20 = Call("HeaderText", args20, 1);
    if (exception != nullptr || gTrace40 == nullptr || gTrace400 == nullptr || gHeader20 == nullptr)
    {
        std::fprintf(stderr, "the bench texts were not made\n");
        return 1;
    }
    // The second argument asks for a pinned handle, which keeps the string alive and at a fixed
    // address, so the raw globals stay valid.
    const uint32_t pins[] = {mono_gchandle_new(gTrace40, true), mono_gchandle_new(gTrace400, true),
                             mono_gchandle_new(gHeader20, true)};

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("PostprocessStacktrace, 40 frames", "BM_PostprocessStacktrace40", "BM_SplitJoin40",
                        4.0);
    // Ten times the frames give a ratio near 10 if the work is linear, so 12 leaves some room;
    // quadratic work would come out near 100.
    reporter.PrintRatio("PostprocessStacktrace, 400 frames against 40", "BM_PostprocessStacktrace400",
                        "BM_PostprocessStacktrace40", 12.0);
    reporter.PrintRatio("ParseHeaderText, 20 lines", "BM_ParseHeaderText20", "BM_ReadLines20", 3.0);
    benchmark::Shutdown();
    // The handles belong to the runtime, so they are freed after the last managed loop and before
    // CleanupMono.
    for (uint32_t pin : pins)
        mono_gchandle_free(pin);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
