/*
 * Lets object tests run without real files or a managed heap. The small classes answer fixed class
 * ids, the two fakes install themselves as the process-wide interface for as long as they live,
 * and the fixture compares the loaded-object count around each test. A test declares a fake on its
 * stack, creates objects through CreateTestObject, and then reads the fake's public maps and
 * vectors to see what the objects asked for.
 */
#pragma once
// Classes registered for the object-model tests, and fakes for the persistent manager and the managed
// runtime. EnsureObjectTestClasses builds the registry once per process, as start-up does.

#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"

// Abstract, like the engine's colliders: its factory answers null.
class TestCollider : public EditorExtension
{
public:
    explicit TestCollider(MemoryLabel label) : EditorExtension(label) {}
    int GetClassID() const override { return CLASS_Collider; }
    static int GetClassIDStatic() { return CLASS_Collider; }
};

class TestBoxCollider : public TestCollider
{
public:
    explicit TestBoxCollider(MemoryLabel label) : TestCollider(label) {}
    int GetClassID() const override { return CLASS_BoxCollider; }
    static int GetClassIDStatic() { return CLASS_BoxCollider; }
};

class TestTexture : public NamedObject
{
public:
    explicit TestTexture(MemoryLabel label) : NamedObject(label) {}
    int GetClassID() const override { return CLASS_Texture; }
    static int GetClassIDStatic() { return CLASS_Texture; }
    // Reads the label from the string's own allocator, which can differ from the label the object
    // itself was created with.
    MemoryLabel GetNameLabel() const { return m_Name.get_allocator().GetLabel(); }
};

// Initialize callbacks of the test classes append their class id here.
std::vector<int>& InitializedClassOrder();

void EnsureObjectTestClasses();

// The cast is unchecked: T must be the class registered for classID or one of its bases. A null
// result stays null, so callers can test for it.
template <class T>
T* CreateTestObject(int classID, InstanceID id = 0, ObjectCreationMode mode = CreateAndRegister)
{
    return static_cast<T*>(Object::CreateByClassID(classID, id, kMemBaseObject, mode));
}

// Serves ids from its own table and counts what it was asked.
class FakePersistentManager : public PersistentManagerInterface
{
public:
    // Keep one instance alive at a time: the destructor resets the interface to null, not to
    // whatever was installed before.
    FakePersistentManager() { SetPersistentManagerInterface(this); }
    ~FakePersistentManager() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int32_t id) override
    {
        // Recorded before the lookup, so a failed request counts too.
        readCalls.push_back(id);
        std::map<int32_t, Object*>::iterator it = loadable.find(id);
        return it != loadable.end() ? it->second : nullptr;
    }
    Object* ReadObjectThreaded(int32_t id) override
    {
        threadedCalls.push_back(id);
        std::map<int32_t, Object*>::iterator it = loadable.find(id);
        return it != loadable.end() ? it->second : nullptr;
    }
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        // Even for any input, since both terms are: file 7 and path 3 give 7006.
        return fileID * 1000 + pathID * 2;
    }
    void InstanceIDToFileLocation(int32_t id, int32_t& fileID, int32_t& pathID) override
    {
        // Not the inverse of the mapping above: 7006 comes back as file 7, path 3503.
        fileID = 7;
        pathID = id / 2;
    }
    void MakeObjectUnpersistent(int32_t id) override { unpersisted.push_back(id); }

    // Filled by the test, which keeps ownership; the fake deletes nothing.
    std::map<int32_t, Object*> loadable;
    std::vector<int32_t> readCalls;
    std::vector<int32_t> threadedCalls;
    std::vector<int32_t> unpersisted;
};

// Wrappers are plain records; handles are numbers the fake hands out and tracks.
struct ScriptingObjectWrapper
{
    Object* cachedPtr = nullptr;
    // Set by a test to play the part of a garbage collection.
    bool collected = false;
};

class FakeScriptingRuntime : public ScriptingRuntimeInterface
{
public:
    struct Handle
    {
        ScriptingObjectWrapper* target;
        bool weak;
    };

    FakeScriptingRuntime() { SetScriptingRuntimeInterface(this); }
    ~FakeScriptingRuntime() override { SetScriptingRuntimeInterface(nullptr); }

    uint32_t CreateStrongHandle(ScriptingObjectWrapper* wrapper) override { return Add(wrapper, false); }
    uint32_t CreateWeakHandle(ScriptingObjectWrapper* wrapper) override { return Add(wrapper, true); }
    void FreeHandle(uint32_t handle) override { handles.erase(handle); }
    ScriptingObjectWrapper* GetHandleTarget(uint32_t handle) override
    {
        std::map<uint32_t, Handle>::iterator it = handles.find(handle);
        // A collected target is hidden from weak handles only; a strong handle still answers it.
        // The entry stays in the map until FreeHandle, so tests can detect a handle that was not
        // freed.
        if (it == handles.end() || (it->second.weak && it->second.target->collected))
            return nullptr;
        return it->second.target;
    }
    void SetWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object) override
    {
        wrapper->cachedPtr = object;
    }

    // False for an unknown handle as well as for a strong one.
    bool IsWeak(uint32_t handle) const
    {
        std::map<uint32_t, Handle>::const_iterator it = handles.find(handle);
        return it != handles.end() && it->second.weak;
    }

    std::map<uint32_t, Handle> handles;

private:
    uint32_t Add(ScriptingObjectWrapper* wrapper, bool weak)
    {
        handles[m_Next] = Handle{wrapper, weak};
        return m_Next++;
    }
    // Starts at 1 and only counts up, so 0 can mean no handle and a freed number is not handed out
    // again.
    uint32_t m_Next = 1;
};

// Registers the test classes and checks that a test leaves no object behind.
class ObjectLeakCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectTestClasses();
        // A baseline instead of zero, so objects alive before the test do not count as its leaks.
        m_LiveAtStart = Object::GetLoadedObjectCount();
    }
    void TearDown() override { EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked"; }

    size_t m_LiveAtStart = 0;
};
