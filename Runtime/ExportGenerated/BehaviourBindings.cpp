// HalvoEngine.Behaviour, HalvoEngine.MonoBehaviour, and the script-owned records reached from them
// (HalvoEngine.Coroutine, HalvoEngine.ScriptableObject).

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
void Behaviour_set_enabled(ScriptingObjectWrapper* self, ScriptingBool value)
{
    Behaviour* behaviour = WrapperToObjectOrThrow<Behaviour>(self);
    if (behaviour == nullptr)
        return;
    behaviour->SetEnabled(ScriptingBoolToBool(value));
}

const InternalCallEntry kBehaviourInternalCalls[] = {
    {"HalvoEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
};
} // namespace

InternalCallGroup GetBehaviourInternalCalls()
{
    return {kBehaviourInternalCalls, sizeof(kBehaviourInternalCalls) / sizeof(kBehaviourInternalCalls[0])};
}
