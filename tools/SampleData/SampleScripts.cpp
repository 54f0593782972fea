/*
 * Stores the sample level's script behaviours and their script assets in the data folder, with
 * field values taken from real managed instances. The runtime is started over the folder's Managed
 * directory; then each behaviour is described by a spec, some specs are tied to objects the level
 * already has, and AddScriptObjects takes the list. It loads the assemblies through a MonoManager,
 * makes an instance for each spec and registers a callback that writes the instance's fields when
 * the folder is built. The instances are held by handles shared across these functions, so the
 * runtime must not stop before that build is done.
 */
#include "tools/SampleData/SampleScripts.h"
#include "tools/SampleData/SampleAudio.h"
#include "tools/SampleData/SampleCubePress.h"
#include "tools/SampleData/SampleEaseScript.h"
#include "tools/SampleData/SampleGameSkin.h"
#include "tools/SampleData/SampleGUIScript.h"
#include "tools/SampleData/SamplePhysics.h"
#include "tools/SampleData/SampleSkinnedBar.h"
#include "tools/SampleData/SampleSprites2D.h"

#include <map>
#include <utility>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleMeshObjects.h"
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"
#include "tools/SampleData/SampleSpinnerScript.h"
#include "tools/SampleData/SampleFountain.h"
#include "tools/SampleData/SampleWalker.h"
#include "tools/SampleData/SampleGameParts.h"
#include "tools/SampleData/SampleTextMesh.h"
#include "tools/SampleData/SampleTilePartsScript.h"
#include "tools/SampleData/SampleManagedSprites.h"
#include "tools/SampleData/SampleSpriteControlsScript.h"

namespace
{
const char* const kSampleScriptsFile = "tools/SampleData/SampleScripts";

// The line comes from the caller, because __LINE__ used in here would give the same number for
// every failure.
void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleScriptsFile, line, kLogModeError);
}

// Set by StartSampleScriptRuntime and read by LoadScriptImage for the project folder, so the start
// has to come before any script objects are added.
std::string gDataFolder;
// The instances whose fields the behaviours are stored with; held until the runtime stops.
std::vector<uint32_t> gInstanceHandles;

// The image of the assembly at the index, loaded by a manager (into made, and into *manager) over the
// Data folder as the player's does; null (logged) when it does not load.
MonoImage* LoadScriptImage(std::vector<Object*>& made, const std::vector<std::string>& assemblyNames,
                           int assemblyIndex, MonoManager** manager)
{
    // The class lookups and instances that follow go through Mono's API, which needs a running
    // runtime, so the load ends here before a manager is made.
    if (!IsMonoInitialized())
    {
        LogFailure("The script fields need the scripting runtime", __LINE__);
        return nullptr;
    }
    SetProjectFolder(gDataFolder);
    MonoManager* mono =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    if (mono == nullptr)
        return nullptr;
    // The manager joins made before its load is tried, so the list holds it even when this
    // function goes on to return null.
    made.push_back(mono);
    *manager = mono;
    // The order of these names fixes the assembly indexes: assemblyIndex, a spec's own index and
    // the entries of everyBehaviourOf all count into this one list, from 0.
    mono->SetAssemblyNames(assemblyNames);
    MonoImage* image = nullptr;
    if (mono->ReloadAssembly(mono->BuildAssemblyLoadMask()) == MonoManager::kReloadSucceeded)
        image = mono->GetAssemblyImage(assemblyIndex);
    // For the message an index outside the list is shown as a question mark, so that no name is
    // read past the end.
    if (image == nullptr)
        LogFailure("The script assembly " +
                       (assemblyIndex >= 0 && assemblyIndex < static_cast<int>(assemblyNames.size())
                            ? assemblyNames[assemblyIndex]
                            : std::string("?")) +
                       " did not load",
                   __LINE__);
    return image;
}

// A default-constructed instance of the class with setFields applied, held by a handle; null (logged)
// when the class is missing or setFields refuses.
MonoObject* MakeInstance(MonoImage* image, const ScriptObjectSpec& spec, MonoClass** klass, uint32_t* handle)
{
    *klass = mono_class_from_name(image, spec.nameSpace.c_str(), spec.className.c_str());
    if (*klass == nullptr)
    {
        LogFailure("The script class " + spec.className + " was not found", __LINE__);
        return nullptr;
    }
    MonoObject* instance = CreateScriptingObject(*klass);
    if (instance == nullptr)
        return nullptr;
    // The constructor runs before setFields, so the class's own field initialisers come first and
    // the sample's values replace them. The other way round, an initialiser would undo a value
    // just set.
    RunDefaultConstructorLogException(instance);
    // A spec without setFields keeps what the constructor left, as the button, cube and crate
    // scripts do. One that returns false, for instance because a field was renamed in the script,
    // fails the call.
    if (spec.setFields && !spec.setFields(instance, *klass))
    {
        LogFailure("The fields of " + spec.className + " could not be set", __LINE__);
        return nullptr;
    }
    *handle = mono_gchandle_new(instance, false);
    // The handle keeps the instance from being collected but does not pin it, so what has to be
    // kept for later is the handle, not the returned pointer. StopSampleScriptRuntime frees it.
    gInstanceHandles.push_back(*handle);
    return instance;
}
// The non-abstract classes of the image that derive from the engine's MonoBehaviour or ScriptableObject,
// as namespace and name.
std::vector<std::pair<std::string, std::string>> ScriptClassesOf(MonoImage* image, MonoManager& manager,
                                                                 bool behavioursOnly = false)
{
    std::vector<std::pair<std::string, std::string>> classes;
    MonoClass* behaviour = manager.FindEngineClass("MonoBehaviour", true);
    MonoClass* scriptable = manager.FindEngineClass("ScriptableObject", true);
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row numbers in metadata tokens start at 1, hence the row + 1 below, and the first row is the
    // <Module> pseudo-class, which the loop leaves out. A table of 4 rows is thus read as tokens
    // 2, 3 and 4.
    for (int row = 1; row < rows; ++row)
    {
        // The abstract flag is also set on static classes and interfaces, so those drop out with
        // the abstract classes. A generic class is known by the backtick in its metadata name, as
        // in List`1.
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row + 1));
        // Abstract and generic classes cannot be a script's class.
        if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0 ||
            std::string(mono_class_get_name(klass)).find('`') != std::string::npos)
            continue;
        // An engine class that was not found matches nothing instead of failing. With
        // behavioursOnly set, ScriptableObject classes are left out.
        if ((behaviour != nullptr && mono_class_is_subclass_of(klass, behaviour, false)) ||
            (!behavioursOnly && scriptable != nullptr && mono_class_is_subclass_of(klass, scriptable, false)))
            classes.emplace_back(mono_class_get_namespace(klass), mono_class_get_name(klass));
    }
    return classes;
}

// Makes the asset that ties a script to its class and adds it to both made and the writer. The
// class is given by its names alone and is not looked up here, so a misspelt name goes unnoticed
// at this point. Null means the object could not be created.
MonoScript* MakeScriptAsset(DataFolderWriter& writer, std::vector<Object*>& made, const std::string& nameSpace,
                            const std::string& className, const std::string& assemblyName, bool preload = false)
{
    MonoScript* script =
        static_cast<MonoScript*>(Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    if (script == nullptr)
        return nullptr;
    made.push_back(script);
    // The reset comes before the name and the class identity, so that the values set here are the
    // last ones written.
    script->Reset();
    script->ApplyReset();
    script->SetName(className.c_str());
    script->SetClassIdentity(className.c_str(), nameSpace.c_str(), assemblyName.c_str());
    // Not preloaded: the level's objects are read before any is woken, and a behaviour binds while it is
    // read. Loaded on its own when the behaviour asks for it, the script is woken (its class found) at once.
    writer.AddSharedAsset(0, *script, preload);
    return script;
}

// Forms the key of the scripts map in AddScriptObjects: namespace "A" and class "B" give "A.B", an
// empty namespace gives just "B". The assembly is not part of the key, so within one call a full
// name has to stand for one class.
std::string FullClassName(const std::string& nameSpace, const std::string& className)
{
    return nameSpace.empty() ? className : nameSpace + "." + className;
}
} // namespace

// Must succeed before any script object is added. The folder has to hold its assemblies in the
// Managed subfolder already, as Mono is given that directory when it starts.
bool StartSampleScriptRuntime(const std::string& dataFolder)
{
    gDataFolder = dataFolder;
    const std::string managed = AppendPathName(dataFolder, "Managed");
    if (!InitializeMono({managed}, managed))
    {
        LogFailure("The scripting runtime did not start over " + managed, __LINE__);
        return false;
    }
    return true;
}

// Call this after the data folder is built, because the writer's callbacks look up their instances
// through these handles. The handles, the skin and the tile parts are let go while Mono still
// runs, since freeing a handle needs the runtime; the cleanup is skipped when Mono is not
// initialised.
void StopSampleScriptRuntime()
{
    for (uint32_t handle : gInstanceHandles)
        mono_gchandle_free(handle);
    gInstanceHandles.clear();
    ReleaseSampleGameSkin();
    ReleaseSampleTileParts();
    if (IsMonoInitialized())
        CleanupMono();
}

// The search goes through the whole list, so of several objects with the same name the one made
// last is returned; null when there is none.
Halvo::GameObject* FindMadeGameObject(const std::vector<Object*>& made, const std::string& name)
{
    Halvo::GameObject* found = nullptr;
    for (Object* object : made)
    {
        Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(object);
        if (gameObject != nullptr && name == gameObject->GetName())
            found = gameObject;
    }
    return found;
}

// Used twice: AddSampleScriptObjects makes these assets first, and the last pass of
// AddScriptObjects skips them so that they are not made again. An entry added here therefore takes
// effect in both places.
std::vector<GameScriptAsset> SampleGameScriptAssets()
{
    // SampleBehaviour's start-up tween (and the facing part of tweens that turn), and the sheet loader and the stick of the game's shared parts
    // (SampleGameParts.h).
    return {{kGameFirstpassAssembly, "", "PropertyTween"},
            {kGameFirstpassAssembly, "", "PropertyTweenFacing"},
            {kGameFirstpassAssembly, "", "SpriteSheet2D"},
            {kGameFirstpassAssembly, "", "BytesTextureSwapper"},
            {kGameDialectAssembly, "", "ScreenStick"},
            {kGameDialectAssembly, "", "FirstPersonStickMover"}};
}

// Stops at the first asset that fails; those made before it stay in made and in the writer.
bool AddGameScriptAssets(DataFolderWriter& writer, std::vector<Object*>& made,
                         const std::vector<GameScriptAsset>& assets)
{
    for (const GameScriptAsset& asset : assets)
    {
        // Preloaded: no stored behaviour asks for it, and a script asset is found by name only once loaded.
        if (MakeScriptAsset(writer, made, asset.nameSpace, asset.className, asset.assemblyName, true) == nullptr)
        {
            LogFailure(std::string("The script asset of ") + asset.className + " could not be made", __LINE__);
            return false;
        }
    }
    return true;
}

// Expects made to hold the level's objects already, since most behaviours here join one of them by
// name. The specs are filled in first, then tied to their objects, and then handed over in one
// list.
bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    if (!AddGameScriptAssets(writer, made, SampleGameScriptAssets()))
        return false;
    ScriptObjectSpec spec;
    spec.className = kSampleScriptClass;
    spec.objectName = kSampleScriptObjectName;
    spec.setFields = [](MonoObject* instance, MonoClass* klass)
    {
        MonoClassField* step = mono_class_get_field_from_name(klass, "step");
        if (step == nullptr)
            return false;
        // mono_field_set_value copies a value type from the raw memory it is pointed at, so these
        // three floats must match the field's own layout.
        float value[3] = {kSampleScriptStep[0], kSampleScriptStep[1], kSampleScriptStep[2]};
        mono_field_set_value(instance, step, value);
        return true;
    };
    ScriptObjectSpec button;
    button.className = kSampleButtonClass;
    // The bar's upper bone turns itself by the stored step up to the stored bend.
    ScriptObjectSpec bender;
    bender.className = kSampleBarBenderClass;
    bender.setFields = [](MonoObject* instance, MonoClass* klass)
    {
        MonoClassField* step = mono_class_get_field_from_name(klass, "stepDegrees");
        MonoClassField* bend = mono_class_get_field_from_name(klass, "bendDegrees");
        // Both fields are looked up before either is written, so a missing one leaves the instance
        // as its constructor made it.
        if (step == nullptr || bend == nullptr)
            return false;
        float values[2] = {GetSampleSkinnedBar().stepDegrees, GetSampleSkinnedBar().bendDegrees};
        mono_field_set_value(instance, step, &values[0]);
        mono_field_set_value(instance, bend, &values[1]);
        return true;
    };
    ScriptObjectSpec meshes;
    meshes.className = kSampleMeshesClass;
    ScriptObjectSpec text;
    text.className = kSampleTextMeshScriptClass;
    ScriptObjectSpec cube;
    cube.className = kSampleCubeClickClass;
    ScriptObjectSpec click;
    click.className = kSampleClickClass;
    ScriptObjectSpec crate;
    crate.className = kSampleCrateClass;
    // The collection-sprite family, built by its script at start on an object of its own.
    ScriptObjectSpec sprites2D;
    sprites2D.className = kSampleSprites2DClass;
    sprites2D.objectName = kSampleSprites2DObjectName;
    if (!AddSampleSprites2DPicture(writer, made))
        return false;
    // The cube's input dispatcher (a first-pass class) and the receiver that logs its presses.
    ScriptObjectSpec cubeDispatcher;
    cubeDispatcher.className = kSampleInputDispatcherClass;
    cubeDispatcher.assemblyIndex = kGameFirstpassAssemblyIndex;
    ScriptObjectSpec cubePress;
    cubePress.className = kSampleCubePressClass;
    ScriptObjectSpec fountain;
    fountain.className = kSampleFountainClass;
    ScriptObjectSpec walker;
    walker.className = kSampleWalkerClass;
    ScriptObjectSpec gameParts;
    gameParts.className = kSampleGamePartsClass;
    // The managed sprites build their texture, builder and sprites at start from these fields.
    ScriptObjectSpec managedSprites;
    managedSprites.className = kSampleManagedSpritesClass;
    managedSprites.objectName = kSampleManagedSpritesObjectName;
    managedSprites.setFields = [](MonoObject* instance, MonoClass* klass)
    {
        const SampleManagedSprites& sample = GetSampleManagedSprites();
        // Writes one field from the raw memory of its value and reports whether the field exists.
        // The const is cast away just to fit Mono's signature, as the value is read and not
        // changed.
        auto set = [&](const char* name, const void* value)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, name);
            if (field != nullptr)
                mono_field_set_value(instance, field, const_cast<void*>(value));
            return field != nullptr;
        };
        // The script has a single size field for both sprites, filled from the first. Both hold
        // 0.18 in the table; a different size given to the second would not reach the script.
        bool ok = set("cellPixels", &sample.cellPixels) && set("size", &sample.sprites[0].size);
        const char* const cellFields[4] = {"cellColor0", "cellColor1", "cellColor2", "cellColor3"};
        for (int k = 0; k < 4; ++k)
        {
            // The table's bytes become colour parts from 0 to 1: cell 0 with 220, 60, 50, 255 is
            // stored as about 0.863, 0.235, 0.196 and 1.
            const float color[4] = {sample.cellColors[k][0] / 255.0f, sample.cellColors[k][1] / 255.0f,
                                    sample.cellColors[k][2] / 255.0f, sample.cellColors[k][3] / 255.0f};
            ok = ok && set(cellFields[k], color);
        }
        const char* const prefixes[2] = {"first", "second"};
        for (int i = 0; i < 2; ++i)
        {
            const SampleManagedSprite& sprite = sample.sprites[i];
            // The pixel numbers are turned into floats because the fields take float pairs: the
            // second sprite's corner 18, 29 is stored as 18.0, 29.0. Passing the integers' memory
            // directly would store their bits as meaningless floats.
            const float corner[2] = {static_cast<float>(sprite.pixelCorner[0]), static_cast<float>(sprite.pixelCorner[1])};
            const float pixels[2] = {static_cast<float>(sprite.pixelSize[0]), static_cast<float>(sprite.pixelSize[1])};
            const std::string prefix = prefixes[i];
            // The names are put together from the prefix, giving firstCorner, firstSize,
            // firstPosition and firstTint, then the same four for second. After one missing field
            // the remaining ones are not tried, and the spec is refused.
            ok = ok && set((prefix + "Corner").c_str(), corner) && set((prefix + "Size").c_str(), pixels) &&
                 set((prefix + "Position").c_str(), sprite.position) && set((prefix + "Tint").c_str(), sprite.tint);
        }
        return ok;
    };
    // These behaviours join objects the level already has.
    const struct
    {
        // Points at the local spec itself, so that the object found for it can be written back.
        // Several entries may name the same object, as the three for the cube do.
        ScriptObjectSpec* spec;
        std::string objectName;
        const char* what;
    } joins[] = {{&button, GetSampleGUITexture().name, "GUI texture object"},
                 {&bender, GetSampleSkinnedBar().upperBoneName, "bone object"},
                 {&meshes, kSampleScriptMeshObject, "scripted mesh object"},
                 {&text, GetSampleTextMesh().name, "text mesh object"},
                 {&cube, kSampleCubeName, "cube"},
                 {&cubeDispatcher, kSampleCubeName, "cube"},
                 {&cubePress, kSampleCubeName, "cube"},
                 {&click, GetSampleAudio().clickName, "click object"},
                 {&crate, kSampleCrateName, "crate"},
                 {&fountain, GetSampleFountain().name, "fountain"},
                 {&walker, kSampleWalkerName, "walker"},
                 {&gameParts, GetSampleSheetQuad().name, "sheet quad"}};
    // This has to run before the call below, whose braced list copies the specs: an object filled
    // in later would not be in the copies, and the behaviour would land on a new object of its
    // own.
    for (const auto& join : joins)
    {
        join.spec->gameObject = FindMadeGameObject(made, join.objectName);
        if (join.spec->gameObject == nullptr)
        {
            LogFailure(std::string("The level has no ") + join.what + " " + join.objectName, __LINE__);
            return false;
        }
    }
    // The manager is not stored by this call, as writeManager is false, and the first-pass
    // assembly gets script assets for its remaining behaviours. The skin and the tile parts follow
    // in this order because they use the manager that the first call leaves in made; a failure
    // stops the chain.
    return AddScriptObjects(writer, made, SampleAssemblyNames(), kSampleScriptAssemblyIndex,
                            {spec, button, SampleEaseObject(), bender, meshes, text, cube, click,
                             SampleSpinnerObject(made), crate, fountain,
                             // The collection-sprite family.
                             sprites2D,
                             // The GUI script.
                             SampleGUIObject(), walker, gameParts, cubeDispatcher, cubePress,
                             // The managed sprites.
                             managedSprites,
                             // The sprite controls.
                             SampleSpriteControlsObject()},
                            false, {kGameFirstpassAssemblyIndex}) &&
           // The built-in skin, written from the engine assembly the scripts' manager loaded.
           AddSampleGameSkin(writer, made) &&
           // The tile map and the sprite batch, over the game assemblies that manager loaded.
           AddSampleTileParts(writer, made);
}

// Works in passes: first an instance for each spec, then the script assets and behaviours, and
// last the assets of further behaviours from the assemblies in everyBehaviourOf. Any failure
// returns false and leaves what was already added in made and in the writer, so the folder should
// not be used after it.
bool AddScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made,
                      const std::vector<std::string>& assemblyNames, int assemblyIndex,
                      const std::vector<ScriptObjectSpec>& objects, bool writeManager,
                      const std::vector<int>& everyBehaviourOf)
{
    if (Object::ClassIDToRecord(CLASS_MonoScript) == nullptr || Object::ClassIDToRecord(CLASS_MonoBehaviour) == nullptr)
    {
        LogFailure("The script objects need the script classes", __LINE__);
        return false;
    }
    // The behaviours stay unbound; their stored forms carry the fields of instances made here, before
    // any script object exists (the assemblies load only without them).
    MonoManager* manager = nullptr;
    MonoImage* image = LoadScriptImage(made, assemblyNames, assemblyIndex, &manager);
    if (image == nullptr)
        return false;
    // Both lists run parallel to objects: entry i belongs to objects[i]. They stay in step because
    // a spec that fails ends the function instead of being skipped.
    std::vector<MonoClass*> classes;
    std::vector<uint32_t> handles;
    for (const ScriptObjectSpec& spec : objects)
    {
        MonoClass* klass = nullptr;
        uint32_t handle = 0;
        MonoImage* specImage = image;
        // An index of 0 or more picks the spec's own assembly from the same list; a negative one
        // means the call's default assembly.
        if (spec.assemblyIndex >= 0)
        {
            specImage = spec.assemblyIndex < static_cast<int>(assemblyNames.size())
                            ? manager->GetAssemblyImage(spec.assemblyIndex)
                            : nullptr;
            if (specImage == nullptr)
            {
                LogFailure("The script assembly of " + spec.className + " is not loaded", __LINE__);
                return false;
            }
        }
        if (MakeInstance(specImage, spec, &klass, &handle) == nullptr)
            return false;
        classes.push_back(klass);
        handles.push_back(handle);
    }
    const std::string& assemblyName = assemblyNames[assemblyIndex];
    // Holds one script asset for each full class name, so two specs of the same class share it.
    // The last pass also reads it to see which classes already have an asset.
    std::map<std::string, MonoScript*> scripts;
    if (writeManager)
    {
        // With the manager stored, each usable class of the default assembly gets an asset,
        // whether a spec names it or not, and is registered before the manager goes to the writer.
        for (const std::pair<std::string, std::string>& name : ScriptClassesOf(image, *manager))
        {
            MonoScript* script = MakeScriptAsset(writer, made, name.first, name.second, assemblyName);
            if (script == nullptr)
                return false;
            scripts[FullClassName(name.first, name.second)] = script;
            manager->GetScripts().Register(script->GetInstanceID());
        }
        if (!writer.AddGlobalManager(*manager, ManagerTable::kMonoManager))
            return false;
    }
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ScriptObjectSpec& spec = objects[i];
        // A reference into the map: a name not seen before gets a null entry, and the assignment
        // below fills that same entry for later specs.
        MonoScript*& script = scripts[FullClassName(spec.nameSpace, spec.className)];
        if (script == nullptr)
            script = MakeScriptAsset(writer, made, spec.nameSpace, spec.className,
                                     spec.assemblyIndex >= 0 ? assemblyNames[spec.assemblyIndex] : assemblyName);
        if (script == nullptr)
            return false;

        Halvo::GameObject* gameObject = spec.gameObject;
        if (gameObject == nullptr)
        {
            // A spec without an object gets a new one with a transform, named by its objectName.
            // For specs that join an existing object the name is not used.
            gameObject = CreateGameObject(spec.objectName.c_str(), "Transform", nullptr);
            if (gameObject == nullptr)
                return false;
            made.push_back(gameObject);
        }
        // True just when the object was created above, since the spec's own pointer is null in
        // that case.
        const bool newObject = gameObject != spec.gameObject;
        std::string error;
        // The script asset is never woken here, so it has no class yet, which the checked add refuses; the
        // behaviour stays unbound here and binds when the player reads it.
        MonoBehaviour* behaviour =
            DynamicObjectCast<MonoBehaviour>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
        if (behaviour == nullptr)
        {
            LogFailure("The script behaviour of " + spec.className + " could not be added: " + error, __LINE__);
            return false;
        }
        // A new object has to be added with all its components, and this comes after the behaviour
        // was produced so that the loop finds it next to the transform. For an object the level
        // already had, the behaviour alone is added.
        if (newObject)
        {
            writer.AddSceneObject(0, *gameObject);
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                if (Halvo::Component* component = gameObject->GetComponentAtIndex(c))
                    writer.AddSceneObject(0, *component);
            }
        }
        else
            writer.AddSceneObject(0, *behaviour);
        // The collector may move the instance until then: the handle finds it when the folder is built.
        MonoClass* klass = classes[i];
        // Copied into the callback by value, like the class: the callback runs after this loop,
        // and perhaps after this function has returned, when the two lists are gone.
        const uint32_t handle = handles[i];
        if (!writer.SetObjectWriter(*behaviour, [klass, handle](Object& object, std::vector<uint8_t>& data) {
                return WriteScriptBehaviourData(static_cast<MonoBehaviour&>(object), mono_gchandle_get_target(handle),
                                                klass, data);
            }))
            return false;
    }
    // The rest of those assemblies' behaviours, preloaded: no stored object asks for them.
    for (int index : everyBehaviourOf)
    {
        // The range is checked before the manager is asked, so a wrong index in the list ends in
        // the message below.
        MonoImage* everyImage =
            index >= 0 && index < static_cast<int>(assemblyNames.size()) ? manager->GetAssemblyImage(index) : nullptr;
        if (everyImage == nullptr)
        {
            LogFailure("The script assembly at " + std::to_string(index) + " is not loaded", __LINE__);
            return false;
        }
        // The last argument limits the list to MonoBehaviour classes, so ScriptableObject classes
        // of these assemblies get no asset here.
        for (const std::pair<std::string, std::string>& name : ScriptClassesOf(everyImage, *manager, true))
        {
            // A class can have its asset already from the passes above, as the cube's input
            // dispatcher does from its spec, and is then not made a second time.
            bool listed = scripts.count(FullClassName(name.first, name.second)) != 0;
            // The fixed list is compared by assembly, namespace and class together, as its assets
            // were made outside this function and are not in the map. PropertyTween of the
            // first-pass assembly is skipped this way.
            for (const GameScriptAsset& asset : SampleGameScriptAssets())
                listed = listed || (assemblyNames[index] == asset.assemblyName && name.first == asset.nameSpace &&
                                    name.second == asset.className);
            if (listed)
                continue;
            MonoScript* script = MakeScriptAsset(writer, made, name.first, name.second, assemblyNames[index], true);
            if (script == nullptr)
                return false;
            // Recorded so that a class of the same full name in a later assembly of the list
            // counts as listed.
            scripts[FullClassName(name.first, name.second)] = script;
        }
    }
    return true;
}
