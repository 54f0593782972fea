#pragma once
// The component shortcut properties shared by HalvoEngine.Component and HalvoEngine.GameObject: a search
// of the game object's component list by class id, the exact rule (that class only) or the derived rule
// (that class or one derived from it), the first match wrapped. Ids of classes this build does not
// register match nothing.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GameObjectExport.h"

enum ComponentSearchRule
{
    kExactComponentClass,
    kDerivedComponentClass,
};

template <ComponentSearchRule Rule, int ClassID>
inline ScriptingObjectWrapper* FindShortcutComponent(Halvo::GameObject& gameObject)
{
    Halvo::Component* found = Rule == kExactComponentClass ? gameObject.FindComponentOfExactClass(ClassID)
                                                           : gameObject.FindComponentDerivedFrom(ClassID);
    if (found == nullptr)
        return nullptr;
    // The cached wrapper without the trip through the wrapper hooks.
    if (ScriptingObjectWrapper* cached = found->GetCachedScriptingObject())
        return cached;
    return WrapObjectForScripts(found);
}

