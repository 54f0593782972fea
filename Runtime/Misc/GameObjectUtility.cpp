/*
 * Creates game objects, adds components together with what they require, and takes both apart
 * again under checks. Adds by name resolve to AddComponent, which first calls itself for missing
 * requirements and ends in ProduceComponent. Destroys enter through DestroyObjectChecked; a game
 * object is then deactivated, its hierarchy told parent first and deleted children first. Script
 * knowledge comes from one installed host, without which script components cannot be added.
 * Callbacks may destroy objects midway, so the code keeps instance ids and looks objects up again
 * before going on.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Halvo::Component;
using Halvo::GameObject;

namespace
{
const char* const kGameObjectUtilityFile = "Runtime/Misc/GameObjectUtility";
const char* const kEnginePrefix = "HalvoEngine.";
// Must equal the length of kEnginePrefix, 5 + 6 + 1 characters, because AddComponentByName both
// compares and skips exactly this many.
const size_t kEnginePrefixLength = 12;
const uint32_t kMainCameraTag = 5;
// A bit tested with & against the hide flags, not a value compared for equality.
const int kHideFlagGeneratedPrefab = 8;

const char* const kDestroyMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
    "OnDestroy.";
const char* const kGameObjectActivating =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// Null until a host is installed. ScriptOf then answers null for every component, so the rest of
// the code treats script components as having no script.
ScriptComponentHost* gScriptComponentHost = nullptr;
// Optional: WillDestroyHierarchy calls it for a game object just before that object's own
// components are told.
DestroyGameObjectCallback gDestroyGameObjectCallback = nullptr;
// Script classes whose declared requirements are being added: a class that requires (through others)
// itself is not added again, which would never end.
std::vector<ScriptingClass*> gScriptClassesBeingAdded;

// The line argument is the caller's __LINE__, so the log points at the refusing check rather than
// at this helper. An instance id of 0 logs without naming an object.
void LogUtilityError(const std::string& message, int line, InstanceID instanceID)
{
    LogMessageString(message, 0, kGameObjectUtilityFile, line, kLogModeError, instanceID);
}

// Lets callers pass null when they don't want the text. Adding and removing start by setting an
// empty text, so a failure that leaves it empty can be told from one with a message.
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

// The object of that id is still this one (script code may have destroyed it).
bool IsStillAlive(InstanceID id, const Object* object)
{
    // Compares pointers without dereferencing the object, so it can be asked after the object has
    // been freed. The id must have been read beforehand, while the object was known to exist.
    return Object::FindLoadedObjectByID(id) == object;
}

// Matches the exact class id, not derived classes.
bool IsScriptComponent(const Component& component)
{
    return component.GetClassID() == CLASS_MonoBehaviour;
}

// The script of a script component; null without a host or for any other component.
Object* ScriptOf(Component& component)
{
    if (gScriptComponentHost == nullptr || !IsScriptComponent(component))
        return nullptr;
    return gScriptComponentHost->GetScript(component);
}

ScriptingClass* ScriptClassOf(Component& component)
{
    Object* script = ScriptOf(component);
    // Null has two sources here: no script at all, or a script whose description carries no class.
    return script != nullptr ? gScriptComponentHost->DescribeScript(*script).scriptClass : nullptr;
}

// The script-specific refusals; for a usable script, also adds the component types it declares.
bool CheckScriptAndAddDeclaredRequirements(GameObject& gameObject, Object* script, std::string* error)
{
    // The refusals run from general to specific and the first match wins, so their order decides
    // which message the user sees. An abstract class in an editor script, for example, is reported
    // as an editor script.
    ScriptComponentHost* host = gScriptComponentHost;
    if (host == nullptr || script == nullptr)
    {
        SetError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    const ScriptDescription description = host->DescribeScript(*script);
    const char* name = script->GetName();
    const int type = description.scriptType;
    if (type == ScriptDescription::kClassNotFound)
    {
        SetError(error,
                 FormatString("Can't add script behaviour %s. The scripts file name does not match the "
                              "name of the class defined in the script!",
                              name));
        return false;
    }
    if (type != ScriptDescription::kMonoBehaviourDerived && description.isEditorScript)
    {
        SetError(error,
                 FormatString("Can't add script behaviour %s because it is an editor script. To attach "
                              "a script it needs to be outside the 'Editor' folder.",
                              name));
        return false;
    }
    if (type == ScriptDescription::kClassIsAbstract)
    {
        if (description.classIsInterface)
            SetError(error,
                     FormatString("Can't add script behaviour %s. The script can't be an interface!", name));
        else
            SetError(error, FormatString("Can't add script behaviour %s. The script class can't be abstract!",
                                         name));
        return false;
    }
    if (type == ScriptDescription::kNotCompiled)
    {
        SetError(error, FormatString("Script %s has not finished compilation yet. Please wait until "
                                     "compilation of the script has finished and try again.",
                                     name));
        return false;
    }
    if (type == ScriptDescription::kScriptableObjectDerived || type == ScriptDescription::kNothingDerived)
    {
        SetError(error, FormatString("Can't add script behaviour %s. The script needs to derive from "
                                     "MonoBehaviour!",
                                     name));
        return false;
    }
    // Script types not refused above are accepted as they are, without looking for declared
    // requirements; only a MonoBehaviour-derived script has the class pointer needed for that.
    if (type != ScriptDescription::kMonoBehaviourDerived)
        return true;
    if (description.scriptClass == nullptr)
    {
        SetError(error, FormatString("Can't add script behaviour '%s'. The script needs to derive from "
                                     "MonoBehaviour!",
                                     name));
        return false;
    }
    if (description.classIsGeneric)
    {
        SetError(
            error,
            FormatString("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name));
        return false;
    }

    std::vector<ScriptingClass*> types;
    host->GetRequiredComponentTypes(description.scriptClass, types);
    if (types.empty())
        return true;
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    // Each exit below this line has to pop the class again, or later adds would take it for still
    // in progress and skip it as a requirement. With A requiring B and B requiring A, adding A
    // pushes A, adding B pushes B, B's requirement A is found in the list and skipped, so B is
    // produced first and then A.
    gScriptClassesBeingAdded.push_back(description.scriptClass);
    for (ScriptingClass* requiredType : types)
    {
        if (requiredType == nullptr ||
            std::find(gScriptClassesBeingAdded.begin(), gScriptClassesBeingAdded.end(), requiredType) !=
                gScriptClassesBeingAdded.end())
            continue;
        // The components are searched afresh for every required type, because an earlier pass of
        // this loop may have added one that also satisfies this type.
        bool present = false;
        for (int i = 0; i < gameObject.GetComponentCount() && !present; ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            present = component != nullptr && host->IsComponentOfType(*component, requiredType);
        }
        if (present)
            continue;

        std::string requiredError;
        Component* added = nullptr;
        const char* engineName = host->GetEngineClassName(requiredType);
        // A required type is either an engine class, added by its class id, or a script class, for
        // which the host has to find the script. The -1 sends types without an engine name down
        // the script path.
        const int engineClassID = engineName != nullptr ? Object::StringToClassID(engineName) : -1;
        if (engineClassID >= 0 && Object::IsDerivedFrom(engineClassID, CLASS_Component))
            added = AddComponent(gameObject, engineClassID, nullptr, &requiredError);
        else
        {
            Object* requiredScript = host->FindScriptByClass(requiredType);
            // A required class without a script is passed over silently; the requiring script is
            // still added.
            if (requiredScript == nullptr)
                continue;
            added = AddComponent(gameObject, CLASS_MonoBehaviour, requiredScript, &requiredError);
        }
        // The nested add may have run script code that destroyed the game object. The error stays
        // empty in that case, so callers have nothing to log and must not touch the reference.
        if (!IsStillAlive(gameObjectID, &gameObject))
        {
            gScriptClassesBeingAdded.pop_back();
            return false;
        }
        // A declared requirement that fails is logged but does not stop the script from being
        // added. This differs from the class requirements in AddComponent, where one failure
        // refuses the whole add.
        if (added == nullptr && !requiredError.empty())
            LogUtilityError(requiredError, __LINE__, gameObjectID);
    }
    gScriptClassesBeingAdded.pop_back();
    return true;
}

// Null when the id is no longer loaded or belongs to something other than a game object, so the
// walks can simply skip stale ids left on their stacks.
GameObject* LoadedGameObject(InstanceID id)
{
    return DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
}

// The game objects of the transform's children, in order, by instance id (callbacks may destroy them).
void AppendChildIDsReversed(GameObject& gameObject, std::vector<InstanceID>& stack)
{
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    // Runs backwards because the stack is popped from its end: children A, B, C are pushed as C,
    // B, A and then visited as A, B, C.
    for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            stack.push_back(childObject->GetInstanceID());
    }
}

// Pre-order: marks the hierarchy as being destroyed and tells every component. The walks use a stack of
// their own so that deep hierarchies cannot overflow the thread's stack, and visit every game object
// once, so that a damaged hierarchy with a cycle ends.
void WillDestroyHierarchy(GameObject& root)
{
    std::vector<InstanceID> stack(1, root.GetInstanceID());
    std::set<InstanceID> visited;
    while (!stack.empty())
    {
        const InstanceID id = stack.back();
        stack.pop_back();
        GameObject* gameObject = LoadedGameObject(id);
        // The id is inserted only when the object is still loaded; a second insert of the same id
        // fails and ends that branch, which is what breaks a cycle.
        if (gameObject == nullptr || !visited.insert(id).second)
            continue;
        // Leaving here before the children are pushed means that the whole branch below an
        // activating game object is not told either.
        if (gameObject->IsActivating())
        {
            LogUtilityError(kGameObjectActivating, __LINE__, id);
            continue;
        }
        if (gDestroyGameObjectCallback != nullptr)
            gDestroyGameObjectCallback(*gameObject);
        // The children are gathered only after this call, so changes that component code makes to
        // the hierarchy are seen by the rest of the walk.
        gameObject->WillDestroyGameObject();
        // Component code may have destroyed it.
        gameObject = LoadedGameObject(id);
        if (gameObject != nullptr)
            AppendChildIDsReversed(*gameObject, stack);
    }
}

// The first game object of the hierarchy that is being activated or deactivated, or 0.
InstanceID FindActivatingGameObject(GameObject& root)
{
    // Same pre-order walk as WillDestroyHierarchy, but it runs no callbacks and changes nothing,
    // so it can decide about a destroy before anything has happened.
    std::vector<InstanceID> stack(1, root.GetInstanceID());
    std::set<InstanceID> visited;
    while (!stack.empty())
    {
        const InstanceID id = stack.back();
        stack.pop_back();
        GameObject* gameObject = LoadedGameObject(id);
        if (gameObject == nullptr || !visited.insert(id).second)
            continue;
        if (gameObject->IsActivating())
            return id;
        AppendChildIDsReversed(*gameObject, stack);
    }
    // 0 stands for "none found" and callers test for it, which relies on no loaded game object
    // having the id 0.
    return 0;
}

// Handles one game object without its children; DestroyHierarchyChildrenFirst calls it once those
// have been dealt with.
void DestroyGameObjectAndComponents(GameObject& gameObject)
{
    GameObject::ComponentList& components = gameObject.GetComponentList();
    for (size_t i = 0; i < components.size(); ++i)
        DestroySingleObject(components[i].component.Get());
    // Emptied before the game object itself goes, so that its destruction does not meet references
    // to components that were just destroyed.
    components.clear();
    DestroySingleObject(&gameObject);
}

// Post-order: children first, then the components, then the game object. A destroyed child stays in
// its parent's list as a dead entry, so each list is read before any child goes.
void DestroyHierarchyChildrenFirst(GameObject& root)
{
    // Each game object is pushed twice: first to expand its children, then with childrenDone set
    // to destroy it.
    struct Step
    {
        InstanceID id;
        bool childrenDone;
    };
    // For a root R with children A and B, the first pop pushes R (done), B, A. A is popped, pushed
    // again as done and destroyed, then B likewise, and R (done) comes up last.
    std::vector<Step> stack(1, Step{root.GetInstanceID(), false});
    std::vector<InstanceID> children;
    std::set<InstanceID> visited;
    while (!stack.empty())
    {
        const Step step = stack.back();
        stack.pop_back();
        GameObject* gameObject = LoadedGameObject(step.id);
        if (gameObject == nullptr)
            continue;
        // Has to come before the visited test: the id was inserted on the first visit, so the
        // second visit would be rejected there and the game object would never be destroyed.
        if (step.childrenDone)
        {
            DestroyGameObjectAndComponents(*gameObject);
            continue;
        }
        if (!visited.insert(step.id).second)
            continue;
        // DestroyGameObjectHierarchy looked for activating objects before running callbacks, and
        // those callbacks may have started an activation since. Such an object survives with its
        // children, so it is detached from the parent that is about to be destroyed.
        if (gameObject->IsActivating())
        {
            Transform* transform = gameObject->GetTransformPtr();
            if (transform != nullptr)
                transform->RemoveFromParent();
            LogUtilityError(kGameObjectActivating, __LINE__, step.id);
            continue;
        }
        // Pushed before the children so that it lies beneath them and is popped only when all of
        // their branches are finished.
        stack.push_back(Step{step.id, true});
        children.clear();
        AppendChildIDsReversed(*gameObject, children);
        // The list already runs from last to first child, so pushing it in that order leaves the
        // first child on top.
        for (InstanceID child : children)
            stack.push_back(Step{child, false});
    }
}

// Runs through the refusals first and changes nothing until they have passed. After that come
// deactivation, the destroy notice, removal from the owner's list and the deletion, with a check
// after each step that can run script code.
void DestroyComponentChecked(Component& component, bool skipDependencyCheck)
{
    // Catches script code that destroys its own component again from inside that component's
    // teardown, which would otherwise start a second teardown within the first.
    if (IsScriptComponent(component) && gScriptComponentHost != nullptr &&
        gScriptComponentHost->IsBeingDestroyed(component))
    {
        LogUtilityError(kDestroyMultipleTimes, __LINE__, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no owner list, activation state or dependants to
    // check, so it is told and destroyed at once, even where immediate destroys are forbidden.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (IsDestroyImmediateForbidden())
    {
        LogUtilityError(
            "Destroying components immediately is not permitted during physics trigger/contact or "
            "animation event callbacks. You must use Destroy instead.",
            __LINE__, component.GetInstanceID());
        return;
    }
    // The destroy of the game object already covers its components, so a separate removal would
    // alter the list it is working through.
    if (gameObject->IsDestroying())
    {
        LogUtilityError(kDestroyMultipleTimes, __LINE__, 0);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogUtilityError("Cannot destroy Component while GameObject is being activated or deactivated.",
                        __LINE__, gameObject->GetInstanceID());
        return;
    }
    std::string error;
    // skipDependencyCheck bypasses all of CanRemoveComponent, including its refusal to remove a
    // Transform. An empty error means there is nothing to tell the user, but the component still
    // stays.
    if (!skipDependencyCheck && !CanRemoveComponent(component, &error))
    {
        if (!error.empty())
            LogUtilityError(error, __LINE__, component.GetInstanceID());
        return;
    }

    // Read now because the two calls below can free the component, after which only the id can be
    // used to ask about it.
    const InstanceID id = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(2);
        if (!IsStillAlive(id, &component))
            return;
    }
    component.WillDestroyComponent();
    if (!IsStillAlive(id, &component))
        return;
    // Script code may have moved the component, so its owner is asked again.
    gameObject = component.GetGameObjectPtr();
    // -1 also covers a component that lost its owner in the callbacks. It is logged, and the
    // component is still destroyed below.
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    if (index < 0)
        LogUtilityError("Component Removing internal failure", __LINE__, id);
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (IsDestroyImmediateForbidden())
    {
        LogUtilityError(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact or "
            "animation event callbacks. You must use Destroy instead.",
            __LINE__, gameObject.GetInstanceID());
        return;
    }
    // Reached when code that runs during the destroy asks to destroy the same game object again.
    if (gameObject.IsDestroying())
    {
        LogUtilityError(kDestroyMultipleTimes, __LINE__, 0);
        return;
    }
    bool activating = gameObject.IsActivating();
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    // The parent counts too, because the destroy detaches this object from it and would change its
    // children in the middle of its activation.
    activating = activating || (parentObject != nullptr && parentObject->IsActivating());
    if (activating)
    {
        LogUtilityError(kGameObjectActivating, __LINE__, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Hooks

void SetScriptComponentHost(ScriptComponentHost* host)
{
    // Only the pointer is stored and nothing here deletes it, so the host must stay alive until
    // another one or null is set.
    gScriptComponentHost = host;
}

ScriptComponentHost* GetScriptComponentHost()
{
    return gScriptComponentHost;
}

void SetDestroyGameObjectCallback(DestroyGameObjectCallback callback)
{
    gDestroyGameObjectCallback = callback;
}

// ---------------------------------------------------------------------------------------------------
// Creation

GameObject* CreateGameObject(const std::string& name, const char* componentName, ...)
{
    // The list is started and ended here because only a function with the ellipsis can do so;
    // CreateGameObjectV merely reads from it. Callers must close the names with a null const
    // char*, for example "Camera", (const char*)nullptr.
    va_list rest;
    va_start(rest, componentName);
    GameObject* gameObject = CreateGameObjectV(name, componentName, rest);
    va_end(rest);
    return gameObject;
}

GameObject* CreateGameObjectV(const std::string& name, const char* componentName, va_list rest)
{
    Object* object = Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister);
    GameObject* gameObject = DynamicObjectCast<GameObject>(object);
    if (gameObject == nullptr)
    {
        DestroySingleObject(object);
        return nullptr;
    }
    // Taken before any component is added, since the pointer may be stale by the time the adds
    // return. The result is therefore looked up by id and is null when script code destroyed the
    // new object.
    const InstanceID id = gameObject->GetInstanceID();
    InitNewGameObject(*gameObject, name);
    AddComponentsByName(*gameObject, componentName, rest);
    // Script code run by the adds may have destroyed it.
    return DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
}

// Finishes the game object before its first component arrives, so the adds that follow in
// CreateGameObjectV work on one that is named and already activated.
void InitNewGameObject(GameObject& gameObject, const std::string& name)
{
    gameObject.Reset();
    gameObject.SetName(name.c_str());
    gameObject.PostLoad(4);
    gameObject.Activate();
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, va_list rest)
{
    const InstanceID id = gameObject.GetInstanceID();
    // The first name comes as its own parameter and the rest from the list. A null name is the
    // only end mark; without it va_arg would read past the arguments, which is undefined
    // behaviour. A null first name adds nothing.
    for (const char* name = firstName; name != nullptr; name = va_arg(rest, const char*))
    {
        std::string error;
        // One name that fails does not stop the others. Only the loss of the game object ends the
        // loop early.
        if (AddComponentByName(gameObject, name, &error) == nullptr && !error.empty())
            LogUtilityError(error, __LINE__, id);
        if (!IsStillAlive(id, &gameObject))
            return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Adding

Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    SetError(error, std::string());
    if (name == nullptr)
        name = "";
    // Makes "HalvoEngine.Camera" and "Camera" equivalent. The prefix is stripped before the script
    // lookup as well, so scripts are also searched by the shortened name.
    if (std::strncmp(name, kEnginePrefix, kEnginePrefixLength) == 0)
        name += kEnginePrefixLength;
    const int classID = Object::StringToClassID(name);
    // Engine classes are tried first, so a script that shares its name with an engine component
    // cannot be reached through this function.
    if (classID >= 0 && Object::IsDerivedFrom(classID, CLASS_Component))
        return AddComponent(gameObject, classID, nullptr, error);
    Object* script =
        gScriptComponentHost != nullptr ? gScriptComponentHost->FindScriptByClassName(name) : nullptr;
    if (script != nullptr)
        return AddComponent(gameObject, CLASS_MonoBehaviour, script, error);
    // classID still tells the two failures apart: negative means the name is unknown, otherwise
    // the class exists but is no component.
    if (classID < 0)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// Checks the class, adds its missing requirements by calling itself, checks the script and then
// produces the component. Requirements added on the way stay attached when a later step returns
// null, so null does not mean that the game object is unchanged.
Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    SetError(error, std::string());
    const char* className = Object::ClassIDToString(classID).c_str();
    if (!Object::IsDerivedFrom(classID, CLASS_Component))
    {
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", className));
        return nullptr;
    }
    // Derived components count as well, so one of a derived class also blocks a class that may
    // exist only once.
    if (gameObject.CountDerivedComponents(classID) != 0 && !IsMultipleAllowed(classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because such a component is already added "
                              "to the game object!",
                              className, gameObject.GetName()));
        return nullptr;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagGeneratedPrefab) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated "
                                     "prefab and can only be modified through an AssetPostprocessor.",
                                     className, gameObject.GetName()));
        return nullptr;
    }

    const InstanceID gameObjectID = gameObject.GetInstanceID();
    // A copy: the adds below may create table entries.
    const std::vector<int> required = FindRequiredComponents(classID);
    for (int requiredID : required)
    {
        // Asked anew for each requirement, because adding an earlier one may have brought this one
        // along. A derived component satisfies it too.
        if (gameObject.CountDerivedComponents(requiredID) != 0)
            continue;
        std::string requiredError;
        // The abstract check goes first and && stops there, so no add is attempted for a class
        // that cannot be created.
        const bool added = CheckRequiredComponentClass(gameObject, requiredID, &requiredError) &&
                           AddComponent(gameObject, requiredID, nullptr, &requiredError) != nullptr;
        if (!IsStillAlive(gameObjectID, &gameObject))
            return nullptr;
        if (!added)
        {
            // The text of a failed requirement is logged here and not handed up. The caller gets
            // null with an empty error and so does not report the same failure twice.
            if (!requiredError.empty())
                LogUtilityError(requiredError, __LINE__, gameObjectID);
            return nullptr;
        }
    }

    if (classID == CLASS_MonoBehaviour)
    {
        if (!CheckScriptAndAddDeclaredRequirements(gameObject, script, error))
            return nullptr;
    }

    const ClassRecord* record = Object::ClassIDToRecord(classID);
    // Only concrete classes reach ProduceComponent.
    if (record != nullptr && record->isAbstract)
    {
        SetError(error,
                 FormatString("Cannot add component of type '%s' because it is abstract. Add component of "
                              "type that is derived from '%s' instead.",
                              className, className));
        return nullptr;
    }
    return ProduceComponent(gameObject, classID, script, error);
}

// An abstract requirement can't be added automatically, since nothing says which derived class is
// wanted. The user is asked to choose, with a list such as "'A' or 'B'" in the message.
bool CheckRequiredComponentClass(GameObject& gameObject, int classID, std::string* error)
{
    const ClassRecord* record = Object::ClassIDToRecord(classID);
    if (record == nullptr || !record->isAbstract)
        return true;
    dynamic_array<int> derived(kMemDynamicArray);
    Object::FindAllDerivedClasses(classID, &derived, true);
    std::string list;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            list += " or ";
        list += "'" + Object::ClassIDToString(derived[i]) + "'";
    }
    SetError(error,
             FormatString("Adding component failed. Add required component of type %s to the game object "
                          "'%s' first.",
                          list.c_str(), gameObject.GetName()));
    return false;
}

// Does no checking of its own for duplicates, requirements or abstract classes, so it relies on
// AddComponent having done that.
Component* ProduceComponent(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
    Component* component = DynamicObjectCast<Component>(object);
    if (component == nullptr)
    {
        DestroySingleObject(object);
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     Object::ClassIDToString(classID).c_str()));
        return nullptr;
    }
    component->Reset();
    // Attached before the script is set, so that code started by SetScript already finds the
    // component on its game object.
    gameObject.AttachComponent(*component);
    // Other components run no script code after this point, so their pointer can be returned
    // without another lookup.
    if (classID != CLASS_MonoBehaviour)
        return component;
    const InstanceID id = component->GetInstanceID();
    if (gScriptComponentHost != nullptr)
        gScriptComponentHost->SetScript(*component, script);
    // The script's code may have destroyed the component.
    return DynamicObjectCast<Component>(Object::FindObjectByID(id));
}

// The form needed by the repair hook, which has no error parameter: the text is logged instead. If
// the game object was destroyed during the add, the error is empty and the reference is not used
// again.
Component* AddComponentForRepairChecked(GameObject& gameObject, int classID)
{
    std::string error;
    Component* component = AddComponent(gameObject, classID, nullptr, &error);
    if (component == nullptr && !error.empty())
        LogUtilityError(error, __LINE__, gameObject.GetInstanceID());
    return component;
}

// Has to run before anything adds components through the Halvo hook, as this is where the hook
// receives its function.
void InstallGameObjectUtility()
{
    Halvo::SetAddComponentFunction(&AddComponentForRepairChecked);
}

// ---------------------------------------------------------------------------------------------------
// Removing and destroying

bool CanRemoveComponent(Component& component, std::string* error)
{
    SetError(error, std::string());
    GameObject* gameObject = component.GetGameObjectPtr();
    // Refuses without a message: a component that is not in a game object's list has nothing to be
    // removed from.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (Object::IsDerivedFrom(component.GetClassID(), CLASS_Transform))
    {
        SetError(error,
                 "Can't destroy Transform component. If you want to destroy the game object please call "
                 "'Destroy' on the game object instead. Destroying the transform component is not "
                 "allowed.");
        return false;
    }

    const int removedClassID = component.GetClassID();
    const bool removedIsScript = IsScriptComponent(component);
    // Null for scripts without a known class. Such scripts then compare equal below and count as
    // the same kind.
    ScriptingClass* removedScriptClass = removedIsScript ? ScriptClassOf(component) : nullptr;
    std::vector<std::string> dependants;
    int sameKindCount = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentAtIndex(i);
        if (other == nullptr)
            continue;
        const int otherClassID = other->GetClassID();
        const std::vector<int>& required = FindRequiredComponents(otherClassID);
        // The binary search depends on FindRequiredComponents returning its ids in ascending
        // order.
        if (other != &component && std::binary_search(required.begin(), required.end(), removedClassID))
            dependants.push_back(other->GetClassName());

        Object* script = ScriptOf(*other);
        ScriptingClass* otherScriptClass = nullptr;
        if (script != nullptr)
        {
            const ScriptDescription description = gScriptComponentHost->DescribeScript(*script);
            otherScriptClass = description.scriptClass;
            std::vector<ScriptingClass*> types;
            if (otherScriptClass != nullptr)
                gScriptComponentHost->GetRequiredComponentTypes(otherScriptClass, types);
            for (ScriptingClass* type : types)
            {
                // One script can add several entries when more than one of its required types
                // matches the component.
                if (type != nullptr && gScriptComponentHost->IsComponentOfType(component, type))
                    dependants.push_back(description.className + " (Script)");
            }
        }
        // All scripts share one class id, so they are compared by script class instead; engine
        // components are compared by class id.
        if (removedIsScript)
            sameKindCount += IsScriptComponent(*other) && otherScriptClass == removedScriptClass ? 1 : 0;
        else
            sameKindCount += otherClassID == removedClassID ? 1 : 0;
    }

    // The count includes the component being removed, so 1 means it is the last of its kind. With
    // two of them the count is 2 and one may go despite the dependants, because the other still
    // serves them.
    if (!dependants.empty() && sameKindCount < 2)
    {
        std::string list;
        for (size_t i = 0; i < dependants.size(); ++i)
            list += (i != 0 ? ", " : "") + dependants[i];
        SetError(error, FormatString("Can't remove %s because %s depends on it",
                                     GetComponentDisplayName(component).c_str(), list.c_str()));
        return false;
    }
    return true;
}

// Picks the route by class: components and game objects get their own checks, asset bundles are
// refused, and any other object is destroyed directly. skipDependencyCheck matters only for
// components.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (Object::IsDerivedFrom(classID, CLASS_Component))
    {
        DestroyComponentChecked(*static_cast<Component*>(object), skipDependencyCheck);
        return;
    }
    if (classID == CLASS_AssetBundle)
    {
        LogUtilityError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                        "destroy an asset bundle.",
                        __LINE__, object->GetInstanceID());
        return;
    }
    if (!Object::IsDerivedFrom(classID, CLASS_GameObject))
    {
        DestroySingleObject(object);
        return;
    }
    DestroyGameObjectChecked(*static_cast<GameObject*>(object));
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    const InstanceID id = gameObject.GetInstanceID();
    // A game object in the middle of its activation would survive the walk below holding a parent
    // reference to a destroyed transform: the whole destroy is refused instead.
    const InstanceID activating = FindActivatingGameObject(gameObject);
    if (activating != 0)
    {
        LogUtilityError(kGameObjectActivating, __LINE__, activating);
        return;
    }
    // Everything from here on may run foreign code, hence the checks by id between the steps. The
    // order is deactivate, tell the hierarchy, detach from the parent, delete.
    gameObject.Deactivate(3);
    // Deactivation code may already have destroyed it.
    if (!IsStillAlive(id, &gameObject))
        return;
    WillDestroyHierarchy(gameObject);
    if (!IsStillAlive(id, &gameObject))
        return;
    // Read only now, because the callbacks above may have changed the components. Detaching keeps
    // the surviving parent from holding a dead entry for this object.
    Transform* transform = gameObject.GetTransformPtr();
    if (transform != nullptr)
        transform->RemoveFromParent();
    DestroyHierarchyChildrenFirst(gameObject);
}

// The direct route without deactivation, destroy notices or a visit to the children. The object
// mutex is held from reading the references to the last deletion, so a new early return would have
// to unlock it.
void DestroyGameObjectAndLoadedComponents(GameObject& gameObject)
{
    LockObjectMutex();
    GameObject::ComponentList& components = gameObject.GetComponentList();
    for (size_t i = 0; i < components.size(); ++i)
    {
        DirectObjectRef& reference = components[i].component;
        // Only what is in memory: an unresolved reference is never loaded here.
        Object* component = reference.IsResolved() ? reference.Get()
                                                   : Object::FindLoadedObjectByID(reference.GetInstanceID());
        DeleteObjectNow(component);
    }
    // Cleared first so that the game object is deleted with an empty list instead of references to
    // deleted components.
    components.clear();
    DeleteObjectNow(&gameObject);
    UnlockObjectMutex();
}

// ---------------------------------------------------------------------------------------------------
// Messages and look-ups

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<Object*> objects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    std::vector<InstanceID> ids;
    ids.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Active objects are chosen before the first message goes out, so one that is created or
        // activated by a message does not receive it.
        if (static_cast<GameObject*>(objects[i])->IsActive())
            ids.push_back(objects[i]->GetInstanceID());
    }
    // Sorting by id gives a fixed delivery order that does not depend on the order in which the
    // objects were found.
    std::sort(ids.begin(), ids.end());
    for (InstanceID id : ids)
    {
        // A message may destroy or deactivate the others.
        GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageToComponents(message, data);
    }
}

// Appends to output without clearing it. Tag 0 finds nothing, and only objects in the list of
// active tagged game objects are considered.
void FindGameObjectsWithTag(uint32_t tag, std::vector<GameObject*>& output)
{
    if (tag == 0)
        return;
    LinkedList& list = Halvo::GetActiveGameObjectLists().tagged;
    // Walks from the tail to the head. The list is circular with its own head as the end mark, so
    // an empty list ends at once.
    for (LinkedListElement* element = list.prev; element != &list; element = element->prev)
    {
        GameObject* gameObject = static_cast<ListNode<GameObject>*>(element)->GetData();
        if (gameObject != nullptr && gameObject->GetTag() == tag)
            output.push_back(gameObject);
    }
}

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    if (tag == 0)
        return nullptr;
    LinkedList& list = Halvo::GetActiveGameObjectLists().tagged;
    // Must keep the same direction as FindGameObjectsWithTag, so that the single result is the one
    // that function would append first.
    for (LinkedListElement* element = list.prev; element != &list; element = element->prev)
    {
        GameObject* gameObject = static_cast<ListNode<GameObject>*>(element)->GetData();
        if (gameObject != nullptr && gameObject->GetTag() == tag)
            return gameObject;
    }
    return nullptr;
}

Component* FindMainCamera()
{
    std::vector<GameObject*> candidates;
    FindGameObjectsWithTag(kMainCameraTag, candidates);
    for (GameObject* gameObject : candidates)
    {
        Behaviour* camera = DynamicObjectCast<Behaviour>(gameObject->FindComponentOfExactClass(CLASS_Camera));
        // A tagged object whose camera is missing or disabled is passed over in favour of the next
        // one, so the result is the first enabled camera in list order.
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

// Engine classes are matched by class id including derived ones. All scripts share one id, so for
// them the script's class decides and the first component of that type is returned.
Component* FindComponentForScriptClass(GameObject& gameObject, int classID, Object* script)
{
    if (classID != CLASS_MonoBehaviour)
        return gameObject.FindComponentDerivedFrom(classID);
    if (gScriptComponentHost == nullptr || script == nullptr)
        return nullptr;
    ScriptingClass* scriptClass = gScriptComponentHost->DescribeScript(*script).scriptClass;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && IsScriptComponent(*component) &&
            gScriptComponentHost->IsComponentOfType(*component, scriptClass))
            return component;
    }
    return nullptr;
}

// Brings a freshly created object into its default state without loading data; PostLoad comes
// last, when the defaults have been applied.
void ResetAndPostLoad(Object& object)
{
    object.Reset();
    object.ApplyReset();
    object.PostLoad(0);
}

// Returns null when the class can't be created; otherwise the object is reset and named after its
// class.
Object* CreateDefaultManager(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
    if (object == nullptr)
        return nullptr;
    ResetAndPostLoad(*object);
    object->SetName(Object::ClassIDToString(classID).c_str());
    return object;
}

std::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    Component* component = DynamicObjectCast<Component>(object);
    Object* script = component != nullptr ? ScriptOf(*component) : nullptr;
    // A script component is described by its own full class name and anything else by its engine
    // class, so a game object called Player reads "Player (HalvoEngine.GameObject)".
    if (script != nullptr)
        type = gScriptComponentHost->DescribeScript(*script).fullClassName;
    else
        type = kEnginePrefix + object->GetClassName();
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}

// Gives the name CanRemoveComponent shows for the component it refuses to remove. A script
// component without a script falls back to its class name.
std::string GetComponentDisplayName(Component& component)
{
    Object* script = ScriptOf(component);
    if (script != nullptr)
        return std::string(script->GetName()) + " (Script)";
    return component.GetClassName();
}
