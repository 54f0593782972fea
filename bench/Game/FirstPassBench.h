#pragma once
// The start the kit benchmarks share: the runtime over a scripts project holding the kits' first pass and
// the bench's own scripts (HALVO_BENCH_MANAGED_FOLDER, HALVO_BENCH_SCRIPTS and HALVO_BENCH_FIRSTPASS are
// the bench target's), script assets standing in for the kit classes the bench makes behaviours of, and the
// static loops class HalvoBench.<name> of the bench's scripts that the benchmarks call.

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace FirstPassBench
{
inline MonoImage* gFirstPass = nullptr;
inline MonoImage* gScripts = nullptr;
inline MonoClass* gLoops = nullptr;
inline EngineScriptingBench::BenchScriptReader gReader;

// The benchmark options, the runtime, HalvoEngine, the first pass and the scripts file; answers false (said
// on stderr) when one did not load or the scripts have no class HalvoBench.<loopsClass>.
inline bool Start(int* argc, char** argv, const char* projectName, const char* scriptsFileName,
                  const char* loopsClass)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return false;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject(projectName, managed, HALVO_BENCH_SCRIPTS, scriptsFileName);
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(),
                          AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(
        project,
        []
        {
            Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass,
                                           nullptr, nullptr, nullptr);
        });
    MonoManager* mono = nullptr;
    // The second slot is the editor's, unused by a player.
    if (EngineScriptingBench::LoadAssemblies(
            mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll", scriptsFileName}) !=
        MonoManager::kReloadSucceeded)
        return false;
    gFirstPass = mono->GetAssemblyImage(2);
    gScripts = mono->GetAssemblyImage(3);
    gLoops = gScripts != nullptr ? mono_class_from_name(gScripts, "HalvoBench", loopsClass) : nullptr;
    if (gFirstPass == nullptr || gLoops == nullptr)
    {
        std::fprintf(stderr, "%s: the first pass or HalvoBench.%s did not load\n", projectName, loopsClass);
        return false;
    }
    return true;
}

// A script asset for the class NAME of IMAGE (the first pass when null), listing no engine messages: the
// loops drive the behaviours. Null when there is no such class.
inline EngineScriptingBench::BenchScript* MakeScript(const char* name, int scriptType = 0,
                                                     MonoImage* image = nullptr)
{
    MonoClass* klass = mono_class_from_name(image != nullptr ? image : gFirstPass, "", name);
    if (klass == nullptr)
    {
        std::fprintf(stderr, "no class %s for a bench script\n", name);
        return nullptr;
    }
    auto* script = static_cast<EngineScriptingBench::BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    script->scriptType = scriptType;
    script->methods.assign(kEngineMessageBase, nullptr);
    return script;
}

// The behaviour managers and the script host, with the engine's log kept off the benchmark output (until
// the caller sets another sink).
inline void InstallHost()
{
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
}

inline void Stop()
{
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
}

inline MonoMethod* Loop(const char* name, int parameters = 0)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

// The loop's answer, null when it raised.
inline MonoObject* Call(const char* name, void* argument = nullptr)
{
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, argument == nullptr ? 0 : 1), nullptr,
                                             argument == nullptr ? nullptr : arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

// The loop's int answer, -1 when it raised.
inline int CallInt(const char* name, std::vector<int> arguments)
{
    std::vector<void*> pointers;
    for (int& argument : arguments)
        pointers.push_back(&argument);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, static_cast<int>(arguments.size())), nullptr,
                                             pointers.empty() ? nullptr : pointers.data(), &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

inline int CallInt(const char* name, int argument)
{
    return CallInt(name, std::vector<int>{argument});
}

// True when the loop did not raise.
inline bool CallVoid(const char* name)
{
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Loop(name), nullptr, nullptr, &exception);
    return exception == nullptr;
}
} // namespace FirstPassBench
