#pragma once
// Component classes and a fixture for the game-object and transform tests. EnsureGameObjectTestClasses
// registers GameObject, Component, Transform and three test components once per process and builds the
// message tables, as start-up does:
// - MeshFilter (33): TestComponent handling "OnLayersChanged" and "OnDidAddComponent";
// - Renderer (25) and MeshRenderer (23, derived from Renderer): TestComponent handling
//   "OnTransformChanged" through the Renderer registration (MeshRenderer inherits it).
// Every component records what happens to it in its own fields and in the shared journal.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Graphics/Transform.h"

class TestComponent : public Halvo::Component
{
public:
    TestComponent(MemoryLabel label, int classID) : Component(label), m_TestClassID(classID) {}

    int GetClassID() const override { return m_TestClassID; }
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;
    uint32_t GetSupportedMessagesMask() override { return supportedMask; }
    void SupportedMessagesDidChange(uint32_t mask) override { didChangeMasks.push_back(mask); }
    void WillDestroyComponent() override { ++willDestroyCalls; }

    // "OwnerName/ClassName".
    std::string Label() const;

    uint32_t supportedMask = 0;
    std::vector<int> postLoadModes;
    std::vector<int> deactivateModes;
    std::vector<uint32_t> didChangeMasks;
    // "OnLayersChanged", "OnDidAddComponent <class name>", "OnTransformChanged <mask>".
    std::vector<std::string> messages;
    int willDestroyCalls = 0;
    std::function<void(TestComponent&)> onDeactivate;
    // Runs after an "OnTransformChanged" is recorded, with its mask.
    std::function<void(TestComponent&, int)> onTransformChanged;

private:
    int m_TestClassID;
};

// What happened, in order, across all test components: "PostLoad 8 A/MeshFilter", "Deactivate 3 B/Renderer".
std::vector<std::string>& TestJournal();

void EnsureGameObjectTestClasses();

class TypeTree;
// One line per node in visit order: depth, field name, type name, byte size, meta flags (hex), version
// when it is not 1, array flag.
std::vector<std::string> FlattenTypeTree(const TypeTree& tree);
// The type tree of an object through GenerateTypeTree.
std::vector<std::string> FlattenTypeTreeOf(Object& object, uint32_t flags = 0);

typedef std::vector<uint8_t> Bytes;
Bytes Le32(int32_t value);
Bytes Le16(uint16_t value);
Bytes Concat(std::initializer_list<Bytes> parts);
// The object's fields written to memory with the given transfer flags.
Bytes WriteToBytes(Object& object, uint32_t flags = 0);
// Reads the object's fields from the bytes; false when the data ran out.
bool ReadFromBytes(Object& object, const Bytes& bytes, uint32_t flags = 0);

// Serves ids from its own table; file locations are (7, id / 2) and back.
class TestPersistentManager : public PersistentManagerInterface
{
public:
    TestPersistentManager() { SetPersistentManagerInterface(this); }
    ~TestPersistentManager() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int32_t id) override
    {
        std::map<int32_t, Object*>::iterator it = loadable.find(id);
        return it != loadable.end() ? it->second : nullptr;
    }
    Object* ReadObjectThreaded(int32_t id) override { return ReadObject(id); }
    bool IsObjectAvailable(int32_t id) override { return loadable.count(id) != 0; }
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return fileID == 7 ? pathID * 2 : 0;
    }
    void InstanceIDToFileLocation(int32_t id, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 7;
        pathID = id / 2;
    }
    void MakeObjectUnpersistent(int32_t) override {}

    std::map<int32_t, Object*> loadable;
};

// Creates game objects and components through the class registry and destroys every object it made
// (plus any registered later under those ids) when the test ends; checks that nothing leaks.
class GameObjectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A named game object, with a transform unless told otherwise; active when asked.
    GameObject& NewGameObject(const char* name, bool active = true, bool withTransform = true);
    // Created, reset and attached, as the game-object utility adds components.
    TestComponent& AddTestComponent(GameObject& gameObject, int classID);
    Transform& AddTransform(GameObject& gameObject);
    // Tracks an object made elsewhere so that TearDown destroys it.
    void Track(Object& object) { m_Created.push_back(object.GetInstanceID()); }
    static Transform& TransformOf(GameObject& gameObject) { return *gameObject.GetTransformPtr(); }

private:
    std::vector<InstanceID> m_Created;
    size_t m_LiveAtStart = 0;
};
