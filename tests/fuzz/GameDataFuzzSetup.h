#pragma once
// What the game-data fuzzer and its seed writer share: the runtime started over the engine assembly, the
// game's two script assemblies and the fuzz script assembly (copied into a project folder of their own),
// and the fuzz class.

#include <cstdlib>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace gamedatafuzz
{
inline bool CopyFile(const std::string& source, const std::string& target)
{
    std::string bytes;
    return ReadStringFromFile(&bytes, source) && WriteBytesToFile(bytes.data(), bytes.size(), target);
}

// The fuzz class, or null when the runtime or the assemblies did not load. project is a fresh folder.
inline MonoClass* StartRuntime(const std::string& project)
{
    setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
    const std::string managed = AppendPathName(project, "Managed");
    CreateDirectory(managed);
    for (const char* game : {"HalvoEngine.dll", "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll"})
    {
        if (!CopyFile(AppendPathName(HALVO_FUZZ_MANAGED_FOLDER, game), AppendPathName(managed, game)))
            return nullptr;
    }
    if (!CopyFile(HALVO_FUZZ_GAME_DATA_SCRIPTS, AppendPathName(managed, "GameDataFuzzScripts.dll")))
        return nullptr;
    if (!InitializeMono({HALVO_FUZZ_MANAGED_FOLDER}, HALVO_FUZZ_MANAGED_FOLDER))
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
    mono->SetAssemblyNames(
        {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll", "GameDataFuzzScripts.dll"});
    if (mono->ReloadAssembly(mono->BuildAssemblyLoadMask()) != MonoManager::kReloadSucceeded)
        return nullptr;
    MonoImage* scripts = mono->GetAssemblyImage(4);
    return scripts != nullptr ? mono_class_from_name(scripts, "HalvoFuzz", "GameDataFuzz") : nullptr;
}

// Calls a static method of the fuzz class; false when it raised.
inline bool Call(MonoClass* klass, const char* name, void** arguments, int count, MonoObject** result = nullptr)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, count);
    if (method == nullptr)
        return false;
    ScriptingGCUnsafeScope managed;
    MonoObject* exception = nullptr;
    MonoObject* answer = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (result != nullptr)
        *result = answer;
    return exception == nullptr;
}
} // namespace gamedatafuzz
