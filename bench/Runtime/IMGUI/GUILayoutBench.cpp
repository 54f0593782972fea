// A layout event of 300 items through the managed automatic layout (a new tree of items, then the measuring
// and arranging passes of both axes) against the same arithmetic over plain managed arrays (goal: within
// 4x), and the managed bytes one such layout event allocates. The reads of one style margin over the same
// 300 items show what a single crossing into the engine costs: a new item reads its style's four sizes.
//
//   bench_gui_layout [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kItems = 300;
MonoMethod* gEngine = nullptr;
MonoMethod* gArrays = nullptr;

void BM_LayoutEvent300(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, gEngine, nullptr, kItems);
}
BENCHMARK(BM_LayoutEvent300);

void BM_ArrayLayout300(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, gArrays, nullptr, kItems);
}
BENCHMARK(BM_ArrayLayout300);

MonoMethod* gReads = nullptr;
void BM_MarginReads300(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, gReads, nullptr, kItems);
}
BENCHMARK(BM_MarginReads300);

MonoMethod* Method(MonoClass* klass, const char* name)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, 0);
    if (method == nullptr)
        std::fprintf(stderr, "the bench scripts have no LayoutEvent.%s\n", name);
    return method;
}

bool Invoke(MonoMethod* method, MonoObject** result = nullptr)
{
    MonoObject* exception = nullptr;
    MonoObject* value = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        std::fprintf(stderr, "the bench scripts raised\n");
        return false;
    }
    if (result != nullptr)
        *result = value;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("gui-layout-bench", managed,
                                                                          HALVO_BENCH_SCRIPTS, "GUILayoutBenchScripts.dll");
    MonoClass* layout = EngineScriptingBench::LoadScriptsClass(project, "GUILayoutBenchScripts.dll", "LayoutEvent");
    if (layout == nullptr)
        return 1;
    SetConsoleSink(nullptr, nullptr);
    // The root is laid out within the screen.
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(768, 1024);
    CreateGUIState();
    MonoMethod* setup = Method(layout, "Setup");
    MonoMethod* bytes = Method(layout, "BytesPerEvent");
    gEngine = Method(layout, "Engine");
    gArrays = Method(layout, "Arrays");
    gReads = Method(layout, "MarginReads");
    MonoObject* allocated = nullptr;
    if (setup == nullptr || bytes == nullptr || gEngine == nullptr || gArrays == nullptr || !Invoke(setup) ||
        !Invoke(bytes, &allocated))
        return 1;
    const long long perEvent = *static_cast<long long*>(mono_object_unbox(allocated));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Layout event of 300 items", "BM_LayoutEvent300", "BM_ArrayLayout300", 4.0);
    std::printf("%-48s %8lld managed bytes per layout event (%lld per item)\n", "Layout event allocations", perEvent,
                perEvent / kItems);
    benchmark::Shutdown();
    DestroyGUIState();
    ReleaseScreenManager();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
