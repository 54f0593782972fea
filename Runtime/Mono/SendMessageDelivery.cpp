/*
 * Delivers queued native messages to scripts: it finds the target by path, turns the argument into
 * managed objects and sends the named message. The argument may be a tree, so boxing recurses
 * through arrays with one set of classes looked up per message. A missing target or receiver ends
 * in a console line, and the entry is not tried again.
 */
#include "Runtime/Mono/SendMessageDelivery.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bounds the recursion in Box. Counting starts at 1 for the argument itself, so an array at depth
// 10 is still created, but its elements, at depth 11, all become null.
const int kMaxArgumentDepth = 10;

struct BoxClasses
{
    MonoClass* int32;
    MonoClass* single;
    MonoClass* object;
};

// The common classes of the loaded engine assembly; the runtime's own before it is loaded.
BoxClasses GetBoxClasses()
{
    BoxClasses classes{mono_get_int32_class(), mono_get_single_class(), mono_get_object_class()};
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        // Each class is replaced on its own, so one the manager has not filled in keeps the
        // runtime's class.
        if (common.int_32 != nullptr)
            classes.int32 = common.int_32;
        if (common.floatSingle != nullptr)
            classes.single = common.floatSingle;
        if (common.systemObject != nullptr)
            classes.object = common.systemObject;
    }
    return classes;
}

MonoObject* Box(MonoDomain* domain, const BoxClasses& classes, const SendMessageValue& value, int depth)
{
    if (depth > kMaxArgumentDepth)
        return nullptr;
    switch (value.type)
    {
    case SendMessageValue::kInteger:
    {
        // mono_value_box copies the bytes at the address it gets, so the value goes through a
        // local of exactly the boxed type's width.
        int32_t integer = value.integer;
        return mono_value_box(domain, classes.int32, &integer);
    }
    case SendMessageValue::kFloat:
    {
        float single = value.floatValue;
        return mono_value_box(domain, classes.single, &single);
    }
    case SendMessageValue::kString:
        return reinterpret_cast<MonoObject*>(ScriptingStringNewWithLength(value.string.data(), value.string.size()));
    case SendMessageValue::kArray:
    {
        MonoArray* array = mono_array_new(domain, classes.object, value.elements.size());
        if (array == nullptr)
            return nullptr;
        // An element that cannot be boxed becomes a null entry and the rest keep their index: an
        // integer 7 followed by an unknown type gives [7, null]. mono_array_setref stores with the
        // write barrier the collector needs.
        for (size_t i = 0; i < value.elements.size(); ++i)
            mono_array_setref(array, i, Box(domain, classes, value.elements[i], depth + 1));
        return reinterpret_cast<MonoObject*>(array);
    }
    default:
        return nullptr;
    }
}
} // namespace

MonoObject* BoxSendMessageArgument(const SendMessageValue& value)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    return Box(domain, GetBoxClasses(), value, 1);
}

void DeliverQueuedSendMessage(const SendMessageQueueEntry& entry)
{
    Transform* transform = FindTransformWithPathFromRoots(entry.objectName.c_str());
    Halvo::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", entry.objectName.c_str());
        return;
    }
    // An argument of an unsupported type is null here, and the message is still sent with it.
    MonoObject* argument = BoxSendMessageArgument(entry.argument);
    if (!SendMessageToGameObject(*gameObject, entry.methodName.c_str(), argument))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", entry.objectName.c_str(),
                      entry.methodName.c_str());
}

void InstallSendMessageDelivery()
{
    SetSendMessageDeliveryHook(&DeliverQueuedSendMessage);
}
