// Script methods called by name: send-message to the script components of game objects, and invokes
// after a delay (optionally repeating) until cancelled.

#include <cstdio>
#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Both bits are set, so a delayed script call is not tied to one kind of frame.
const int kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;
const char* const kScriptMessagesFile = "Runtime/Mono/ScriptMessages";

// A message sent from a receiver nests native frames between the script's frames (about 3.4 KB a level
// in an optimised build, several times that under the sanitizers); a receiver that sends itself again
// without end would overflow the main thread's stack near 2,400 levels. Past the bound the message is
// refused with one error, and so is every message until the outermost one returns: a runaway that sends
// more than once a level unwinds at once instead of running its whole tree.
int gMessageDepth = 0;
// Stays set from the first refusal until the depth is back at zero, which also limits the error to
// one per runaway.
bool gMessageDepthExceeded = false;

// Counts one running message for as long as the object lives, including when the call is left
// early. Copying is forbidden because a copy would lower the count twice for one increase.
class MessageDepthScope
{
public:
    MessageDepthScope() { ++gMessageDepth; }
    ~MessageDepthScope()
    {
        if (--gMessageDepth == 0)
            gMessageDepthExceeded = false;
    }
    MessageDepthScope(const MessageDepthScope&) = delete;
    MessageDepthScope& operator=(const MessageDepthScope&) = delete;
};

// Asked before the scope is opened, so the depth counts only the messages already running. If the
// bound were 3, an outermost message would see 0, its nested ones 1 and 2, and the next would see
// 3 and be refused.
bool MessageDepthAllows(Halvo::GameObject& gameObject, const char* name)
{
    if (gMessageDepth < kMaxMessageDepth && !gMessageDepthExceeded)
        return true;
    if (!gMessageDepthExceeded)
    {
        gMessageDepthExceeded = true;
        LogMessageString(std::string("Message ") + name + " to " + gameObject.GetName() +
                             " not sent: messages are nested more than " + std::to_string(kMaxMessageDepth) +
                             " deep. No message is sent until the outermost one returns.",
                         0, kScriptMessagesFile, __LINE__, kLogModeError, gameObject.GetInstanceID());
    }
    return false;
}

MonoType* FirstParameterType(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    // A null iterator starts the walk at the first parameter. A method without parameters gives
    // null.
    void* iterator = nullptr;
    return signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
}

bool IsPrimitiveCode(int code)
{
    // Relies on the order of Mono's type codes: the range runs from bool and char through the
    // integers to float and double. String comes right after it and is excluded.
    return code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8;
}

// The argument as the parameter takes it, or false when it does not fit.
bool MatchArgument(MonoType* parameter, MonoObject* argument, void*& passed, MonoObject*& converted)
{
    // What passed holds depends on the parameter: the address of the raw value for value types,
    // the object itself for references. That is the form mono_runtime_invoke expects. It means
    // something only when the result is true.
    const int parameterCode = mono_type_get_type(parameter);
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int argumentCode = mono_type_get_type(mono_class_get_type(argumentClass));
    MonoDomain* domain = mono_domain_get();
    // Equal primitive types need no conversion, so the pointer goes straight into the caller's
    // box.
    if (IsPrimitiveCode(parameterCode) && parameterCode == argumentCode)
    {
        passed = mono_object_unbox(argument);
        return true;
    }
    if (parameterCode == MONO_TYPE_R8 && (argumentCode == MONO_TYPE_R4 || argumentCode == MONO_TYPE_I4))
    {
        double value = argumentCode == MONO_TYPE_R4 ? *static_cast<float*>(mono_object_unbox(argument))
                                                    : *static_cast<int32_t*>(mono_object_unbox(argument));
        // The converted value is boxed so that it outlives this function. The caller's converted
        // variable keeps the new box referenced while passed points inside it.
        converted = mono_value_box(domain, mono_get_double_class(), &value);
        passed = mono_object_unbox(converted);
        return true;
    }
    // Narrowing can lose digits: the int 16777217 arrives as 16777216, as a float has 24 bits of
    // precision.
    if (parameterCode == MONO_TYPE_R4 && (argumentCode == MONO_TYPE_R8 || argumentCode == MONO_TYPE_I4))
    {
        float value = argumentCode == MONO_TYPE_R8
                          ? static_cast<float>(*static_cast<double*>(mono_object_unbox(argument)))
                          : static_cast<float>(*static_cast<int32_t*>(mono_object_unbox(argument)));
        converted = mono_value_box(domain, mono_get_single_class(), &value);
        passed = mono_object_unbox(converted);
        return true;
    }
    // The cast cuts towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
    if (parameterCode == MONO_TYPE_I4 && (argumentCode == MONO_TYPE_R8 || argumentCode == MONO_TYPE_R4))
    {
        int32_t value = argumentCode == MONO_TYPE_R8
                            ? static_cast<int32_t>(*static_cast<double*>(mono_object_unbox(argument)))
                            : static_cast<int32_t>(*static_cast<float*>(mono_object_unbox(argument)));
        converted = mono_value_box(domain, mono_get_int32_class(), &value);
        passed = mono_object_unbox(converted);
        return true;
    }
    if (parameterCode == MONO_TYPE_STRING)
    {
        passed = argument;
        return argumentCode == MONO_TYPE_STRING;
    }
    if (parameterCode == MONO_TYPE_VALUETYPE)
    {
        passed = mono_object_unbox(argument);
        // Structs and enums must be of exactly the parameter's class; an int is not accepted for
        // an enum here.
        return mono_class_from_mono_type(parameter) == argumentClass;
    }
    // An object parameter takes anything, with numbers left in their box.
    if (parameterCode == MONO_TYPE_OBJECT)
    {
        passed = argument;
        return true;
    }
    if (parameterCode == MONO_TYPE_CLASS)
    {
        passed = argument;
        // Derived classes and implemented interfaces also fit, as with a managed cast.
        return mono_object_isinst(argument, mono_class_from_mono_type(parameter)) != nullptr;
    }
    // Other parameter kinds, such as arrays and generic instances, and unlisted conversions such
    // as long to int end here. The caller then tries the managed route.
    return false;
}

void InvokeByName(Object* object, void* userData)
{
    // The unchecked cast holds because InvokeDelayed schedules this function only for script
    // behaviours. The instance is tested when the call is due, as it may have gone since
    // scheduling.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByNameIfExists(static_cast<const char*>(userData));
}

void FreeName(void* userData)
{
    // Must stay the counterpart of the new char[] in InvokeDelayed.
    delete[] static_cast<char*>(userData);
}

// Returns 1 for a match, the reverse of strcmp's zero. Names are compared exactly, including case.
int MatchName(void* callUserData, void* matchData)
{
    return strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(matchData)) == 0 ? 1 : 0;
}
} // namespace

// Tries a direct call first, then the managed invokeMember for an argument that does not fit, and
// otherwise logs an error. Null can mean a method without a result, a failure or an exception, so
// callers must look at the exception as well.
MonoObject* CallMethodWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethod* method, MonoObject* argument,
                                           MonoException** exception)
{
    *exception = nullptr;
    MonoObject* instance = behaviour.GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    const int parameterCount = ScriptingMethodGetParameterCount(method);
    // A method without parameters is called even when an argument was sent; the argument is
    // dropped.
    if (parameterCount == 0)
    {
        void* arguments[1] = {nullptr};
        return mono_runtime_invoke(method->monoMethod, instance, arguments, reinterpret_cast<MonoObject**>(exception));
    }
    if (parameterCount == 1 && argument != nullptr)
    {
        void* passed = nullptr;
        MonoObject* converted = nullptr;
        MonoType* parameter = FirstParameterType(method);
        if (parameter != nullptr && MatchArgument(parameter, argument, passed, converted))
        {
            void* arguments[1] = {passed};
            return mono_runtime_invoke(method->monoMethod, instance, arguments,
                                       reinterpret_cast<MonoObject**>(exception));
        }
        // MatchArgument found no fit, so the managed helper gets the behaviour, the method's name
        // and the untouched argument. If the helper is missing, nothing is called or logged.
        MonoManager* manager = GetMonoManagerPtr();
        ScriptingMethod* invokeMember = manager != nullptr ? manager->GetCommonClasses().invokeMember : nullptr;
        if (invokeMember == nullptr)
            return nullptr;
        // The helper is invoked without an instance, so the behaviour travels as its first
        // argument.
        void* arguments[3] = {instance, ScriptingStringNew(ScriptingMethodGetName(method)), argument};
        return mono_runtime_invoke(invokeMember->monoMethod, nullptr, arguments,
                                   reinterpret_cast<MonoObject**>(exception));
    }
    // Reached with two or more parameters, or with one parameter and no argument. In the latter
    // case the text says the function was called with no parameters but requires 1. Overlong names
    // are cut to fit the buffer.
    char buffer[2048];
    const char* name = ScriptingMethodGetName(method);
    const std::string className = behaviour.GetScriptClassNameOfBehaviour();
    if (argument != nullptr)
        snprintf(buffer, sizeof(buffer),
                 "Failed to call function %s of class %s\nCalling function %s with 1 parameter but the function "
                 "requires %d.",
                 name, className.c_str(), name, parameterCount);
    else
        snprintf(buffer, sizeof(buffer),
                 "Failed to call function %s of class %s\nCalling function %s with no parameters but the function "
                 "requires %d.",
                 name, className.c_str(), name, parameterCount);
    ErrorStringObject(buffer, behaviour.GetInstanceID());
    return nullptr;
}

// Calls the method on each script component that has it. The result tells whether any call was
// started, even if that call threw. Inactive objects receive nothing.
bool SendMessageToGameObject(Halvo::GameObject& gameObject, const char* name, MonoObject* argument)
{
    if (!gameObject.IsActive() || name == nullptr)
        return false;
    // Taken up front because a called script may destroy the object, after which only the ID can
    // be used to ask about it.
    const InstanceID id = gameObject.GetInstanceID();
    bool found = false;
    // The count is read again on each pass, since a called script may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() != CLASS_MonoBehaviour)
            continue;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethod* method = behaviour.FindMethod(name);
        if (method == nullptr)
            continue;
        // A refusal ends the whole loop, so the remaining components are skipped too, but calls
        // already made still count as found.
        if (!MessageDepthAllows(gameObject, name))
            return found;
        found = true;
        {
            MessageDepthScope nested;
            CallMethodAndStartCoroutine(behaviour, method, argument);
        }
        // The reference would dangle once the object is gone, so the loop must stop before
        // touching it again.
        if (Object::FindLoadedObjectByID(id) == nullptr)
            return true;
    }
    return found;
}

// Walks from the object to the root by instance ID. An inactive object on the way receives
// nothing, but the climb goes on past it.
bool SendMessageUpwards(Halvo::GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool found = false;
    InstanceID id = gameObject.GetInstanceID();
    while (id != 0)
    {
        Halvo::GameObject* current = dynamic_cast<Halvo::GameObject*>(Object::FindLoadedObjectByID(id));
        if (current == nullptr)
            break;
        found |= SendMessageToGameObject(*current, name, argument);
        // Looked up again because the message may have destroyed the object. The parent is read
        // only now, so a script that moves its object changes which one is visited next.
        current = dynamic_cast<Halvo::GameObject*>(Object::FindLoadedObjectByID(id));
        if (current == nullptr)
            break;
        Transform* transform = current->GetTransformPtr();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        Halvo::GameObject* next = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        // Zero ends the loop when there is no parent or it has no game object.
        id = next != nullptr ? next->GetInstanceID() : 0;
    }
    return found;
}

// Sends to the object first, then to each child's whole subtree before the next child. This
// recursion does not add to the message depth, which counts only script calls still running.
bool BroadcastMessage(Halvo::GameObject& gameObject, const char* name, MonoObject* argument)
{
    const InstanceID id = gameObject.GetInstanceID();
    bool found = SendMessageToGameObject(gameObject, name, argument);
    if (Object::FindLoadedObjectByID(id) == nullptr)
        return found;
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return found;
    const InstanceID transformID = transform->GetInstanceID();
    // Both count and child are read afresh, because scripts below may rearrange the children. One
    // inserted or removed before index i shifts which child comes next.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Halvo::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            found |= BroadcastMessage(*childObject, name, argument);
        // Checked before the loop condition reads the transform again, as a child's script may
        // have destroyed it.
        if (Object::FindLoadedObjectByID(transformID) == nullptr)
            break;
    }
    return found;
}

bool InvokeDelayed(MonoBehaviour& behaviour, const char* name, float time, float repeatRate)
{
    // Zero means a single call. Written as a negated test, it refuses negative rates and NaN as
    // well as tiny ones: 0.5 passes, 0.000005 and -1 raise the script error.
    if (!(repeatRate == 0.0f || repeatRate > 0.00001f))
    {
        ThrowScriptEngineError("Invoke repeat rate has to be larger than 0.00001F)");
        return false;
    }
    if (name == nullptr)
        return false;
    const size_t length = strlen(name);
    // The call runs later, when the caller's string may be gone, so it gets its own copy. "Fire"
    // takes 5 bytes with its terminator. FreeName is handed over with it to release it.
    char* copy = new char[length + 1];
    memcpy(copy, name, length + 1);
    // InvokeByName also serves as the key by which the cancel and query functions below find these
    // calls, so they must all name the same function.
    ScheduleDelayedCall(InvokeByName, PPtr<Object>(&behaviour), time, copy, repeatRate, FreeName, kInvokeMode);
    return true;
}

void CancelInvoke(MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr || name == nullptr)
        return;
    // Cancels the behaviour's calls whose stored name matches. The const_cast only suits the
    // parameter type, since MatchName just reads the name.
    manager->CancelDelayedCall(PPtr<Object>(&behaviour), InvokeByName, MatchName, const_cast<char*>(name));
}

void CancelAllInvokes(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // No matcher is passed, so names play no part, but InvokeByName still limits this to calls
    // made through InvokeDelayed.
    if (manager != nullptr)
        manager->CancelDelayedCall(PPtr<Object>(&behaviour), InvokeByName, nullptr, nullptr);
}

// A null name asks whether any delayed call of this behaviour is pending, whereas CancelInvoke
// ignores a null name.
bool IsInvoking(MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return false;
    return manager->FindDelayedCall(behaviour.GetInstanceID(), InvokeByName, name != nullptr ? MatchName : nullptr,
                                    const_cast<char*>(name)) != nullptr;
}
