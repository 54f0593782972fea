// The GUI manager's repaint through 10 script behaviours with automatic layout (a layout pass and a paint
// pass, each OnGUI bracketed by the clip stack, the GUI state and the managed BeginGUI and EndGUI) against
// running the same behaviours' OnGUI twice directly (goal: at most 1.5x), and the operator-new calls of
// warm repaints (goal: none).
//
//   bench_gui_dispatch [benchmark options]

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Times ten behaviours that share one script record in two ways: through GUIManager::Repaint, and
// through direct RunOnGUI calls that set the event by hand. main has to start the runtime, load
// the scripts image, set the script reader, install the host and create the GUI manager before
// Populate, which looks up its class in gScripts and checks that each behaviour is in a GUI list.
// gBehaviours then feeds the direct arm and the teardown. The allocation count is taken before the
// benchmarks run and printed after them.
MonoImage* gScripts = nullptr;
const int kBehaviours = 10;

using EngineScriptingBench::BenchScript;
EngineScriptingBench::BenchScriptReader gReader;

std::vector<MonoBehaviour*> gBehaviours;

// Stops at the first missing class, method or component and returns false, on which main exits
// with 1.
bool Populate()
{
    BenchScript* script = static_cast<BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = mono_class_from_name(gScripts, "HalvoBench", "LayoutGUI");
    if (script->scriptClass == nullptr)
        return false;
    // Sizes the table before the indexed store below; the slots other than kScriptOnGUI stay null.
    script->methods.assign(kEngineMessageBase, nullptr);
    MonoMethod* onGUI = mono_class_get_method_from_name(script->scriptClass, "OnGUI", 0);
    if (onGUI == nullptr)
        return false;
    script->methods[kScriptOnGUI] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(onGUI);
    for (int i = 0; i < kBehaviours; ++i)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
        InitNewGameObject(*gameObject, "LayoutGUI");
        std::string error;
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
        // The list check makes the setup fail rather than let the direct arm time a behaviour that
        // has not joined the GUI list.
        if (behaviour == nullptr || !behaviour->GetGUINode().IsInList())
            return false;
        gBehaviours.push_back(behaviour);
    }
    return true;
}

void BM_GUIRepaint(benchmark::State& state)
{
    for (auto _ : state)
        GUIManager::Repaint();
    // An item is one behaviour per iteration, not one OnGUI call. The direct arm counts the same
    // way, so the item rates compare.
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_GUIRepaint);

// What the repaint does at least: each behaviour's OnGUI as the layout pass and as the paint pass runs it.
void BM_OnGUITwiceDirectly(benchmark::State& state)
{
    GUIState& gui = GetGUIState();
    InputEvent repaint;
    repaint.type = kGUIRepaint;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            gui.SetEvent(repaint);
            // Written after SetEvent, which would otherwise put the type back to kGUIRepaint. Pass
            // 0 lays out all ten behaviours before pass 1 paints any, so an iteration makes 2 x 10
            // = 20 RunOnGUI calls.
            gui.GetEvent().type = pass == 0 ? kGUILayout : kGUIRepaint;
            for (MonoBehaviour* behaviour : gBehaviours)
                benchmark::DoNotOptimize(behaviour->RunOnGUI(1, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_OnGUITwiceDirectly);

std::atomic<size_t> gNewCalls{0};
void CountNew(size_t)
{
    // Relaxed order is enough, as only the total is read and no other data is published through
    // it.
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("gui-dispatch-bench", managed,
                                                                          HALVO_BENCH_SCRIPTS, "GUIBenchScripts.dll");
    // Populate's cast of a CLASS_MonoScript object to BenchScript relies on the callbacks
    // registered here.
    gScripts = EngineScriptingBench::LoadScriptsImage(project, "GUIBenchScripts.dll", [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass, nullptr,
                                       nullptr, nullptr);
    });
    if (gScripts == nullptr)
        return 1;
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    CreateGUIManager();
    if (!Populate())
    {
        std::fprintf(stderr, "the GUI behaviours could not be made\n");
        return 1;
    }
    SetConsoleSink(nullptr, nullptr);

    // Warm, then count what the repaints still ask of operator new.
    for (int i = 0; i < 10; ++i)
        GUIManager::Repaint();
    // Installed after the ten warm-up repaints, so first-use allocations stay out. The count is a
    // total: one call per repaint would show as 100.
    SetGlobalNewObserver(&CountNew);
    for (int i = 0; i < 100; ++i)
        GUIManager::Repaint();
    // Removed before the benchmarks, whose own allocations would otherwise be counted.
    SetGlobalNewObserver(nullptr);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Repaint through 10 layout behaviours", "BM_GUIRepaint", "BM_OnGUITwiceDirectly", 1.5);
    const size_t calls = gNewCalls.load();
    // A miss is only printed; the exit code stays 0.
    std::printf("%-48s %8zu operator new calls in 100 warm repaints (goal: 0) %s\n", "Repaint allocations", calls,
                calls == 0 ? "met" : "MISSED");
    benchmark::Shutdown();
    // The objects go while the GUI manager, host and reader are still in place; those are then
    // taken down in the reverse order of their setup, ahead of the runtime.
    for (MonoBehaviour* behaviour : gBehaviours)
        DestroyObjectChecked(behaviour->GetGameObjectPtr());
    gBehaviours.clear();
    DestroyGUIManager();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
