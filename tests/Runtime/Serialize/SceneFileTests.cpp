// A small scene written with the engine's own write transfer and loaded back through the persistent
// manager: the file references between game objects, components and the transform hierarchy must
// survive the trip.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "tests/LogCapture.h"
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
protected:
    // Writes the objects as one file (path ids 1, 2, ... in order); answers its path.
    std::string WriteScene(const std::vector<Object*>& scene)
    {
        std::vector<uint8_t> bytes;
        {
            WritingLocations locations;
            for (size_t i = 0; i < scene.size(); ++i)
                locations.pathIDs[scene[i]->GetInstanceID()] = static_cast<int32_t>(i + 1);
            SerializedFileDescription description;
            for (size_t i = 0; i < scene.size(); ++i)
            {
                SerializedObjectDescription object;
                object.pathID = static_cast<int64_t>(i + 1);
                object.classID = static_cast<int16_t>(scene[i]->GetClassID());
                object.typeID = scene[i]->GetClassID();
                EXPECT_TRUE(WriteEngineObjectData(*scene[i], object.data));
                description.objects.push_back(object);
            }
            EXPECT_TRUE(WriteSerializedFile(description, bytes));
        }
        const std::string path = m_Folder / "scene.asset";
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
        {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            std::fclose(file);
        }
        return path;
    }

    // Loads the whole file through the persistent manager; the objects in path-id order.
    std::vector<Object*> Load(const std::string& path)
    {
        dynamic_array<int32_t> pathIDs;
        dynamic_array<InstanceID> ids;
        // Made after writing: the writer's stand-in clears the installed manager when it goes.
        m_Manager.reset(new PathNamePersistentManager(2));
        EXPECT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, -1, false, nullptr), 0);
        m_Manager->IntegrateAllThreadedObjects();
        std::vector<Object*> loaded;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            Object* object = Object::FindLoadedObjectByID(ids[i]);
            if (object != nullptr)
                Track(*object);
            loaded.push_back(object);
        }
        return loaded;
    }

    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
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

// A component entry is stored with its class id; a file may claim a class the object is not. Lookups and
// message handlers cast by that claim, so such an entry goes (logged once) and the rest works without it.
TEST_F(SceneFileTest, ComponentEntriesThatLieAboutTheirClassAreDroppedOnLoad)
{
    std::string path;
    {
        GameObject& g = NewGameObject("G", false);
        TestComponent& filter = AddTestComponent(g, CLASS_MeshFilter);
        TestComponent& renderer = AddTestComponent(g, CLASS_MeshRenderer);
        // The renderer goes first in the list and claims to be the transform.
        GameObject::ComponentList& list = g.GetComponentList();
        ASSERT_EQ(list.size(), 3u);
        GameObject::ComponentPair lying = list[2];
        lying.classID = CLASS_Transform;
        list.erase(list.begin() + 2);
        list.insert(list.begin(), lying);

        // H's transform claims to be a mesh filter, whose handler takes it for a test component.
        GameObject& h = NewGameObject("H", false);
        Transform& hTransform = TransformOf(h);
        h.GetComponentList()[0].classID = CLASS_MeshFilter;

        path = WriteScene({&g, &TransformOf(g), &filter, &renderer, &h, &hTransform});
        // The objects written are left as they were built.
        list.erase(list.begin());
        list.push_back(GameObject::ComponentPair{CLASS_MeshRenderer, DirectObjectRef(&renderer)});
        h.GetComponentList()[0].classID = CLASS_Transform;
    }

    LogCapture log;
    const std::vector<Object*> loaded = Load(path);
    ASSERT_EQ(loaded.size(), 6u);
    GameObject* g = DynamicObjectCast<GameObject>(loaded[0]);
    Transform* gTransform = DynamicObjectCast<Transform>(loaded[1]);
    TestComponent* filter = dynamic_cast<TestComponent*>(loaded[2]);
    TestComponent* renderer = dynamic_cast<TestComponent*>(loaded[3]);
    GameObject* h = DynamicObjectCast<GameObject>(loaded[4]);
    Transform* hTransform = DynamicObjectCast<Transform>(loaded[5]);
    ASSERT_TRUE(g && gTransform && filter && renderer && h && hTransform);

    EXPECT_EQ(log.CountMessages("Component (MeshRenderer) is listed as Transform on game object 'G'. "
                                "Removing it!"),
              1u);
    EXPECT_EQ(log.CountMessages("Component (Transform) is listed as MeshFilter on game object 'H'. "
                                "Removing it!"),
              1u);
    EXPECT_EQ(log.Entries().size(), 2u) << log.Console();
    EXPECT_NE(log.Console().find("(Filename: Runtime/BaseClasses/GameObject Line: "), std::string::npos);

    // G works on with its transform and filter; the renderer is detached.
    ASSERT_EQ(g->GetComponentCount(), 2);
    EXPECT_EQ(g->GetComponentAtIndex(0), gTransform);
    EXPECT_EQ(g->GetComponentAtIndex(1), filter);
    EXPECT_EQ(g->QueryComponentExactType<Transform>(), gTransform);
    EXPECT_EQ(g->GetTransformPtr(), gTransform);
    EXPECT_EQ(g->FindComponentDerivedFrom(CLASS_Renderer), nullptr);
    EXPECT_EQ(renderer->GetGameObjectPtr(), nullptr);
    g->SetLayer(3);
    EXPECT_EQ(filter->messages, std::vector<std::string>{"OnLayersChanged"});
    EXPECT_TRUE(renderer->messages.empty());

    // H has lost its only entry; sending to it reaches no handler.
    EXPECT_EQ(h->GetComponentCount(), 0);
    EXPECT_EQ(h->GetTransformPtr(), nullptr);
    EXPECT_EQ(h->FindComponentOfExactClass(CLASS_MeshFilter), nullptr);
    h->SetLayer(2);
    EXPECT_EQ(h->GetLayer(), 2u);

    // The repair after loading finds nothing more to say about G.
    log.Clear();
    g->CheckConsistency();
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

// Lookups and sending run on lists that were never checked (another object's wake-up may come first).
TEST_F(SceneFileTest, LookupsAndSendingSkipAnEntryThatLiesBeforeItIsChecked)
{
    GameObject& g = NewGameObject("G", false);
    Transform& transform = TransformOf(g);
    // Listed as a mesh filter: its handler must not receive a transform.
    g.GetComponentList()[0].classID = CLASS_MeshFilter;
    TestComponent& filter = AddTestComponent(g, CLASS_MeshFilter);
    EXPECT_EQ(g.FindComponentOfExactClass(CLASS_MeshFilter), &filter);
    EXPECT_EQ(g.FindComponentDerivedFrom(CLASS_MeshFilter), &filter);
    filter.messages.clear();
    g.SetLayer(4);
    EXPECT_EQ(filter.messages, std::vector<std::string>{"OnLayersChanged"});
    EXPECT_TRUE(g.WillHandleMessage(kLayersChanged));
    MessageData data;
    GetMessageHandler().CallHandler(CLASS_MeshFilter, &transform, kLayersChanged.messageIndex, data);
    g.GetComponentList()[0].classID = CLASS_Transform;
}
} // namespace
