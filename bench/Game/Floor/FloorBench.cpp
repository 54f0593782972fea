// The game's saved game and text table from scripts, against the plain platform calls they are made of:
//   - SaveFloorState's write of 6 customers and 6 plates (the document built, the temporary file flushed
//     to the disk, the backup kept and the rename) against XmlDocument.Save of the same document (goal:
//     within 2x);
//   - the text table's parse of 2,000 keys (a log line per key, as the game writes them) against
//     String.Split and a dictionary fill (goal: within 2x).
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

bool CopyInto(const std::string& from, const std::string& to)
{
    std::string bytes;
    return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject("floor-bench", managed, HALVO_BENCH_SCRIPTS, "FloorBenchScripts.dll");
    for (const char* game : {"Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll"})
    {
        if (!CopyInto(AppendPathName(managed, game), AppendPathName(AppendPathName(project, "Managed"), game)))
        {
            std::fprintf(stderr, "could not copy %s\n", game);
            return 1;
        }
    }
    EngineScriptingBench::InitializeEngineObjects(project);
    MonoManager* mono = nullptr;
    // The second slot is the editor's, unused by a player.
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "Assembly-CSharp.dll", "FloorBenchScripts.dll"}) !=
        MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* scripts = mono->GetAssemblyImage(4);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "FloorLoops") : nullptr;
    if (gLoops == nullptr)
    {
        std::fprintf(stderr, "the bench scripts did not load\n");
        return 1;
    }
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
    reporter.PrintRatio("SaveFloorState, 6 customers and 6 plates", "BM_SaveFloorState", "BM_XmlDocumentSave", 2.0);
    reporter.PrintRatio("LoadTable, 2,000 keys", "BM_LoadTable2000", "BM_SplitAndFill2000", 2.0);
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
