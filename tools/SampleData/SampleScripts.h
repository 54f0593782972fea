#pragma once
// The sample level's script: a script asset naming SampleBehaviour of the sample script assembly (kept
// with the level's shared assets) and a game object whose script behaviour runs it, stored with the
// behaviour's fields (the step it moves by). The fields are written from an instance of the class, so the
// scripting runtime runs while the folder is written; the behaviour itself stays unbound (its class is
// found when the player loads it).

#include <functional>
#include <string>
#include <vector>

#include "tools/SampleData/SampleDataWriter.h"

class DataFolderWriter;
class Object;
namespace Halvo
{
class GameObject;
}
typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;

const char* const kSampleScriptClass = "SampleBehaviour";
const char* const kSampleScriptObjectName = "Scripted";
// The script on the GUI texture's object (GetSampleGUITexture), which logs its clicks.
const char* const kSampleButtonClass = "SampleButton";

// The stored value of the behaviour's step field.
const float kSampleScriptStep[3] = {0.5f, 1.0f, 0.0f};

// Starts the scripting runtime over the Data folder's Managed folder (the build puts the engine and
// sample assemblies there first); false (logged) when it does not start. Stop it once the folder is written.
bool StartSampleScriptRuntime(const std::string& dataFolder);
void StopSampleScriptRuntime();

// Adds the script assets, the scripted game object and the button script on the GUI texture's object (which
// must be in made) to the first level; what it makes goes into made.
// False (logged) when the script classes are not registered, the runtime has not started, the sample
// class is missing or an object could not be made.
bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made);

// A game behaviour the sample's scripts add by name (AddComponent("...")): only a loaded script asset
// makes a class addable, so the level's shared assets hold one, preloaded, per such class.
struct GameScriptAsset
{
    const char* assemblyName;
    const char* nameSpace;
    const char* className;
};
// The game behaviours the sample's scripts add by name (none of them on a stored object).
std::vector<GameScriptAsset> SampleGameScriptAssets();
// Adds the script assets to the first level's shared assets; what it makes goes into made. False (logged)
// when one could not be made.
bool AddGameScriptAssets(DataFolderWriter& writer, std::vector<Object*>& made,
                         const std::vector<GameScriptAsset>& assets);

// The last game object of that name in made; null when there is none.
Halvo::GameObject* FindMadeGameObject(const std::vector<Object*>& made, const std::string& name);

// One scripted game object of the first level: a game object of that name with a script behaviour running
// the class, stored with the fields of a default-constructed instance that setFields (when given) may
// change first (false from it fails the add).
struct ScriptObjectSpec
{
    std::string nameSpace;
    std::string className;
    std::string objectName;
    std::function<bool(MonoObject* instance, MonoClass* klass)> setFields;
    // When set, the behaviour joins this object, already in the level (and in made), instead of a new one.
    Halvo::GameObject* gameObject = nullptr;
    // The class's assembly in the list when it is not the call's (-1: the call's assemblyIndex).
    int assemblyIndex = -1;
};

// Adds one script asset per class (with the level's shared assets) and the scripted game objects, in the
// given order, to the first level. The classes come from the assembly at assemblyIndex of the list,
// which the folder's MonoManager must name in the same order. What it makes goes into made. False (logged)
// as AddSampleScriptObjects.
//
// With writeManager, every script class of that assembly (behaviours and scriptable objects) gets its
// script asset and the folder's MonoManager is written here with the list of names and those scripts, as
// a built game lists every script it has (scripts can then create scriptable objects by class); the
// caller leaves the manager's slot out of the folder (SampleDataOptions::omittedSlots).
//
// everyBehaviourOf names assemblies of the list whose every behaviour class gets a preloaded script asset
// (unless an object here or SampleGameScriptAssets already names it), so scripts can add any of them by
// name, as the built game's list of scripts allows.
bool AddScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made,
                      const std::vector<std::string>& assemblyNames, int assemblyIndex,
                      const std::vector<ScriptObjectSpec>& objects, bool writeManager = false,
                      const std::vector<int>& everyBehaviourOf = {});
