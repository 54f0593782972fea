// The game's saved game and text table from scripts, against the plain platform calls they are made of:
//   - SaveFloorState's write of 6 customers and 6 plates (the snapshot written, the temporary file flushed
//     to the disk, the backup kept and the rename) against XmlDocument.Save of the same document (goal:
//     within 2x; both files must end with the same bytes);
//   - the text table's parse of 2,000 keys (a log line per key, as the game writes them) against
//     String.Split and a dictionary fill (goal: within 2x).
// The floor's rebuild from the save needs the game's prefabs: bench_floor_load times it in the player.
//
//   bench_floor [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
MonoClass* gLoops = nullptr;

MonoMethod* Loop(const char* name, int parameters)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

// The thread is GC-safe between the bench's calls; managed code runs, and makes objects, only unsafe.
int IntCall(const char* name, void** args, int parameters)
{
    ScriptingGCUnsafeScope managed;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, parameters), nullptr, args, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

void RunRounds(benchmark::State& state, const char* name)
{
    int rounds = 1;
    void* args[] = {&rounds};
    ScriptingGCUnsafeScope managed;
    EngineScriptingBench::RunManagedLoop(state, Loop(name, 1), args, 1);
}

void BM_SaveFloorState(benchmark::State& state)
{
    RunRounds(state, "SaveFloorState");
}
BENCHMARK(BM_SaveFloorState)->Unit(benchmark::kMicrosecond);

void BM_XmlDocumentSave(benchmark::State& state)
{
    RunRounds(state, "XmlSave");
}
BENCHMARK(BM_XmlDocumentSave)->Unit(benchmark::kMicrosecond);

void BM_LoadTable2000(benchmark::State& state)
{
    RunRounds(state, "LoadTable");
}
BENCHMARK(BM_LoadTable2000)->Unit(benchmark::kMicrosecond);

void BM_SplitAndFill2000(benchmark::State& state)
{
    RunRounds(state, "SplitTable");
}
BENCHMARK(BM_SplitAndFill2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    FirstPassBench::StartOptions options;
    options.gameScripts = true;
    options.benchScriptAssets = false;
    if (!FirstPassBench::Start(&argc, argv, "floor-bench", "FloorBenchScripts.dll", "FloorLoops", options))
        return 1;
    gLoops = FirstPassBench::gLoops;
    const std::string& project = FirstPassBench::gProject;
    // The table's log line per key is part of what it costs; its text goes nowhere here.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    MonoString* folder = ScriptingStringNewFromStdString(AppendPathName(project, "save"));
    void* folderArgs[] = {folder};
    const int children = IntCall("PrepareSave", folderArgs, 1);
    const int keys = IntCall("PrepareTable", nullptr, 0);
    if (children != 5 || keys != 2000)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the snapshot has %d children, the table %d keys\n", children, keys);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    // 0 when the bytes differ, -1 when the check raised.
    if (IntCall("SameFiles", nullptr, 0) <= 0)
    {
        std::fprintf(stderr, "the save and XmlDocument.Save wrote different bytes\n");
        return 1;
    }
    reporter.PrintRatio("SaveFloorState, 6 customers and 6 plates", "BM_SaveFloorState", "BM_XmlDocumentSave", 2.0);
    reporter.PrintRatio("LoadTable, 2,000 keys", "BM_LoadTable2000", "BM_SplitAndFill2000", 2.0);
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
