#pragma once
// The checked operations on game objects and components: creating game objects with components by
// name, adding a component with what it requires (ComponentRequirement.h) and the engine's refusals,
// removing and destroying components and game objects under their safety rules, messages to every
// active game object, the tag look-ups and the descriptions used in messages.
//
// Add operations never log their own refusal: they answer null and write the text into the caller's
// error string when one is given (the required components they add on the way do log). Destroy
// refusals are logged and leave the object untouched.
//
// Threading: main thread only, except DestroyGameObjectAndLoadedComponents (takes the object mutex).
// Returned pointers stay valid until the object is destroyed.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class Object;
class MessageIdentifier;
struct MessageData;
namespace Halvo
{
class GameObject;
class Component;
} // namespace Halvo

// The scripting host's side of script components (class id 114) and their scripts (class id 115).
// The host installs one at start-up; without one, every script component counts as having no script.
// The installed host must outlive its installation.
struct ScriptingClass; // the host's managed class, opaque here

// What the checked add needs to know of a script.
struct ScriptDescription
{
    enum
    {
        kMonoBehaviourDerived = 0,
        kScriptableObjectDerived = 1,
        kNothingDerived = 2,
        kClassNotFound = 4,
        kClassIsAbstract = 5,
        kNotCompiled = -1,
    };
    int scriptType = kNotCompiled;
    bool isEditorScript = false;
    // Null when the script has no managed class.
    ScriptingClass* scriptClass = nullptr;
    bool classIsInterface = false;
    // A generic definition or an instance of one.
    bool classIsGeneric = false;
    std::string className;
    // Namespace + "." + class name, or the class name alone.
    std::string fullClassName;
};

class ScriptComponentHost
{
public:
    virtual ~ScriptComponentHost() {}
    // The loaded script of that class name, or null.
    virtual Object* FindScriptByClassName(const char* className) = 0;
    // The loaded script of that managed class, or null.
    virtual Object* FindScriptByClass(ScriptingClass* scriptClass) = 0;
    // The script a script component runs, or null.
    virtual Object* GetScript(Halvo::Component& scriptComponent) = 0;
    // Assigns the script; may run script code, which may destroy the component.
    virtual void SetScript(Halvo::Component& scriptComponent, Object* script) = 0;
    virtual ScriptDescription DescribeScript(Object& script) = 0;
    // The component types the class declares as required, in their order (entries may be null).
    virtual void GetRequiredComponentTypes(ScriptingClass* scriptClass,
                                           std::vector<ScriptingClass*>& types) = 0;
    // The component's managed type is the type, derives from it or implements it.
    virtual bool IsComponentOfType(Halvo::Component& component, ScriptingClass* type) = 0;
    // The engine class name a type of the engine's managed assembly stands for; null for any other type.
    virtual const char* GetEngineClassName(ScriptingClass* type) = 0;
    // The script component's own destruction has begun.
    virtual bool IsBeingDestroyed(Halvo::Component& scriptComponent) = 0;
};

// Null removes the installed host.
void SetScriptComponentHost(ScriptComponentHost* host);
ScriptComponentHost* GetScriptComponentHost();

// Sees every game object of a hierarchy being destroyed, before its components are told; null removes it.
typedef void (*DestroyGameObjectCallback)(Halvo::GameObject& gameObject);
void SetDestroyGameObjectCallback(DestroyGameObjectCallback callback);

// Creation. The component names end with a null entry; a failed add is logged and the next follows.
// Null only when game objects cannot be made at all (class not registered).
Halvo::GameObject* CreateGameObject(const std::string& name, const char* componentName, ...);
Halvo::GameObject* CreateGameObjectV(const std::string& name, const char* componentName, va_list rest);
void InitNewGameObject(Halvo::GameObject& gameObject, const std::string& name);
// A null first name adds nothing; otherwise adds the first name, then the rest up to a null entry.
void AddComponentsByName(Halvo::GameObject& gameObject, const char* firstName, va_list rest);

// Adding. The error string may be null; it is emptied when the add succeeds.
// An engine class name (a leading "HalvoEngine." is skipped) or a script class name.
Halvo::Component* AddComponentByName(Halvo::GameObject& gameObject, const char* name, std::string* error);
// The checked add; script is the script for a script component (class id 114), else null.
Halvo::Component* AddComponent(Halvo::GameObject& gameObject, int classID, Object* script,
                               std::string* error);
// False, with the concrete classes to add instead, for an abstract class.
bool CheckRequiredComponentClass(Halvo::GameObject& gameObject, int classID, std::string* error);
// Creates, resets and attaches without any check.
Halvo::Component* ProduceComponent(Halvo::GameObject& gameObject, int classID, Object* script,
                                   std::string* error);
// The adder installed into the game object's consistency repair.
Halvo::Component* AddComponentForRepairChecked(Halvo::GameObject& gameObject, int classID);
// Installs the checked add into the game object's consistency repair.
void InstallGameObjectUtility();

// Removing and destroying.
bool CanRemoveComponent(Halvo::Component& component, std::string* error);
// Null does nothing. Game objects go with their hierarchy; refusals are logged as errors.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck = false);
void DestroyGameObjectHierarchy(Halvo::GameObject& gameObject);
// For the unloading of unused assets: deletes the game object and those of its components that are in
// memory, without loading, notifying or detaching anything else.
void DestroyGameObjectAndLoadedComponents(Halvo::GameObject& gameObject);

// Messages and look-ups.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);
// Tag 0 (untagged) is never found.
Halvo::GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, std::vector<Halvo::GameObject*>& output);
// The Camera component (exact class) of the first enabled camera tagged "MainCamera" (tag 5), or null.
Halvo::Component* FindMainCamera();
Halvo::Component* FindComponentForScriptClass(Halvo::GameObject& gameObject, int classID, Object* script);

void ResetAndPostLoad(Object& object);
// A manager of the class with its defaults, as start-up and level loads make one when no file holds it:
// created through the class registry, reset, post-loaded and named after its class. Null when the class
// cannot be created.
Object* CreateDefaultManager(int classID);
// "null", or "name (type)".
std::string GetObjectDescription(Object* object);
// The class name, or the script's name followed by " (Script)".
std::string GetComponentDisplayName(Halvo::Component& component);
