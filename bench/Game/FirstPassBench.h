#pragma once
// The start the kit and game benchmarks share: the runtime over a scripts project holding the kits' first
// pass (and the game's scripts when asked) and the bench's own scripts (HALVO_BENCH_MANAGED_FOLDER and
// HALVO_BENCH_SCRIPTS are the bench target's), script assets standing in for the kit classes the bench makes
// behaviours of, and the static loops class HalvoBench.<name> of the bench's scripts that the benchmarks
// call.

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/PlatformFolders.h"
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
inline std::string gProject;
inline EngineScriptingBench::BenchScriptReader gReader;

struct StartOptions
{
    // Also the game's own scripts (Assembly-CSharp), loaded after the first pass.
    bool gameScripts = false;
    // The bench's script assets stand in for MonoScript (the kit benches make behaviours of first-pass
    // classes); off, the engine's own MonoScript.
    bool benchScriptAssets = true;
    // The player's user folder inside the project, so saves of the run stay in it.
    bool userRootInProject = false;
    // Run after the engine's objects start and before the assemblies load (a graphics device, say).
    bool (*beforeLoad)() = nullptr;
};

// The benchmark options, the runtime, HalvoEngine, the first pass (and the game's scripts when asked) and
// the scripts file, copied from the build's managed folder into a project of the bench's own; answers false
// (said on stderr) when one did not load or the scripts have no class HalvoBench.<loopsClass>.
inline bool Start(int* argc, char** argv, const char* projectName, const char* scriptsFileName,
                  const char* loopsClass, const StartOptions& options = StartOptions())
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return false;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject(projectName, managed, HALVO_BENCH_SCRIPTS, scriptsFileName);
    std::vector<std::string> assemblies = {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll"};
    if (options.gameScripts)
        assemblies.push_back("Assembly-CSharp.dll");
    for (size_t i = 2; i < assemblies.size(); ++i)
    {
        std::string bytes;
        if (!ReadStringFromFile(&bytes, AppendPathName(managed, assemblies[i])) ||
            !WriteBytesToFile(bytes.data(), bytes.size(),
                              AppendPathName(AppendPathName(project, "Managed"), assemblies[i])))
        {
            std::fprintf(stderr, "%s: could not copy %s\n", projectName, assemblies[i].c_str());
            return false;
        }
    }
    gProject = project;
    if (options.userRootInProject)
        SetPlatformUserRoot(AppendPathName(project, "user"));
    if (options.benchScriptAssets)
        EngineScriptingBench::InitializeEngineObjects(project,
                                                      []
                                                      {
                                                          Object::RegisterClassCallbacks(
                                                              CLASS_MonoScript,
                                                              &EngineScriptingBench::RegisterBenchScriptClass,
                                                              nullptr, nullptr, nullptr);
                                                      });
    else
        EngineScriptingBench::InitializeEngineObjects(project);
    if (options.beforeLoad != nullptr && !options.beforeLoad())
        return false;
    assemblies.push_back(scriptsFileName);
    MonoManager* mono = nullptr;
    // The second slot is the editor's, unused by a player.
    if (EngineScriptingBench::LoadAssemblies(mono, assemblies) != MonoManager::kReloadSucceeded)
        return false;
    gFirstPass = mono->GetAssemblyImage(2);
    gScripts = mono->GetAssemblyImage(static_cast<int>(assemblies.size()) - 1);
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
