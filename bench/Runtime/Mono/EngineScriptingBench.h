#pragma once
// The start every engine-assembly benchmark shares: the runtime over the data folder's Managed folder, the
// engine's classes and managers, and a scripting manager that has loaded the engine assembly alone. The
// start's own log lines are dropped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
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

// The manager, or null (said on stderr) when the runtime did not start or the engine assembly did not load.
// The console sink is left dropping lines: the caller restores it once its own set-up is done.
inline MonoManager* Start(const std::string& dataFolder)
{
    const std::string managed = AppendPathName(dataFolder, "Managed");
    if (!InitializeMono({managed}, managed))
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return nullptr;
    }
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    SetProjectFolder(dataFolder);
    SetConsoleSink(&DiscardLog, nullptr);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    manager->SetAssemblyNames({"HalvoEngine.dll"});
    if (manager->ReloadAssembly(manager->BuildAssemblyLoadMask()) != MonoManager::kReloadSucceeded)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the engine assembly did not load\n");
        return nullptr;
    }
    return manager;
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

// Over a started runtime: the engine's classes and managers, and a scripting manager that has loaded the
// engine assembly and the project's scripts assembly scriptsFileName (MakeScriptsProject); answers the
// scripts' class HalvoBench.className, or null (said on stderr).
inline MonoClass* LoadScriptsClass(const std::string& project, const char* scriptsFileName, const char* className)
{
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
    SetProjectFolder(project);
    SetConsoleSink(&DiscardLog, nullptr);
    MonoManager* mono =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kMonoManager, mono);
    mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", scriptsFileName});
    const int loaded = mono->ReloadAssembly(mono->BuildAssemblyLoadMask());
    SetConsoleSink(nullptr, nullptr);
    MonoImage* scripts = mono->GetAssemblyImage(2);
    MonoClass* loops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", className) : nullptr;
    if (loaded != MonoManager::kReloadSucceeded || loops == nullptr)
    {
        std::fprintf(stderr, "the bench scripts did not load (%d)\n", loaded);
        return nullptr;
    }
    return loops;
}
} // namespace EngineScriptingBench
