#pragma once
// What the script-field fuzzer and its seed writer share: the runtime started over the engine assembly
// and the fuzz script assembly (copied into a project folder of their own), the fuzz class, and the
// write and read passes over one of its instances.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace scriptfieldfuzz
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
    if (!CopyFile(AppendPathName(HALVO_FUZZ_MANAGED_FOLDER, "HalvoEngine.dll"),
                  AppendPathName(managed, "HalvoEngine.dll")) ||
        !CopyFile(HALVO_FUZZ_FIELD_SCRIPTS, AppendPathName(managed, "ScriptFieldFuzzScripts.dll")))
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
    mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "ScriptFieldFuzzScripts.dll"});
    if (mono->ReloadAssembly(mono->BuildAssemblyLoadMask()) != MonoManager::kReloadSucceeded)
        return nullptr;
    MonoImage* scripts = mono->GetAssemblyImage(2);
    return scripts != nullptr ? mono_class_from_name(scripts, "HalvoFuzz", "FuzzFields") : nullptr;
}

inline MonoObject* NewInstance(MonoClass* klass)
{
    MonoObject* instance = CreateScriptingObject(klass);
    if (instance != nullptr)
        RunDefaultConstructorLogException(instance);
    return instance;
}

inline std::vector<uint8_t> WriteFields(MonoObject* instance, MonoClass* klass)
{
    dynamic_array<uint8_t> data;
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        TransferScriptInstance(transfer, instance, klass);
        transfer.GetCache().Complete();
    }
    return std::vector<uint8_t>(data.begin(), data.end());
}

inline void ReadFields(MonoObject* instance, MonoClass* klass, const uint8_t* bytes, size_t size)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes, bytes + size);
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, data.size());
    TransferScriptInstance(transfer, instance, klass);
    transfer.GetCache().End();
}
} // namespace scriptfieldfuzz
