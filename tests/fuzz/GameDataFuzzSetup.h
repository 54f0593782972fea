#pragma once
// What the game-data fuzzer and its seed writer share: the runtime started over the engine assembly, the
// game's two script assemblies and the fuzz script assembly (copied into a project folder of their own),
// and the fuzz class.

#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "tests/fuzz/FuzzRuntime.h"

namespace gamedatafuzz
{
// The fuzz class, or null when the runtime or the assemblies did not load. project is a fresh folder.
inline MonoClass* StartRuntime(const std::string& project)
{
    return fuzzruntime::StartRuntime(project, HALVO_FUZZ_MANAGED_FOLDER,
                                     {"HalvoEngine.dll", "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll"},
                                     HALVO_FUZZ_GAME_DATA_SCRIPTS, "GameDataFuzzScripts.dll", "GameDataFuzz");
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
