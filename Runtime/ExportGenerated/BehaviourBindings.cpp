// HalvoEngine.Behaviour, HalvoEngine.MonoBehaviour, and the script-owned records reached from them
// (HalvoEngine.Coroutine, HalvoEngine.ScriptableObject).

#include <string>

#include <mono/metadata/object.h>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A method name as the runtime copies it, freed with the runtime's own free; null for a null string or
// one the runtime cannot convert.
class RuntimeNameCopy
{
public:
    // Converts once, on construction. A null string is not given to the runtime at all, and either
    // kind of failure leaves m_Text null for the caller to deal with.
    explicit RuntimeNameCopy(MonoString* name) : m_Text(name != nullptr ? mono_string_to_utf8(name) : nullptr)
    {
    }
    ~RuntimeNameCopy()
    {
        if (m_Text != nullptr)
            mono_free(m_Text);
    }
    // Copying is ruled out because two objects holding the same pointer would both free it.
    RuntimeNameCopy(const RuntimeNameCopy&) = delete;
    RuntimeNameCopy& operator=(const RuntimeNameCopy&) = delete;

    // The pointer may be null, and it is valid only while this object lives.
    const char* c_str() const { return m_Text; }

private:
    // Owned by this object from construction until the destructor frees it.
    char* m_Text;
};

void Behaviour_set_enabled(ScriptingObjectWrapper* self, ScriptingBool value)
{
    Behaviour* behaviour = WrapperToObjectOrThrow<Behaviour>(self);
    if (behaviour == nullptr)
        return;
    behaviour->SetEnabled(ScriptingBoolToBool(value));
}

ScriptingBool Behaviour_get_enabled(ScriptingObjectWrapper* self)
{
    Behaviour* behaviour = WrapperToObjectOrThrow<Behaviour>(self);
    // A behaviour that cannot be reached reads as disabled.
    return BoolToScriptingBool(behaviour != nullptr && behaviour->GetEnabled());
}

// The script component is made by the engine, which binds the managed object to it: the managed
// constructor has nothing to do.
void MonoBehaviour_CUSTOM_ctor(ScriptingObjectWrapper*) {}

MonoObject* MonoBehaviour_StartCoroutine(ScriptingObjectWrapper* self, MonoString* methodName,
                                         MonoObject* value)
{
    // The name is checked before `this`, so a call with both bad reports the null argument. The
    // return keeps the null string from going any further.
    if (methodName == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return nullptr;
    }
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    RuntimeNameCopy name(methodName);
    // Null strings were refused above, so this catches only a name the runtime could not convert;
    // the script gets null and this function raises nothing for it.
    if (name.c_str() == nullptr)
        return nullptr;
    return StartCoroutineByName(*behaviour, name.c_str(), value);
}

// Takes the routine object itself where StartCoroutine takes a method name, so no text is
// converted. The order is the same: argument first, then `this`.
MonoObject* MonoBehaviour_StartCoroutine_Auto(ScriptingObjectWrapper* self, MonoObject* routine)
{
    if (routine == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return nullptr;
    }
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    return StartCoroutineManaged(*behaviour, routine);
}

// Converts `this` first and raises nothing of its own for a null name, unlike StartCoroutine.
void MonoBehaviour_StopCoroutine(ScriptingObjectWrapper* self, MonoString* methodName)
{
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return;
    const std::string name = ScriptingStringArg{methodName}.ToUTF8();
    StopCoroutine(*behaviour, name.c_str());
}

// A null name schedules nothing (there is nothing to call); the repeat rate is checked first all the same.
void InvokeByName(ScriptingObjectWrapper* self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return;
    // RuntimeNameCopy can hand on a null pointer, which a std::string cannot hold apart from an
    // empty one. InvokeDelayed therefore still sees that there was no name.
    RuntimeNameCopy name(methodName);
    InvokeDelayed(*behaviour, name.c_str(), time, repeatRate);
}

// Shares InvokeByName with InvokeRepeating; a repeat rate of 0 is what makes this the single call.
void MonoBehaviour_Invoke(ScriptingObjectWrapper* self, MonoString* methodName, float time)
{
    InvokeByName(self, methodName, time, 0.0f);
}

// The rate is passed on as given, with no range check at this level.
void MonoBehaviour_InvokeRepeating(ScriptingObjectWrapper* self, MonoString* methodName, float time,
                                   float repeatRate)
{
    InvokeByName(self, methodName, time, repeatRate);
}

// A null name matches no pending call.
void MonoBehaviour_CancelInvoke(ScriptingObjectWrapper* self, MonoString* methodName)
{
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    // `this` has already been converted by now, so a null name does not hide a bad object: the
    // throwing conversion has run either way.
    if (behaviour == nullptr || methodName == nullptr)
        return;
    const std::string name = ScriptingStringArg{methodName}.ToUTF8();
    CancelInvoke(*behaviour, name.c_str());
}

ScriptingBool MonoBehaviour_get_useGUILayout(ScriptingObjectWrapper* self)
{
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    return BoolToScriptingBool(behaviour != nullptr && behaviour->GetUseGUILayout());
}

void MonoBehaviour_set_useGUILayout(ScriptingObjectWrapper* self, ScriptingBool value)
{
    MonoBehaviour* behaviour = WrapperToObjectOrThrow<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return;
    behaviour->SetUseGUILayout(ScriptingBoolToBool(value));
}

// Has the void* shape that the release queue stores. The cast is valid only for a Coroutine
// pointer, which is what the handle's native field must hold.
void ReleaseCoroutineRecord(void* record)
{
    ReleaseCoroutineFromManaged(static_cast<Coroutine*>(record));
}

// Reached from the handle's finaliser, which runs on the runtime's finaliser thread: there the record is
// only queued for the main thread, which owns the coroutine lists. The field is cleared so that the claim
// is handed back once.
void Coroutine_ReleaseCoroutine(MonoObject* self)
{
    // Here `self` is the coroutine's managed handle, not an engine object wrapper, so the record
    // is read straight from its field. Null means the claim was already handed back, and a
    // repeated call ends there.
    void* record = GetNativePointerField(self);
    if (record == nullptr)
        return;
    SetNativePointerField(self, nullptr);
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        // Only the function and the native record are queued. Nothing in the queue refers to the
        // managed handle, which is being finalised.
        QueueMainThreadRelease(&ReleaseCoroutineRecord, record);
        return;
    }
    // On the main thread, releases queued earlier by the finaliser are run before this one.
    RunQueuedMainThreadReleases();
    ReleaseCoroutineRecord(record);
}

// Maps managed names to functions with their signatures cast away, so a mismatch with the managed
// side does not show at compile time. The ScriptableObject row points directly at an engine
// function, with no wrapper in between.
const InternalCallEntry kBehaviourInternalCalls[] = {
    {"HalvoEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
    {"HalvoEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_get_enabled)},
    {"HalvoEngine.MonoBehaviour::.ctor", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_ctor)},
    {"HalvoEngine.MonoBehaviour::StartCoroutine",
     reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine)},
    {"HalvoEngine.MonoBehaviour::StartCoroutine_Auto",
     reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine_Auto)},
    {"HalvoEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutine)},
    {"HalvoEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&MonoBehaviour_Invoke)},
    {"HalvoEngine.MonoBehaviour::InvokeRepeating",
     reinterpret_cast<const void*>(&MonoBehaviour_InvokeRepeating)},
    {"HalvoEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CancelInvoke)},
    {"HalvoEngine.MonoBehaviour::get_useGUILayout",
     reinterpret_cast<const void*>(&MonoBehaviour_get_useGUILayout)},
    {"HalvoEngine.MonoBehaviour::set_useGUILayout",
     reinterpret_cast<const void*>(&MonoBehaviour_set_useGUILayout)},
    {"HalvoEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_ReleaseCoroutine)},
    {"HalvoEngine.ScriptableObject::Internal_CreateScriptableObject",
     reinterpret_cast<const void*>(&CreateScriptableObjectFromManaged)},
};
} // namespace

// Hands out the address of a static table, which outlives the call, and a count taken from the
// array's size so that new rows are picked up.
InternalCallGroup GetBehaviourInternalCalls()
{
    return {kBehaviourInternalCalls, sizeof(kBehaviourInternalCalls) / sizeof(kBehaviourInternalCalls[0])};
}
