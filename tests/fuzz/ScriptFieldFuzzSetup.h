#pragma once
// What the script-field fuzzer and its seed writer share: the runtime started over the engine assembly
// and the fuzz script assembly (copied into a project folder of their own), the fuzz class, and the
// write and read passes over one of its instances.

#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "tests/fuzz/FuzzRuntime.h"

namespace scriptfieldfuzz
{
// The fuzz class, or null when the runtime or the assemblies did not load. project is a fresh folder.
inline MonoClass* StartRuntime(const std::string& project)
{
    return fuzzruntime::StartRuntime(project, HALVO_FUZZ_MANAGED_FOLDER, {"HalvoEngine.dll"}, HALVO_FUZZ_FIELD_SCRIPTS,
                                     "ScriptFieldFuzzScripts.dll", "FuzzFields");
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
