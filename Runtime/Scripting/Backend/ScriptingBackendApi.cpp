/*
 * Wraps the Mono embedding API in functions that accept null and answer with null, zero or false.
 * Mono methods are handed out as ScriptingMethod pointers from the registry owned by MonoManager,
 * so the functions that look them up find nothing while there is no manager. Creating an object
 * and running its constructor are separate steps, and the caller decides whether a constructor's
 * exception is returned or logged.
 */
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ScriptingMethodRegistry* GetMethodRegistry()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetScriptingMethodRegistry() : nullptr;
}

// Mono lists only the methods the class itself declares, which suits constructors because they are
// not inherited. A static constructor is named ".cctor" and does not match.
MonoMethod* FindDefaultConstructor(MonoClass* klass)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature != nullptr && mono_signature_get_param_count(signature) == 0)
            return method;
    }
    return nullptr;
}
} // namespace

// The object's fields are zeroed and no constructor has run; RunDefaultConstructor does that.
MonoObject* CreateScriptingObject(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

void RunDefaultConstructor(MonoObject* object, MonoException** exception)
{
    // Cleared first, so every early return reads as "nothing thrown". That includes a class
    // without a parameterless constructor, whose object stays as it was.
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    MonoMethod* constructor = FindDefaultConstructor(mono_object_get_class(object));
    if (constructor == nullptr)
        return;
    // Given this pointer, Mono stores the exception here instead of letting it escape the invoke.
    // A caller that passes no exception pointer loses it.
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(constructor, object, nullptr, &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
}

void RunDefaultConstructorLogException(MonoObject* object)
{
    MonoException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        ReportScriptException(exception, 0, std::string());
}

MonoClass* GetScriptingObjectClass(MonoObject* object)
{
    return object != nullptr ? mono_object_get_class(object) : nullptr;
}

const char* ScriptingClassGetName(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : nullptr;
}

const char* ScriptingClassGetNamespace(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_namespace(klass) : nullptr;
}

MonoClass* ScriptingClassGetParent(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

MonoClass* ScriptingClassFromReflectionType(MonoReflectionType* type)
{
    return ScriptingTypeFromReflectionType(type);
}

MonoClass* ScriptingClassFromType(MonoType* type)
{
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

// Appends to out without clearing it and covers only methods the class declares itself; for
// inherited ones, call it again along ScriptingClassGetParent.
void GetClassMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out)
{
    ScriptingMethodRegistry* registry = GetMethodRegistry();
    if (klass == nullptr || registry == nullptr)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        out.push_back(registry->GetMethod(method));
}

ScriptingMethod* GetVirtualMethodForObject(MonoObject* object, ScriptingMethod* method)
{
    ScriptingMethodRegistry* registry = GetMethodRegistry();
    if (object == nullptr || method == nullptr || registry == nullptr)
        return nullptr;
    // Resolves the override for the object's real class: for a virtual Run declared in a base
    // class and overridden in the object's class, the override is returned. A method that is not
    // virtual comes back as it is.
    MonoMethod* target = mono_object_get_virtual_method(object, method->monoMethod);
    return target != nullptr ? registry->GetMethod(target) : nullptr;
}

bool ScriptingMethodHasAttribute(ScriptingMethod* method, MonoClass* attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method->monoMethod);
    if (attributes == nullptr)
        return false;
    // The answer is taken before the attribute data is freed, as that data belongs to this
    // function.
    bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

const char* ScriptingMethodGetName(ScriptingMethod* method)
{
    return method != nullptr ? mono_method_get_name(method->monoMethod) : nullptr;
}

// Zero also stands for a null method or an unreadable signature, so it does not prove that the
// method exists.
int ScriptingMethodGetParameterCount(ScriptingMethod* method)
{
    if (method == nullptr)
        return 0;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 0;
}

// Null stands for void as well as for a null method or a missing signature; callers cannot tell
// these apart.
MonoClass* ScriptingMethodGetReturnClass(ScriptingMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    if (type == nullptr || mono_type_get_type(type) == MONO_TYPE_VOID)
        return nullptr;
    return mono_class_from_mono_type(type);
}

MonoClass* ScriptingMethodGetFirstParameterClass(ScriptingMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    // A null iterator makes Mono start at the first parameter, so one call is enough: (int,
    // string) gives the class of int.
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    MonoClass* klass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    // With a manager the class is looked up through its type registry; without one Mono's own
    // class is returned.
    if (klass != nullptr && manager != nullptr)
        return manager->GetScriptingTypeRegistry().Get(klass);
    return klass;
}

// For a List<int> field the type code is GENERICINST, the class name is "List`1" and the image is
// corlib, so the result is the int[] field behind the list. A generic class of the same name from
// another assembly fails the image test and gives null.
MonoClassField* GetListFieldForSerialization(int typeCode, MonoType* type)
{
    if (typeCode != MONO_TYPE_GENERICINST || type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr || strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    // By name: the order of a corlib class's fields is no contract.
    return mono_class_get_field_from_name(klass, "_items");
}

// A failed lookup is logged here, so callers need only handle the null.
MonoClass* GetEngineClassByName(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr && name != nullptr
                           ? manager->GetScriptingTypeRegistry().GetTypeByName("HalvoEngine", name)
                           : nullptr;
    if (klass == nullptr)
    {
        // Appending a null char pointer to a std::string is undefined, so a null name adds nothing
        // to the message.
        std::string error = std::string("Unable to find type HalvoEngine.") + (name != nullptr ? name : "");
        ErrorString(error);
    }
    return klass;
}
