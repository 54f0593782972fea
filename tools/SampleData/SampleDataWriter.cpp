#include "tools/SampleData/SampleDataWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
const char* const kSampleDataFile = "tools/SampleData/SampleDataWriter";

// Adds the game object and every component to the first level.
void AddToFirstLevel(DataFolderWriter& writer, Halvo::GameObject& gameObject)
{
    writer.AddSceneObject(0, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr)
            writer.AddSceneObject(0, *component);
    }
}

Camera* CameraOf(Halvo::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Camera* camera = DynamicObjectCast<Camera>(gameObject.GetComponentAtIndex(i));
        if (camera != nullptr)
            return camera;
    }
    return nullptr;
}

void AddSampleScene(DataFolderWriter& writer, std::vector<Object*>& made)
{
    Halvo::GameObject* mainCamera = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    Halvo::GameObject* overlay = CreateGameObject("Overlay Camera", "Transform", "Camera", nullptr);
    Halvo::GameObject* cube = CreateGameObject("Cube", "Transform", "MeshRenderer", nullptr);
    Halvo::GameObject* floor = CreateGameObject("Floor", "Transform", "MeshRenderer", nullptr);
    for (Halvo::GameObject* gameObject : {mainCamera, overlay, cube, floor})
    {
        if (gameObject == nullptr)
            continue;
        made.push_back(gameObject);
        AddToFirstLevel(writer, *gameObject);
    }
    // Two cameras, so a screenshot shows the camera order and the viewport.
    if (Camera* camera = mainCamera != nullptr ? CameraOf(*mainCamera) : nullptr)
        camera->SetBackgroundColor(ColorRGBAf(0.19f, 0.30f, 0.47f));
    if (Camera* camera = overlay != nullptr ? CameraOf(*overlay) : nullptr)
    {
        camera->SetBackgroundColor(ColorRGBAf(0.9f, 0.6f, 0.1f));
        camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
        camera->SetDepth(1.0f);
    }
}

void DestroyMade(std::vector<Object*>& made)
{
    std::vector<InstanceID> ids;
    for (Object* object : made)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
    {
        Object* object = Object::FindLoadedObjectByID(id);
        if (object == nullptr)
            continue;
        if (DynamicObjectCast<Halvo::GameObject>(object) != nullptr)
            DestroyObjectChecked(object);
        else
            DestroySingleObject(object);
    }
    made.clear();
}
} // namespace

bool WriteSampleDataFolder(const std::string& dataFolder, const SampleDataOptions& options)
{
    RegisterAllClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    Object::CallClassInitializers();

    DataFolderWriter writer;
    std::vector<Object*> made;
    bool ok = true;
    for (int slot = 0; slot < ManagerTable::kGlobalManagerCount; ++slot)
    {
        if (options.omittedSlots.count(slot) != 0)
            continue;
        std::map<int, int>::const_iterator replaced = options.replacedSlots.find(slot);
        const int classID =
            replaced != options.replacedSlots.end() ? replaced->second : GetManagerTable().classIDs[slot];
        if (classID == -1)
            continue;
        if (classID == CLASS_BuildSettings)
        {
            ok = writer.AddGlobalManagerData(slot, CLASS_BuildSettings,
                                             WriteBuildSettingsData({"Assets/Sample.scene"})) &&
                 ok;
            continue;
        }
        Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        if (manager == nullptr)
        {
            ok = false;
            continue;
        }
        manager->Reset();
        manager->ApplyReset();
        made.push_back(manager);
        ok = writer.AddGlobalManager(*manager, slot) && ok;
    }
    if (options.sampleScene)
        AddSampleScene(writer, made);
    if (options.addObjects)
        options.addObjects(writer, made);

    ok = ok && writer.Write(dataFolder);
    if (!ok)
        LogMessageString("The sample Data folder could not be written to " + dataFolder, 0, kSampleDataFile,
                         __LINE__, kLogModeError);

    DestroyMade(made);
    Object::CleanupAllClasses();
    return ok;
}
