#pragma once
// The start every engine-assembly benchmark shares: the runtime over the data folder's Managed folder, the
// engine's classes and managers, and a scripting manager that has loaded the engine assembly alone. The
// start's own log lines are dropped.

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace EngineScriptingBench
{
inline void DiscardLog(const char*, void*) {}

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
} // namespace EngineScriptingBench
