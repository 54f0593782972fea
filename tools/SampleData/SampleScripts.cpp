#include "tools/SampleData/SampleScripts.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
const char* const kSampleScriptsFile = "tools/SampleData/SampleScripts";

void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleScriptsFile, line, kLogModeError);
}
} // namespace

bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    if (Object::ClassIDToRecord(CLASS_MonoScript) == nullptr || Object::ClassIDToRecord(CLASS_MonoBehaviour) == nullptr)
    {
        LogFailure("The sample script needs the script classes", __LINE__);
        return false;
    }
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
    // Without a runtime the script has no class yet, which the checked add refuses; the behaviour stays
    // unbound here and binds when the player reads it.
    if (ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error) == nullptr)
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
    return true;
}
