// A seated customer's tap on a floor of six customers (three waiting, three seated) and six plates, from
// scripts: the snapshot saved (the temporary file flushed, the backup kept, the rename), the served
// customer recorded and the transition started; against XmlDocument.Save of the same snapshot (goal: within
// 2x).
//
//   bench_floor_tap [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/PlatformFolders.h"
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

void RunRounds(benchmark::State& state, const char* name)
{
    int rounds = 1;
    void* args[] = {&rounds};
    ScriptingGCUnsafeScope managed;
    EngineScriptingBench::RunManagedLoop(state, Loop(name, 1), args, 1);
}

void BM_SeatedCustomerTap(benchmark::State& state)
{
    RunRounds(state, "Tap");
}
BENCHMARK(BM_SeatedCustomerTap)->Unit(benchmark::kMicrosecond);

void BM_XmlDocumentSaveOfTheSnapshot(benchmark::State& state)
{
    RunRounds(state, "XmlSave");
}
BENCHMARK(BM_XmlDocumentSaveOfTheSnapshot)->Unit(benchmark::kMicrosecond);

// The durable write alone: what of the tap the flush to the disk and the backup's rename cost.
void BM_SafeWriteOfTheSnapshot(benchmark::State& state)
{
    RunRounds(state, "SafeWrite");
}
BENCHMARK(BM_SafeWriteOfTheSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    FirstPassBench::StartOptions options;
    options.gameScripts = true;
    options.benchScriptAssets = false;
    options.userRootInProject = true;
    if (!FirstPassBench::Start(&argc, argv, "floor-tap-bench", "FloorTapBenchScripts.dll", "FloorTapLoops",
                               options))
        return 1;
    gLoops = FirstPassBench::gLoops;
    const std::string& project = FirstPassBench::gProject;
    // The tap's log lines (the transition has no level to load here) go nowhere.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    MonoString* folder = ScriptingStringNewFromStdString(AppendPathName(project, "plain"));
    void* folderArgs[] = {folder};
    int written = -1;
    {
        ScriptingGCUnsafeScope inManaged;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(Loop("Prepare", 1), nullptr, folderArgs, &exception);
        written = exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -100;
    }
    if (written != 6)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the checked tap wrote %d customers (6 wanted, negative when no game was chosen)\n", written);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    int same = 0;
    {
        ScriptingGCUnsafeScope inManaged;
        same = FirstPassBench::CallInt("SameFiles", std::vector<int>());
    }
    // 0 when the bytes differ, -1 when the check raised.
    if (same <= 0)
    {
        std::fprintf(stderr, "the tap's save, the durable write and XmlDocument.Save wrote different bytes\n");
        return 1;
    }
    reporter.PrintRatio("A seated customer's tap, 6 customers and 6 plates", "BM_SeatedCustomerTap",
                        "BM_XmlDocumentSaveOfTheSnapshot", 2.0);
    reporter.PrintRatio("The durable write of the snapshot alone", "BM_SafeWriteOfTheSnapshot",
                        "BM_XmlDocumentSaveOfTheSnapshot");
    reporter.PrintRatio("The tap against its durable write alone", "BM_SeatedCustomerTap", "BM_SafeWriteOfTheSnapshot");
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
