#pragma once
// The runtime a fuzzer over managed code starts: the named assemblies of the build's managed folder and
// the fuzzer's own script assembly copied into a project folder of its own, the engine's classes and a
// MonoManager loading them in that order (the second slot is the editor's, unused), and the fuzz class.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <mono/metadata/class.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace fuzzruntime
{
inline bool CopyFile(const std::string& source, const std::string& target)
{
    std::string bytes;
    return ReadStringFromFile(&bytes, source) && WriteBytesToFile(bytes.data(), bytes.size(), target);
}

// HalvoFuzz.<fuzzClass> of the script assembly scriptsPath (saved as scriptsName), loaded after the
// managed folder's assemblies (HalvoEngine.dll first); null when the runtime or an assembly did not load.
// project is a fresh folder.
inline MonoClass* StartRuntime(const std::string& project, const char* managedFolder,
                               std::initializer_list<const char*> assemblies, const char* scriptsPath,
                               const char* scriptsName, const char* fuzzClass)
{
    setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
    const std::string managed = AppendPathName(project, "Managed");
    CreateDirectory(managed);
    std::vector<std::string> names;
    for (const char* assembly : assemblies)
    {
        if (!CopyFile(AppendPathName(managedFolder, assembly), AppendPathName(managed, assembly)))
            return nullptr;
        names.push_back(assembly);
        if (names.size() == 1)
            names.push_back("Unused.dll");
    }
    if (!CopyFile(scriptsPath, AppendPathName(managed, scriptsName)))
        return nullptr;
    names.push_back(scriptsName);
    if (!InitializeMono({managedFolder}, managedFolder))
        return nullptr;
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
    SetProjectFolder(project);
    MonoManager* mono =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    if (mono == nullptr)
        return nullptr;
    mono->SetAssemblyNames(names);
    if (mono->ReloadAssembly(mono->BuildAssemblyLoadMask()) != MonoManager::kReloadSucceeded)
        return nullptr;
    MonoImage* scripts = mono->GetAssemblyImage(static_cast<int>(names.size()) - 1);
    return scripts != nullptr ? mono_class_from_name(scripts, "HalvoFuzz", fuzzClass) : nullptr;
}
} // namespace fuzzruntime
