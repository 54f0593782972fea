#pragma once
// The start every scripting benchmark shares: the runtime, the engine's classes and managers, and a
// scripting manager that has loaded the engine assembly alone (Start) or with a scripts assembly of the
// benchmark's own (MakeScriptsProject, LoadScriptsImage); then managed loops and natives looked up by name.
// The start's own log lines are dropped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <unistd.h>

namespace EngineScriptingBench
{
inline void DiscardLog(const char*, void*) {}

// A fresh project folder /tmp/halvo-<name>-<pid> whose Managed folder holds the engine assembly of
// managedFolder and the benchmark's own scripts assembly under scriptsFileName. Copy failures are said on
// stderr; the assembly load then reports them.
inline std::string MakeScriptsProject(const char* name, const std::string& managedFolder, const char* scriptsPath,
                                      const char* scriptsFileName)
{
    const auto copy = [](const std::string& source, const std::string& target) {
        std::string bytes;
        if (!ReadStringFromFile(&bytes, source) || !WriteBytesToFile(bytes.data(), bytes.size(), target))
            std::fprintf(stderr, "could not copy %s\n", source.c_str());
    };
    const std::string project = FormatString("/tmp/halvo-%s-%d", name, getpid());
    // One project per run, gone when the run ends, so repeated runs leave nothing in /tmp.
    static std::string s_Project;
    if (s_Project.empty())
        std::atexit([] { DeleteFileOrDirectoryRecursive(s_Project); });
    s_Project = project;
    CreateDirectory(project);
    CreateDirectory(AppendPathName(project, "Managed"));
    copy(AppendPathName(managedFolder, "HalvoEngine.dll"), AppendPathName(project, "Managed/HalvoEngine.dll"));
    copy(scriptsPath, AppendPathName(AppendPathName(project, "Managed"), scriptsFileName));
    return project;
}

// The runtime over managedFolder (its core library and assemblies); false, said on stderr, when it did not
// start.
inline bool StartRuntime(const std::string& managedFolder)
{
    if (InitializeMono({managedFolder}, managedFolder))
        return true;
    std::fprintf(stderr, "the runtime did not start over %s\n", managedFolder.c_str());
    return false;
}

// The engine's classes (registerClasses, when given, replaces some of their callbacks before they are
// initialised), their class initialisers, the manager table and the project folder.
inline void InitializeEngineObjects(const std::string& projectFolder, void (*registerClasses)() = nullptr)
{
    RegisterAllEngineClasses();
    if (registerClasses != nullptr)
        registerClasses();
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
    SetProjectFolder(projectFolder);
}

// A scripting manager, registered in the manager table, that loaded assemblies (an empty list entry is a
// slot left unused); kReloadSucceeded or the reload's failure, said on stderr. The start's own log lines
// are dropped.
inline int LoadAssemblies(MonoManager*& manager, const std::vector<std::string>& names)
{
    SetConsoleSink(&DiscardLog, nullptr);
    manager =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kMonoManager, manager);
    manager->SetAssemblyNames(names);
    const int loaded = manager->ReloadAssembly(manager->BuildAssemblyLoadMask());
    SetConsoleSink(nullptr, nullptr);
    if (loaded != MonoManager::kReloadSucceeded)
        std::fprintf(stderr, "the assemblies did not load (%d)\n", loaded);
    return loaded;
}

// The runtime over the data folder's Managed folder, the engine's objects and a scripting manager that has
// loaded the engine assembly alone; null (said on stderr) when any step failed. The console sink is left
// dropping lines: the caller restores it once its own set-up is done.
inline MonoManager* Start(const std::string& dataFolder)
{
    if (!StartRuntime(AppendPathName(dataFolder, "Managed")))
        return nullptr;
    InitializeEngineObjects(dataFolder);
    MonoManager* manager = nullptr;
    if (LoadAssemblies(manager, {"HalvoEngine.dll"}) != MonoManager::kReloadSucceeded)
        return nullptr;
    SetConsoleSink(&DiscardLog, nullptr);
    return manager;
}

// The native of an internal call by its full name ("HalvoEngine.Material::INTERNAL_CALL_SetColor"), as a
// function of type Function; null when the table has none of that name.
template <class Function> Function FindInternalCall(const char* name)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return reinterpret_cast<Function>(const_cast<void*>(entries[i].function));
    return nullptr;
}

// A static managed loop invoked once an iteration with args; a loop that raises ends the benchmark with an
// error. Each iteration counts itemsPerCall items.
inline void RunManagedLoop(benchmark::State& state, MonoMethod* method, void** args, int64_t itemsPerCall)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, args, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the loop raised");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * itemsPerCall);
}

// Over a started runtime: the engine's objects (InitializeEngineObjects) and a scripting manager that has
// loaded the engine assembly and the project's scripts assembly scriptsFileName (MakeScriptsProject); answers
// the scripts' image, or null (said on stderr).
inline MonoImage* LoadScriptsImage(const std::string& project, const char* scriptsFileName,
                                   void (*registerClasses)() = nullptr)
{
    InitializeEngineObjects(project, registerClasses);
    MonoManager* mono = nullptr;
    if (LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", scriptsFileName}) != MonoManager::kReloadSucceeded)
        return nullptr;
    MonoImage* scripts = mono->GetAssemblyImage(2);
    if (scripts == nullptr)
        std::fprintf(stderr, "the bench scripts did not load\n");
    return scripts;
}

// As LoadScriptsImage; answers the scripts' class HalvoBench.className, or null (said on stderr).
inline MonoClass* LoadScriptsClass(const std::string& project, const char* scriptsFileName, const char* className)
{
    MonoImage* scripts = LoadScriptsImage(project, scriptsFileName);
    MonoClass* loops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", className) : nullptr;
    if (scripts != nullptr && loops == nullptr)
        std::fprintf(stderr, "the bench scripts have no class HalvoBench.%s\n", className);
    return loops;
}
} // namespace EngineScriptingBench
