// Managed strings to UTF-8 through the engine against the runtime's conversion (plus its free), for
// short ASCII names and for 1 KB texts, and an empty managed method called through ScriptingInvocation
// against a bare mono_runtime_invoke; ratios last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "bench/RatioReporter.h"

namespace
{
std::vector<MonoString*> gNames;
std::vector<MonoString*> gTexts;
MonoMethod* gEmptyMethod = nullptr;
// Starts true and is and-ed after each run of the names benchmark. The library may call that
// function several times, so one run that ends with another capacity is remembered.
bool gCapacityKept = true;

// Names as bindings receive them: tags, axes, message names, 8 to 64 units.
void BuildStrings()
{
    const char* const stems[] = {"Player", "Horizontal", "OnMouseDown", "MainCamera", "Respawn", "Fire1"};
    // Lengths 8, 12, up to 64 give 15 names.
    for (int length = 8; length <= 64; length += 4)
    {
        std::string name;
        while (name.size() < static_cast<size_t>(length))
            name += stems[(name.size() + length) % 6];
        // The stem depends on the length so far plus the wanted length. For 8 the first index is
        // (0 + 8) % 6 = 2, OnMouseDown, cut to OnMouseD; for 12 it is 0 twice, giving
        // PlayerPlayer.
        name.resize(static_cast<size_t>(length));
        MonoString* managed = mono_string_new(mono_domain_get(), name.c_str());
        // The vectors are native memory the collector does not follow, so each string is pinned.
        // The handle is not kept, and the strings stay pinned until the runtime goes.
        mono_gchandle_new(reinterpret_cast<MonoObject*>(managed), true);
        gNames.push_back(managed);
    }
    for (int i = 0; i < 4; ++i)
    {
        std::string text;
        while (text.size() < 1024)
            text += "The quick brown fox jumps over the lazy dog. ";
        text.resize(1024);
        // One digit at a different place makes the four texts distinct: the first begins 0he
        // quick, the second T1e quick.
        text[static_cast<size_t>(i)] = static_cast<char>('0' + i);
        MonoString* managed = mono_string_new(mono_domain_get(), text.c_str());
        mono_gchandle_new(reinterpret_cast<MonoObject*>(managed), true);
        gTexts.push_back(managed);
    }
}

void BM_ScriptingStringToUTF8_Names(benchmark::State& state)
{
    std::string out;
    // The longest name is 64 ASCII characters, 64 bytes in UTF-8, so the reserved buffer has room
    // for every name.
    out.reserve(256);
    const size_t capacity = out.capacity();
    for (auto _ : state)
    {
        for (MonoString* name : gNames)
        {
            ScriptingStringToUTF8(name, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // The one string is reused for all names, so a changed capacity means its buffer was replaced
    // during the loop.
    gCapacityKept = gCapacityKept && out.capacity() == capacity;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gNames.size()));
}
BENCHMARK(BM_ScriptingStringToUTF8_Names);

void BM_MonoStringToUTF8_Names(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (MonoString* name : gNames)
        {
            // The runtime allocates a new buffer for each call and the caller must release it with
            // mono_free, so both belong to the measured cost.
            char* utf8 = mono_string_to_utf8(name);
            benchmark::DoNotOptimize(utf8);
            mono_free(utf8);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gNames.size()));
}
BENCHMARK(BM_MonoStringToUTF8_Names);

void BM_ScriptingStringToUTF8_1KB(benchmark::State& state)
{
    std::string out;
    out.reserve(2048);
    for (auto _ : state)
    {
        for (MonoString* text : gTexts)
        {
            ScriptingStringToUTF8(text, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gTexts.size()));
}
BENCHMARK(BM_ScriptingStringToUTF8_1KB);

// The same work without the engine: the runtime's conversion, the copy into an engine string, the free.
void BM_MonoStringToUTF8_1KB(benchmark::State& state)
{
    std::string out;
    out.reserve(2048);
    for (auto _ : state)
    {
        for (MonoString* text : gTexts)
        {
            char* utf8 = mono_string_to_utf8(text);
            // The copy goes into space reserved before the loop, so 1024 bytes need no growth and
            // the row pays for the copy alone.
            out.assign(utf8);
            benchmark::DoNotOptimize(out.data());
            mono_free(utf8);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gTexts.size()));
}
BENCHMARK(BM_MonoStringToUTF8_1KB);

void BM_ScriptingInvocationEmptyMethod(benchmark::State& state)
{
    // Built once outside the loop; the row times making the invocation and calling it.
    ScriptingMethod method = {gEmptyMethod, nullptr, false};
    for (auto _ : state)
    {
        ScriptingInvocation invocation(&method);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
BENCHMARK(BM_ScriptingInvocationEmptyMethod);

void BM_BareRuntimeInvokeEmptyMethod(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh slot each pass, as the invocation row also makes its own object each pass.
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(gEmptyMethod, nullptr, nullptr, &exception));
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(BM_BareRuntimeInvokeEmptyMethod);
} // namespace

int main(int argc, char** argv)
{
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!InitializeMono({managed}, managed))
    {
        fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* engine = mono_assembly_open((managed + "/HalvoEngine.dll").c_str(), &status);
    MonoClass* eventClass =
        engine != nullptr ? mono_class_from_name(mono_assembly_get_image(engine), "HalvoEngine", "Event")
                          : nullptr;
    // A static method with an empty body and no parameters.
    gEmptyMethod = eventClass != nullptr
                       ? mono_class_get_method_from_name(eventClass, "Internal_MakeMasterEventCurrent", 0)
                       : nullptr;
    // One test covers a missing assembly, class or method, since each lookup above passes null on
    // to the next.
    if (gEmptyMethod == nullptr)
    {
        fprintf(stderr, "the engine assembly has no empty method to call\n");
        return 1;
    }
    // Needs the started runtime, because the strings are made in its current domain.
    BuildStrings();

    // The runtime's conversions take long enough for the shared machine's load to drift between two
    // benchmarks run one after the other; interleaving their repetitions shares the drift out.
    std::vector<char*> args(argv, argv + argc);
    // A writable array because argv holds char pointers, and static so the pointer stays good for
    // the whole run.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool hasInterleave = false;
    // The 38 characters are the flag's name without its value, so a caller's own setting, even
    // false, counts as given and is left alone.
    for (char* arg : args)
        hasInterleave |= strncmp(arg, "--benchmark_enable_random_interleaving", 38) == 0;
    if (!hasInterleave)
        args.push_back(interleave);
    // argv ends with a null pointer that argc does not count. With the program name alone, args
    // holds the name, the flag and the null, and argc becomes 2.
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    // argv now points into args, so the vector must not grow from here on.
    argv = args.data();
    InitializeBenchmarks(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The limit of a third asks the engine's conversion to take at most a third of the runtime's
    // time.
    reporter.PrintRatio("ScriptingStringToUTF8, 8-64 unit names", "BM_ScriptingStringToUTF8_Names",
                        "BM_MonoStringToUTF8_Names", 1.0 / 3.0);
    printf("%-48s %s\n", "Names converted without heap allocation", gCapacityKept ? "met" : "MISSED");
    reporter.PrintRatio("ScriptingStringToUTF8, 1 KB texts", "BM_ScriptingStringToUTF8_1KB",
                        "BM_MonoStringToUTF8_1KB", 1.10);
    // Allows the wrapper a fifth more time than the bare call.
    reporter.PrintRatio("Empty method through ScriptingInvocation", "BM_ScriptingInvocationEmptyMethod",
                        "BM_BareRuntimeInvokeEmptyMethod", 1.2);
    CleanupMono();
    return 0;
}
