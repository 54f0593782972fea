// What legacy animation needs of the scripting host: clip events calling script methods, and the script
// behaviours and instance memory that float curves on script fields bind to.

#include "Runtime/Mono/AnimationScripting.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAnimationScriptingFile = "Runtime/Mono/AnimationScripting";

// The argument of a one-parameter event function; false when the parameter type is not one an event
// can pass.
bool AddEventArgument(ScriptingInvocation& invocation, MonoClass* klass, AnimationEvent& event,
                      const CommonScriptingClasses& common, MonoObject*& eventObject)
{
    // The parameter's class picks which field of the event is passed, and the first match wins.
    // Int and enum parameters both receive intParameter.
    if (klass == mono_get_single_class())
        invocation.AddFloat(event.floatParameter);
    else if (klass == mono_get_int32_class())
        invocation.AddInt(event.intParameter);
    else if (klass == mono_get_string_class())
        invocation.AddString(event.data.c_str());
    else if (common.animationEvent != nullptr && klass == common.animationEvent)
    {
        // The managed event only points at the native one. It is handed back through eventObject
        // so that the dispatcher can cut that link after the call; if creation fails, the method
        // receives null.
        eventObject = CreateScriptingObject(common.animationEvent);
        if (eventObject != nullptr)
            SetNativePointerField(eventObject, &event);
        invocation.AddObject(eventObject);
    }
    else if (common.engineObject != nullptr && mono_class_is_subclass_of(klass, common.engineObject, false))
        invocation.AddObject(reinterpret_cast<MonoObject*>(
            WrapObjectByInstanceID(event.objectReferenceParameter.GetInstanceID())));
    else if (mono_class_is_enum(klass))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}

// Calls the named method on each script component of the object that has one, so a single event
// may reach several behaviours. False means that the game object is missing or inactive. True does
// not tell whether a handler was found, ran or threw.
bool DispatchAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& component)
{
    Halvo::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return true;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // By index, the count read each time: a handler may add or remove components.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != CLASS_MonoBehaviour)
            continue;
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject->GetComponentAtIndex(i));
        // A behaviour without a managed instance has nothing to call the method on, so it is
        // passed over silently.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethod* method = behaviour->FindMethod(event.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.logContext = behaviour;
        MonoObject* eventObject = nullptr;
        const int parameters = ScriptingMethodGetParameterCount(method);
        // Methods with two or more parameters leave this false and end in the error below. With
        // one parameter, the check also adds the argument to the invocation.
        bool supported = parameters == 0;
        if (parameters == 1)
            supported = AddEventArgument(invocation, ScriptingMethodGetFirstParameterClass(method), event, common,
                                         eventObject);
        // Only this behaviour is skipped; the loop goes on to the others. No managed event needs
        // detaching here, as an unsupported parameter type creates none.
        if (!supported)
        {
            LogMessageString(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have "
                                          "either 0 or 1 parameters and the parameter can only be: string, float, "
                                          "int, enum, Object and AnimationEvent.",
                                          ScriptingMethodGetName(method),
                                          behaviour->GetScriptClassNameOfBehaviour().c_str()),
                             0, kAnimationScriptingFile, __LINE__, kLogModeError, behaviour->GetInstanceID());
            continue;
        }
        // The earlier setting is saved and put back instead of plain false, so a dispatch made
        // while immediate destruction is already forbidden does not lift the ban for its
        // surroundings.
        const bool wasForbidden = IsDestroyImmediateForbidden();
        SetDestroyImmediateForbidden(true);
        // Set for each handler and cleared after it, so the event does not keep a pointer to the
        // state once the call is over.
        event.sendingState = &state;
        MonoException* exception = nullptr;
        MonoObject* result = invocation.InvokeWithException(&exception);
        SetDestroyImmediateForbidden(wasForbidden);
        // The declared return class must be exactly IEnumerator; a method declared to return a
        // class that implements it is called, but its result starts no coroutine. A throwing or
        // null-returning method starts none either.
        if (exception == nullptr && result != nullptr && common.iEnumerator != nullptr &&
            ScriptingMethodGetReturnClass(method) == common.iEnumerator)
            StartCoroutine(*behaviour, result, method);
        // Cleared only after StartCoroutine, so script code that it runs straight away still finds
        // the sending state.
        event.sendingState = nullptr;
        // Script code may have stored the managed event, and the native one belongs to the caller.
        // With the pointer nulled, a stored copy no longer leads to native memory that may be
        // gone.
        if (eventObject != nullptr)
            SetNativePointerField(eventObject, nullptr);
    }
    return true;
}

// Returns the first match in component order, or null. A component matches by running the same
// script asset, or by being of the script's class or one derived from it: with B derived from A, a
// search for A's script also finds a B component.
Halvo::Component* FindBehaviourWithScript(Halvo::GameObject& gameObject, Object* script)
{
    if (script == nullptr)
        return nullptr;
    // Checked by its real type: an object registered under the script class id need not be a MonoScript.
    MonoScript* monoScript = dynamic_cast<MonoScript*>(script);
    // When the object is no MonoScript, or its class is not available, this is null and only the
    // comparison by instance ID below can match.
    MonoClass* scriptClass = monoScript != nullptr ? monoScript->GetClass() : nullptr;
    const InstanceID scriptID = script->GetInstanceID();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != CLASS_MonoBehaviour)
            continue;
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->GetClass() == nullptr)
            continue;
        // A behaviour running the very script is of its class.
        if (behaviour->GetScript().GetInstanceID() == scriptID)
            return behaviour;
        // The last argument, false, leaves interfaces out of the test, so only the chain of base
        // classes counts.
        if (scriptClass != nullptr &&
            (behaviour->GetClass() == scriptClass || mono_class_is_subclass_of(behaviour->GetClass(), scriptClass, false)))
            return behaviour;
    }
    return nullptr;
}

// Gives the memory of the component's managed object, from the start of the object and including
// its header. The outputs are written only on success; a component that is no script behaviour, or
// has no instance, answers false.
bool GetInstanceRange(Halvo::Component& component, const char*& begin, size_t& size)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return false;
    begin = reinterpret_cast<const char*>(instance);
    // Uses the class of the instance itself, so fields added by a derived script class lie inside
    // the range too.
    size = static_cast<size_t>(mono_class_instance_size(mono_object_get_class(instance)));
    return true;
}
} // namespace

// Connects the animation code to the functions above through function pointers. Clip events go to
// DispatchAnimationEvent, and the two binder hooks find a script behaviour and give the memory its
// fields lie in.
void InstallAnimationScripting()
{
    SetAnimationEventDispatcher(&DispatchAnimationEvent);
    AnimationBinderScriptHooks hooks;
    hooks.findBehaviourWithScript = &FindBehaviourWithScript;
    hooks.getInstanceRange = &GetInstanceRange;
    SetAnimationBinderScriptHooks(hooks);
}
