// HalvoEngine.Object: equality and liveness, names and the text form, search by type, cloning,
// destruction and keeping objects across level loads. These natives take any engine object: no class
// test beyond "is an engine object".

#include <string>

#include <mono/metadata/object.h>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

namespace
{
ScriptingBool Object_CompareBaseObjects(ScriptingObjectWrapper* lhs, ScriptingObjectWrapper* rhs)
{
    return BoolToScriptingBool(CompareBaseObjects(lhs, rhs));
}

// Whether KEPT spells TEXT; only plain ASCII names are compared, any other answers false (and so a new string).
bool SpellsASCII(MonoString* kept, const char* text)
{
    if (kept == nullptr || text == nullptr)
        return false;
    const mono_unichar2* units = mono_string_chars(kept);
    const int length = mono_string_length(kept);
    int i = 0;
    for (; text[i] != '\0'; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 || i >= length || units[i] != byte)
            return false;
    }
    return i == length;
}

MonoString* Object_Internal_GetName(ScriptingObjectWrapper* self, MonoString* kept, MonoString* last)
{
    Object* object = WrapperToObjectOrThrow<Object>(self);
    if (object == nullptr)
        return nullptr;
    const char* name = object->GetName();
    if (SpellsASCII(kept, name))
        return kept;
    return SpellsASCII(last, name) ? last : ScriptingStringNew(name);
}

void Object_Internal_SetName(ScriptingObjectWrapper* self, MonoString* name)
{
    Object* object = WrapperToObjectOrThrow<Object>(self);
    if (object == nullptr)
        return;
    const std::string text = ScriptingStringArg{name}.ToUTF8();
    object->SetName(text.c_str());
}

// "name (type)": a script behaviour shows its script's full class name, anything else its engine class.
MonoString* Object_ToString(ScriptingObjectWrapper* self)
{
    Object* object = WrapperToObject(self);
    if (object == nullptr)
        return ScriptingStringNew("null");
    std::string typeName;
    if (object->GetClassID() == CLASS_MonoBehaviour)
        typeName = static_cast<MonoBehaviour*>(object)->GetScriptFullClassName();
    else
        typeName = "HalvoEngine." + object->GetClassName();
    return ScriptingStringNewFromStdString(std::string(object->GetName()) + " (" + typeName + ")");
}

void Object_DontDestroyOnLoad(ScriptingObjectWrapper* target)
{
    if (Object* object = WrapperToObject(target))
        DontDestroyOnLoad(object);
}

ScriptingObjectWrapper* Object_Internal_CloneSingle(ScriptingObjectWrapper* data)
{
    Object* source = WrapperToObjectOrThrow<Object>(data);
    if (source == nullptr)
        return nullptr;
    return WrapObjectForScripts(CloneObject(source));
}

ScriptingObjectWrapper* Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectWrapper* data,
                                                                          const Vector3f* position,
                                                                          const Quaternionf* rotation)
{
    Object* source = WrapperToObjectOrThrow<Object>(data);
    if (source == nullptr)
        return nullptr;
    return WrapObjectForScripts(CloneObjectAt(source, *position, *rotation));
}

MonoArray* Object_FindObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type);
}

// The id is taken as it stands: a destroyed or never-bound object gives nothing to destroy.
void Object_Destroy(ScriptingObjectWrapper* object, float delay)
{
    DestroyFromScripts(GetInstanceIDFromScriptingWrapper(object), delay);
}

// The flag is for editor assets; the player has no such thing to protect.
void Object_DestroyImmediate(ScriptingObjectWrapper* object, ScriptingBool)
{
    DestroyImmediateFromScripts(WrapperToObject(object));
}

const InternalCallEntry kObjectInternalCalls[] = {
    {"HalvoEngine.Object::CompareBaseObjects", reinterpret_cast<const void*>(&Object_CompareBaseObjects)},
    {"HalvoEngine.Object::Internal_GetName", reinterpret_cast<const void*>(&Object_Internal_GetName)},
    {"HalvoEngine.Object::Internal_SetName", reinterpret_cast<const void*>(&Object_Internal_SetName)},
    {"HalvoEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString)},
    {"HalvoEngine.Object::DontDestroyOnLoad", reinterpret_cast<const void*>(&Object_DontDestroyOnLoad)},
    {"HalvoEngine.Object::Internal_CloneSingle", reinterpret_cast<const void*>(&Object_Internal_CloneSingle)},
    {"HalvoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
     reinterpret_cast<const void*>(&Object_INTERNAL_CALL_Internal_InstantiateSingle)},
    {"HalvoEngine.Object::FindObjectsOfType", reinterpret_cast<const void*>(&Object_FindObjectsOfType)},
    {"HalvoEngine.Object::Destroy", reinterpret_cast<const void*>(&Object_Destroy)},
    {"HalvoEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate)},
};
} // namespace

InternalCallGroup GetObjectInternalCalls()
{
    return {kObjectInternalCalls, sizeof(kObjectInternalCalls) / sizeof(kObjectInternalCalls[0])};
}
