// One frame of an OnGUI with 50 buttons through the GUI manager (its layout pass and its repaint, each with
// the managed BeginGUI, skin and EndGUI around the script's code and one internal call per button) against
// the 100 native button calls the same two passes make, issued from C++ in one OnGUI bracket each
// (goal: at most 3x). The style draws nothing (no device, no background, no text), so both arms measure
// the control logic and its crossings, not drawing.
//
//   bench_gui_buttons [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kButtons = 50;
MonoImage* gScripts = nullptr;
MonoBehaviour* gBehaviour = nullptr;

using EngineScriptingBench::BenchScript;
EngineScriptingBench::BenchScriptReader gReader;

bool Populate()
{
    BenchScript* script = static_cast<BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = mono_class_from_name(gScripts, "HalvoBench", "FiftyButtons");
    if (script->scriptClass == nullptr)
        return false;
    script->methods.assign(kEngineMessageBase, nullptr);
    MonoMethod* onGUI = mono_class_get_method_from_name(script->scriptClass, "OnGUI", 0);
    if (onGUI == nullptr)
        return false;
    script->methods[kScriptOnGUI] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(onGUI);
    Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
        Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
    InitNewGameObject(*gameObject, "FiftyButtons");
    std::string error;
    gBehaviour = static_cast<MonoBehaviour*>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
    return gBehaviour != nullptr && gBehaviour->GetGUINode().IsInList();
}

void BM_FiftyButtonFrame(benchmark::State& state)
{
    for (auto _ : state)
        GUIManager::Repaint();
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_FiftyButtonFrame);

// The native buttons of both passes, each pass in an OnGUI bracket of the GUI state as the manager makes it.
void BM_HundredNativeButtons(benchmark::State& state)
{
    GUIState& gui = GetGUIState();
    ScriptGUIState list;
    GUIStyle style;
    GUIContent content;
    std::vector<Rectf> rects;
    for (int i = 0; i < kButtons; ++i)
        rects.push_back(Rectf(static_cast<float>(10 + (i % 5) * 110), static_cast<float>(10 + (i / 5) * 30), 100.0f,
                              24.0f));
    InputEvent repaint;
    repaint.type = kGUIRepaint;
    int clicks = 0;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            gui.SetEvent(repaint);
            InputEvent& event = gui.GetEvent();
            event.type = pass == 0 ? kGUILayout : kGUIRepaint;
            gui.m_Clip.BeginOnGUI(event);
            gui.BeginOnGUI(list);
            for (int i = 0; i < kButtons; ++i)
                clicks += GUIControls::DoButton(gui, rects[static_cast<size_t>(i)], content, &style) ? 1 : 0;
            gui.EndOnGUI();
            gui.m_Clip.EndOnGUI(event);
        }
    }
    benchmark::DoNotOptimize(clicks);
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_HundredNativeButtons);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject(
        "gui-buttons-bench", managed, HALVO_BENCH_SCRIPTS, "GUIButtonBenchScripts.dll");
    gScripts = EngineScriptingBench::LoadScriptsImage(project, "GUIButtonBenchScripts.dll", [] {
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
        std::fprintf(stderr, "the GUI behaviour could not be made\n");
        return 1;
    }
    // The bench has no built-in skin: BeginGUI's default-skin look-up finds none, which is logged.
    SetConsoleSink(nullptr, nullptr);
    for (int i = 0; i < 10; ++i)
        GUIManager::Repaint();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("A frame of 50 script buttons", "BM_FiftyButtonFrame", "BM_HundredNativeButtons", 3.0);
    benchmark::Shutdown();
    DestroyObjectChecked(gBehaviour->GetGameObjectPtr());
    gBehaviour = nullptr;
    DestroyGUIManager();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
