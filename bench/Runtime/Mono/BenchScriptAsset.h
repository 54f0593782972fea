#pragma once
// A script asset of a benchmark's own: its class and its engine messages by index, handed to behaviours by
// the reader below instead of stored script data. RegisterBenchScriptClass stands it in for MonoScript
// (register it before the engine's classes start).

#include <vector>

#include <mono/metadata/class.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace EngineScriptingBench
{
class BenchScript : public EditorExtension
{
public:
    explicit BenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~BenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }
    MonoClass* scriptClass = nullptr;
    int scriptType = 0;
    std::vector<ScriptingMethod*> methods;
};

class BenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        BenchScript* script = dynamic_cast<BenchScript*>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->scriptClass;
        view.scriptType = script->scriptType;
        view.methods = script->methods.data();
        view.methodCount = static_cast<int>(script->methods.size());
        view.scriptName = mono_class_get_name(script->scriptClass);
        view.className = mono_class_get_name(script->scriptClass);
        view.nameSpace = mono_class_get_namespace(script->scriptClass);
        return true;
    }
    ScriptingMethod* FindMethodByName(Object&, const char*) override { return nullptr; }
};

inline void RegisterBenchScriptClass()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(BenchScript),
                          &ProduceObject<BenchScript>, false);
}
} // namespace EngineScriptingBench
