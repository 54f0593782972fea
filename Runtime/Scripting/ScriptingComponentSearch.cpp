#include "Runtime/Scripting/ScriptingComponentSearch.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// A found component's wrapper: the cached one without the trip through the wrapper hooks.
MonoObject* Wrapped(Halvo::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (ScriptingObjectWrapper* cached = component->GetCachedScriptingObject())
        return reinterpret_cast<MonoObject*>(cached);
    return reinterpret_cast<MonoObject*>(WrapObjectForScripts(component));
}

// What a search looks for: an engine class id, or (id -1) a script class.
struct SearchedType
{
    MonoClass* klass;
    int classID;
};

SearchedType ResolveSearchedType(MonoReflectionType* type)
{
    SearchedType searched = {nullptr, -1};
    searched.klass = ScriptingTypeFromReflectionType(type, &searched.classID);
    return searched;
}

// These three are looked up by scripts as themselves only: a subclass is never taken for them.
bool MatchesOnlyExactly(int classID)
{
    return classID == CLASS_Transform || classID == CLASS_Camera || classID == CLASS_Animation;
}

bool EngineClassMatches(int componentClassID, int searchedClassID)
{
    if (componentClassID == searchedClassID)
        return true;
    return !MatchesOnlyExactly(searchedClassID) && Object::IsDerivedFrom(componentClassID, searchedClassID);
}

// The component of a list entry when it matches. The stored class id is tested first (no resolving for
// entries that cannot match); a stored id read from a file may lie, so the object's own class decides.
Halvo::Component* MatchingComponent(Halvo::GameObject::ComponentPair& pair, const SearchedType& searched)
{
    if (searched.classID != -1)
    {
        if (!EngineClassMatches(pair.classID, searched.classID))
            return nullptr;
        Object* object = pair.component.Get();
        if (object == nullptr || !EngineClassMatches(object->GetClassID(), searched.classID))
            return nullptr;
        return DynamicObjectCast<Halvo::Component>(object);
    }
    if (pair.classID != CLASS_MonoBehaviour)
        return nullptr;
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(pair.component.Get());
    if (behaviour == nullptr || behaviour->GetClassID() != CLASS_MonoBehaviour || behaviour->GetClass() == nullptr)
        return nullptr;
    return ScriptingClassIsSubclassOf(behaviour->GetClass(), searched.klass) ? behaviour : nullptr;
}

void CollectMatches(Halvo::GameObject& gameObject, const SearchedType& searched,
                    dynamic_array<Object*>& matches)
{
    Halvo::GameObject::ComponentList& components = gameObject.GetComponentList();
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (Halvo::Component* component = MatchingComponent(components[i], searched))
            matches.push_back(component);
    }
}

// Every match in the order GetComponentsByScriptingType gives them.
void CollectAllMatches(Halvo::GameObject& gameObject, const SearchedType& searched, bool includeChildren,
                       bool includeInactive, dynamic_array<Object*>& matches)
{
    if (!includeChildren)
    {
        if (includeInactive || gameObject.IsActive())
            CollectMatches(gameObject, searched, matches);
        return;
    }
    // Pre-order without recursion: children are pushed last to first so the first child comes out next.
    // Collecting runs no script code, so the hierarchy holds still. A damaged hierarchy whose parent links
    // loop is cut off once more game objects were visited than are alive.
    HierarchyWalkStack<Halvo::GameObject*> pending(kMemScriptManagerTemp);
    pending.push(&gameObject);
    size_t budget = Object::GetLoadedObjectCount();
    while (!pending.empty() && budget-- != 0)
    {
        Halvo::GameObject* current = pending.top();
        pending.pop();
        if (includeInactive || current->IsActive())
            CollectMatches(*current, searched, matches);
        Transform* transform = current->GetTransformPtr();
        if (transform == nullptr)
            continue;
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
        {
            Transform* child = transform->GetChild(i);
            Halvo::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                pending.push(childObject);
        }
    }
}
} // namespace

MonoObject* GetComponentByScriptingType(Halvo::GameObject& gameObject, MonoReflectionType* type)
{
    const SearchedType searched = ResolveSearchedType(type);
    if (searched.klass == nullptr)
        return nullptr;
    // An engine class is the game object's own lookup by class id.
    if (searched.classID != -1)
    {
        Halvo::Component* found = MatchesOnlyExactly(searched.classID)
                                      ? gameObject.FindComponentOfExactClass(searched.classID)
                                      : gameObject.FindComponentDerivedFrom(searched.classID);
        return Wrapped(found);
    }
    Halvo::GameObject::ComponentList& components = gameObject.GetComponentList();
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (Halvo::Component* component = MatchingComponent(components[i], searched))
            return Wrapped(component);
    }
    return nullptr;
}

MonoArray* GetComponentsByScriptingType(Halvo::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                        bool includeChildren, bool includeInactive)
{
    const SearchedType searched = ResolveSearchedType(type);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* componentClass = manager != nullptr ? manager->ClassIDToScriptingClass(CLASS_Component) : nullptr;
    dynamic_array<Object*> matches(kMemScriptManagerTemp);
    if (searched.klass == nullptr)
        return CreateScriptingObjectArray(componentClass, nullptr, 0);
    CollectAllMatches(gameObject, searched, includeChildren, includeInactive, matches);
    return CreateScriptingObjectArray(typedResult ? searched.klass : componentClass, matches.data(),
                                      matches.size());
}

size_t GetComponentsByScriptingTypeInto(Halvo::GameObject& gameObject, MonoReflectionType* type,
                                        bool includeChildren, bool includeInactive, MonoArray* into)
{
    const SearchedType searched = ResolveSearchedType(type);
    dynamic_array<Object*> matches(kMemScriptManagerTemp);
    if (searched.klass != nullptr)
        CollectAllMatches(gameObject, searched, includeChildren, includeInactive, matches);
    if (into == nullptr)
        return matches.size();
    const uintptr_t length = GetScriptingArraySize(into);
    MonoClass* elementClass = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(into)));
    for (uintptr_t i = 0; i < length; ++i)
    {
        // As in a new array: a wrapper of another class than the array's elements is never stored.
        MonoObject* wrapper =
            i < matches.size() ? reinterpret_cast<MonoObject*>(WrapObjectForScripts(matches[i])) : nullptr;
        if (wrapper != nullptr && mono_object_isinst(wrapper, elementClass) == nullptr)
            wrapper = nullptr;
        SetScriptingArrayObjectElement(into, i, wrapper);
    }
    return matches.size();
}

MonoArray* CreateScriptingObjectArray(MonoClass* elementClass, Object* const* objects, size_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    dynamic_array<ScriptingObjectWrapper*> wrappers(kMemScriptManagerTemp);
    wrappers.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The store below is unchecked: a wrapper of another class must never land in a typed array.
        ScriptingObjectWrapper* wrapper = WrapObjectForScripts(objects[i]);
        if (wrapper != nullptr &&
            mono_object_isinst(reinterpret_cast<MonoObject*>(wrapper), elementClass) == nullptr)
            wrapper = nullptr;
        wrappers[i] = wrapper;
    }
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, count);
    if (array == nullptr || count == 0)
        return array;
    // One copy through the collector's barrier for the whole run of references.
    mono_gc_wbarrier_arrayref_copy(mono_array_addr_with_size(array, sizeof(MonoObject*), 0), wrappers.data(),
                                   static_cast<int>(count));
    return array;
}
