#include "tools/SampleData/SampleScripts.h"

#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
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
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"

namespace
{
const char* const kSampleScriptsFile = "tools/SampleData/SampleScripts";

void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleScriptsFile, line, kLogModeError);
}

std::string gDataFolder;
// The instance whose fields the behaviour is stored with; held until the runtime stops.
uint32_t gInstanceHandle = 0;

// An instance of the sample class with its stored values set, or null (logged). The manager loads the
// sample's assemblies from the Data folder as the player's does; it goes into made.
MonoObject* MakeSampleInstance(std::vector<Object*>& made, MonoClass** klass)
{
    if (!IsMonoInitialized())
    {
        LogFailure("The sample script's fields need the scripting runtime", __LINE__);
        return nullptr;
    }
    SetProjectFolder(gDataFolder);
    MonoManager* mono =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    if (mono == nullptr)
        return nullptr;
    made.push_back(mono);
    mono->SetAssemblyNames(SampleAssemblyNames());
    MonoImage* image = nullptr;
    if (mono->ReloadAssembly(mono->BuildAssemblyLoadMask()) == MonoManager::kReloadSucceeded)
        image = mono->GetAssemblyImage(2);
    *klass = image != nullptr ? mono_class_from_name(image, "", kSampleScriptClass) : nullptr;
    MonoClassField* step = *klass != nullptr ? mono_class_get_field_from_name(*klass, "step") : nullptr;
    if (step == nullptr)
    {
        LogFailure(std::string("The sample script class ") + kSampleScriptClass + " with its step field was not found",
                   __LINE__);
        return nullptr;
    }
    MonoObject* instance = CreateScriptingObject(*klass);
    if (instance == nullptr)
        return nullptr;
    RunDefaultConstructorLogException(instance);
    float value[3] = {kSampleScriptStep[0], kSampleScriptStep[1], kSampleScriptStep[2]};
    mono_field_set_value(instance, step, value);
    gInstanceHandle = mono_gchandle_new(instance, false);
    return instance;
}
} // namespace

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

void StopSampleScriptRuntime()
{
    if (gInstanceHandle != 0)
        mono_gchandle_free(gInstanceHandle);
    gInstanceHandle = 0;
    if (IsMonoInitialized())
        CleanupMono();
}

bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    if (Object::ClassIDToRecord(CLASS_MonoScript) == nullptr || Object::ClassIDToRecord(CLASS_MonoBehaviour) == nullptr)
    {
        LogFailure("The sample script needs the script classes", __LINE__);
        return false;
    }
    // The behaviour stays unbound; its stored form carries the fields of an instance made here, before
    // any script object exists (the assemblies load only without them).
    MonoClass* klass = nullptr;
    if (MakeSampleInstance(made, &klass) == nullptr)
        return false;
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    if (script == nullptr)
        return false;
    made.push_back(script);
    script->Reset();
    script->ApplyReset();
    script->SetName(kSampleScriptClass);
    script->SetClassIdentity(kSampleScriptClass, "", kSampleScriptAssembly);

    Halvo::GameObject* gameObject = CreateGameObject(kSampleScriptObjectName, "Transform", nullptr);
    if (gameObject == nullptr)
        return false;
    made.push_back(gameObject);
    std::string error;
    // The script asset is never woken here, so it has no class yet, which the checked add refuses; the
    // behaviour stays unbound here and binds when the player reads it.
    MonoBehaviour* behaviour =
        DynamicObjectCast<MonoBehaviour>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
    if (behaviour == nullptr)
    {
        LogFailure("The sample script behaviour could not be added: " + error, __LINE__);
        return false;
    }

    // Not preloaded: the level's objects are read before any is woken, and the behaviour binds while it is
    // read. Loaded on its own when the behaviour asks for it, the script is woken (its class found) at once.
    writer.AddSharedAsset(0, *script, false);
    writer.AddSceneObject(0, *gameObject);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
            writer.AddSceneObject(0, *component);
    }
    // The collector may move the instance until then: the handle finds it when the folder is built.
    return writer.SetObjectWriter(*behaviour, [klass](Object& object, std::vector<uint8_t>& data) {
        return WriteScriptBehaviourData(static_cast<MonoBehaviour&>(object), mono_gchandle_get_target(gInstanceHandle),
                                        klass, data);
    });
}
