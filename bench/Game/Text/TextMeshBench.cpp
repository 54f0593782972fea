// The bitmap text mesh's rebuild after a text change at 256 glyphs, from scripts, against the plain loop that
// writes the same vertex and texture arrays and assigns each once (goal: within 1.5x); the full build's
// ratio against the same loop is printed too.
//
//   bench_text_meshes [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
const int kGlyphs = 256;

using namespace FirstPassBench;

// Each benchmark runs its managed step in a loop inside the runtime, so the call's own cost stays out.
void RunStep(benchmark::State& state, const char* step)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, step, 0);
    if (method == nullptr)
    {
        state.SkipWithError("no such step");
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("the step threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void BM_TextRebuildMesh(benchmark::State& state)
{
    RunStep(state, "Rebuild");
}
BENCHMARK(BM_TextRebuildMesh)->Unit(benchmark::kMicrosecond);

void BM_TextFullBuild(benchmark::State& state)
{
    RunStep(state, "FullBuild");
}
BENCHMARK(BM_TextFullBuild)->Unit(benchmark::kMicrosecond);

void BM_TextRawLoop(benchmark::State& state)
{
    RunStep(state, "Raw");
}
BENCHMARK(BM_TextRawLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "text-bench", "TextMeshBenchScripts.dll", "TextLoops"))
        return 1;
    if (MakeScript("TextMesh2D") == nullptr || MakeScript("FontData2D") == nullptr)
    {
        std::fprintf(stderr, "the text bench scripts did not load\n");
        return 1;
    }
    InstallHost();

    int glyphs = kGlyphs;
    MonoObject* made = Call("SetUp", &glyphs);
    if (made == nullptr || *static_cast<int*>(mono_object_unbox(made)) != 4 * kGlyphs)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the bench text did not build\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("RebuildMesh after a text change, 256 glyphs", "BM_TextRebuildMesh", "BM_TextRawLoop", 1.5);
    reporter.PrintRatio("full build after a text change, 256 glyphs", "BM_TextFullBuild", "BM_TextRawLoop");
    benchmark::Shutdown();
    Stop();
    return 0;
}
