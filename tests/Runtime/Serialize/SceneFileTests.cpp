// A small scene written with the engine's own write transfer and loaded back through the persistent
// manager: the file references between game objects, components and the transform hierarchy must
// survive the trip.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// While writing, every object of the scene is named by its path id in the file being written.
class WritingLocations : public PersistentManagerInterface
{
public:
    WritingLocations() { SetPersistentManagerInterface(this); }
    ~WritingLocations() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int32_t) override { return nullptr; }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t id, int32_t& fileID, int32_t& pathID) override
    {
        std::map<int32_t, int32_t>::const_iterator it = pathIDs.find(id);
        fileID = 0;
        pathID = it != pathIDs.end() ? it->second : 0;
    }
    void MakeObjectUnpersistent(int32_t) override {}

    std::map<int32_t, int32_t> pathIDs;
};

class SceneFileTest : public GameObjectTest
{
};

TEST_F(SceneFileTest, HierarchyRoundTripsThroughAFile)
{
    std::vector<uint8_t> bytes;
    {
        GameObject& root = NewGameObject("Root", false);
        GameObject& child = NewGameObject("Child", false);
        child.SetLayer(5);
        ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(root)));

        Object* const scene[] = {&root, &TransformOf(root), &child, &TransformOf(child)};
        WritingLocations locations;
        for (int i = 0; i < 4; ++i)
            locations.pathIDs[scene[i]->GetInstanceID()] = i + 1;

        SerializedFileDescription description;
        for (int i = 0; i < 4; ++i)
        {
            SerializedObjectDescription object;
            object.pathID = i + 1;
            object.classID = static_cast<int16_t>(scene[i]->GetClassID());
            object.typeID = scene[i]->GetClassID();
            ASSERT_TRUE(WriteEngineObjectData(*scene[i], object.data));
            description.objects.push_back(object);
        }
        ASSERT_TRUE(WriteSerializedFile(description, bytes));
    }

    TempFolder folder;
    const std::string path = folder / "scene.asset";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);

    PathNamePersistentManager manager(2);
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> ids;
    ASSERT_EQ(manager.LoadFileCompletely(path, pathIDs, ids, -1, false, nullptr), 0);
    ASSERT_EQ(ids.size(), 4u);
    manager.IntegrateAllThreadedObjects();
    for (size_t i = 0; i < ids.size(); ++i)
        Track(*Object::FindLoadedObjectByID(ids[i]));

    GameObject* root = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(ids[0]));
    Transform* rootTransform = DynamicObjectCast<Transform>(Object::FindLoadedObjectByID(ids[1]));
    GameObject* child = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(ids[2]));
    Transform* childTransform = DynamicObjectCast<Transform>(Object::FindLoadedObjectByID(ids[3]));
    ASSERT_TRUE(root && rootTransform && child && childTransform);

    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_STREQ(child->GetName(), "Child");
    EXPECT_EQ(child->GetLayer(), 5u);
    ASSERT_EQ(root->GetComponentCount(), 1);
    EXPECT_EQ(root->GetComponentAtIndex(0), rootTransform);
    EXPECT_EQ(rootTransform->GetGameObjectPtr(), root);
    EXPECT_EQ(childTransform->GetParent(), rootTransform);
    // Objects that live in an asset file are never active.
    EXPECT_TRUE(root->IsPersistent());
    EXPECT_FALSE(child->IsActive());
}
} // namespace
