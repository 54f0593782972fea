// HalvoEngine.Component: the owning game object, the sibling shortcuts, the component searches and
// messages. Every call but get_gameObject works on the game object and refuses a detached component.

#include <string>

#include <mono/metadata/object.h>

#include "Runtime/ExportGenerated/ComponentShortcuts.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"

namespace
{
// The game object of the component behind self, or null with the exception pending: the null reference
// for a missing component, HalvoException for a detached one.
Halvo::GameObject* AttachedGameObject(ScriptingObjectWrapper* self)
{
    // Two separate failures end in null here. A missing component has its exception raised by the
    // conversion, and a detached one has it raised below. Callers therefore just return on null
    // and must not raise another.
    Halvo::Component* component = WrapperToObjectOrThrow<Halvo::Component>(self);
    if (component == nullptr)
        return nullptr;
    Halvo::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        ThrowScriptEngineError("The component is not attached to any game object!");
    return gameObject;
}

// Skips AttachedGameObject on purpose of its contract: a detached component is no error here, and
// its null game object pointer goes straight to the wrapping call.
ScriptingObjectWrapper* Component_get_gameObject(ScriptingObjectWrapper* self)
{
    Halvo::Component* component = WrapperToObjectOrThrow<Halvo::Component>(self);
    if (component == nullptr)
        return nullptr;
    return WrapObjectForScripts(component->GetGameObjectPtr());
}

// One function is instantiated per pair of rule and class id, because an internal call receives
// only self and could not be told at run time which property was read. The template arguments
// carry that choice.
template <ComponentSearchRule Rule, int ClassID> ScriptingObjectWrapper* Component_Shortcut(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    return FindShortcutComponent<Rule, ClassID>(*gameObject);
}

MonoObject* Component_GetComponent(ScriptingObjectWrapper* self, MonoReflectionType* type)
{
    Halvo::GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // The type is passed on unexamined; a null or unsuitable one is left to the search to handle.
    return GetComponentByScriptingType(*gameObject, type);
}

// Shares the self check with the single search, but returns an array. A null result from this
// function itself means that an exception is pending, not that nothing was found.
MonoArray* Component_GetComponents(ScriptingObjectWrapper* self, MonoReflectionType* type)
{
    Halvo::GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentsByScriptingType(*gameObject, type, false, false, true);
}

// The options are accepted and change nothing: a message nobody takes is not reported.
void Component_SendMessage(ScriptingObjectWrapper* self, MonoString* methodName, MonoObject* value, int)
{
    Halvo::GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return;
    // The UTF-8 copy is a named local because the send takes a bare char pointer, which has to
    // stay valid while the script's handler runs.
    const std::string name = ScriptingStringArg{methodName}.ToUTF8();
    SendMessageToGameObject(*gameObject, name.c_str(), value);
}

// Adjacent string literals join, so "get_light" becomes "HalvoEngine.Component::get_light", paired
// with the address of Component_Shortcut<kExactComponentClass, CLASS_Light>.
#define HALVO_SHORTCUT(member, rule, classID)                                                              \
    {                                                                                                      \
        "HalvoEngine.Component::" member, reinterpret_cast<const void*>(&Component_Shortcut<rule, classID>) \
    }

// Each name must match the managed class and method exactly, as the runtime binds by that text.
// The rule in a shortcut row decides what is found: get_collider accepts a component whose class
// derives from CLASS_Collider, while get_light passes over a class derived from CLASS_Light.
const InternalCallEntry kComponentInternalCalls[] = {
    {"HalvoEngine.Component::get_gameObject", reinterpret_cast<const void*>(&Component_get_gameObject)},
    HALVO_SHORTCUT("get_transform", kExactComponentClass, CLASS_Transform),
    HALVO_SHORTCUT("get_camera", kExactComponentClass, CLASS_Camera),
    HALVO_SHORTCUT("get_light", kExactComponentClass, CLASS_Light),
    HALVO_SHORTCUT("get_animation", kExactComponentClass, CLASS_Animation),
    HALVO_SHORTCUT("get_rigidbody", kDerivedComponentClass, CLASS_Rigidbody),
    HALVO_SHORTCUT("get_renderer", kDerivedComponentClass, CLASS_Renderer),
    HALVO_SHORTCUT("get_audio", kDerivedComponentClass, CLASS_AudioSource),
    HALVO_SHORTCUT("get_collider", kDerivedComponentClass, CLASS_Collider),
    HALVO_SHORTCUT("get_particleEmitter", kDerivedComponentClass, CLASS_ParticleEmitter),
    HALVO_SHORTCUT("get_guiText", kDerivedComponentClass, CLASS_GUIText),
    HALVO_SHORTCUT("get_guiTexture", kDerivedComponentClass, CLASS_GUITexture),
    {"HalvoEngine.Component::GetComponent", reinterpret_cast<const void*>(&Component_GetComponent)},
    {"HalvoEngine.Component::GetComponents", reinterpret_cast<const void*>(&Component_GetComponents)},
    {"HalvoEngine.Component::SendMessage", reinterpret_cast<const void*>(&Component_SendMessage)},
};

#undef HALVO_SHORTCUT
} // namespace

InternalCallGroup GetComponentInternalCalls()
{
    // Dividing the table's size by that of one row keeps the count in step with the rows. The
    // table is static, so the pointer stays valid after the return.
    return {kComponentInternalCalls, sizeof(kComponentInternalCalls) / sizeof(kComponentInternalCalls[0])};
}
