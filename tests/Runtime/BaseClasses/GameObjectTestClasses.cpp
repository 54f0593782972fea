/*
 * Supports the game object and transform tests with recording components, a one-time class and
 * message setup, a fixture that removes what it made, and helpers for type trees and raw bytes.
 * One C++ class, TestComponent, stands for several engine classes, told apart by the class ID
 * given at creation. Calls from the engine end in RecordMessage, PostLoad or Deactivate, which
 * write to the component's own fields and to one shared journal. SetUp empties that journal, so a
 * test sees only its own entries.
 */
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"

#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/ClassRegistration.h"

namespace
{
// A producer receives a label and a mode but no class ID, so the ID is a template argument and
// each class gets its own function.
template <int kClassID> Object* ProduceTestComponent(MemoryLabel label, ObjectCreationMode)
{
    void* storage = AllocateAlignedWithLabel(sizeof(TestComponent), alignof(TestComponent), label,
                                             kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) TestComponent(label, kClassID);
}

// Registers a missing base first, so the order of registration is free: MeshRenderer without
// Renderer registers Renderer over Component and then itself. A base other than Component is
// assumed to derive directly from Component, so a deeper chain of test classes would get a wrong
// parent.
template <int kClassID, int kBaseClassID> void RegisterTestComponent()
{
    if (Object::ClassIDToRecord(kBaseClassID) == nullptr)
    {
        // Both branches are compiled for every instantiation. The chain of instantiations still
        // ends, because the one for Component over Component refers only to itself.
        if (kBaseClassID == CLASS_Component)
            RegisterClass_Component();
        else
            RegisterTestComponent<kBaseClassID, CLASS_Component>();
    }
    Object::RegisterClass(kClassID, kBaseClassID, GetClassNameForID(kClassID),
                          static_cast<int>(sizeof(TestComponent)), &ProduceTestComponent<kClassID>, false);
}

void RecordMessage(Object* receiver, int messageIndex, MessageData& data)
{
    // The cast requires that this callback is registered only for classes whose producer makes a
    // TestComponent.
    TestComponent& component = *static_cast<TestComponent*>(receiver);
    std::string text = GetMessageHandler().GetMessageName(messageIndex);
    if (messageIndex == kDidAddComponent.messageIndex)
        text += std::string(" ") + data.GetObject()->GetClassName();
    else if (messageIndex == kTransformChanged.messageIndex)
    {
        // A mask of 5 is written as 0x05 after a space. A full 32-bit mask takes 11 characters and
        // the terminator, so it fits.
        char mask[16];
        std::snprintf(mask, sizeof(mask), " 0x%02x", data.GetInt());
        text += mask;
    }
    component.messages.push_back(text);
    TestJournal().push_back(text + " " + component.Label());
    // The hook runs last, so messages it triggers are logged after this one.
    if (messageIndex == kTransformChanged.messageIndex && component.onTransformChanged)
        component.onTransformChanged(component, data.GetInt());
}
} // namespace

void TestComponent::PostLoad(int mode)
{
    postLoadModes.push_back(mode);
    TestJournal().push_back("PostLoad " + std::to_string(mode) + " " + Label());
}

void TestComponent::Deactivate(int mode)
{
    deactivateModes.push_back(mode);
    TestJournal().push_back("Deactivate " + std::to_string(mode) + " " + Label());
    // Runs after the journal entry, so whatever the hook causes appears later in the journal.
    if (onDeactivate)
        onDeactivate(*this);
}

std::string TestComponent::Label() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // A component without an owner is labelled with a dash, as in -/MeshFilter.
    return std::string(gameObject != nullptr ? gameObject->GetName() : "-") + "/" + GetClassName();
}

std::vector<std::string>& TestJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

void EnsureGameObjectTestClasses()
{
    // The class registry and message tables are shared by the whole process, so later fixtures
    // must not register everything again.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_GameObject, &RegisterClass_GameObject},
                         {CLASS_Component, &RegisterClass_Component},
                         {CLASS_Transform, &RegisterClass_Transform},
                         {CLASS_MeshRenderer, &RegisterTestComponent<CLASS_MeshRenderer, CLASS_Renderer>},
                         {CLASS_Renderer, &RegisterTestComponent<CLASS_Renderer, CLASS_Component>},
                         {CLASS_MeshFilter, &RegisterTestComponent<CLASS_MeshFilter, CLASS_Component>},
                         {CLASS_GameManager, &RegisterClass_GameManager},
                         {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                         {CLASS_NotificationManager, &RegisterClass_NotificationManager}});

    GetMessageHandler().BuildMessageTable();
    // The last argument states the payload, and RecordMessage must read the same kind: nothing for
    // layers, a component for an addition, an int for a transform change.
    RegisterMessageCallback(CLASS_MeshFilter, kLayersChanged, &RecordMessage, 0);
    RegisterMessageCallback(CLASS_MeshFilter, kDidAddComponent, &RecordMessage, CLASS_Component);
    RegisterMessageCallback(CLASS_Renderer, kTransformChanged, &RecordMessage, ParameterTypeInt);
    BuildMessageHandlers();
}

void GameObjectTest::SetUp()
{
    EnsureGameObjectTestClasses();
    // Counted after the class setup, so objects made by the setup are not taken for leaks.
    m_LiveAtStart = Object::GetLoadedObjectCount();
    TestJournal().clear();
}

// Objects are looked up again by ID, so no stored pointer can go stale when a test destroys one
// itself. The final count also catches objects that a test created but did not track.
void GameObjectTest::TearDown()
{
    // Hierarchy links are not followed by destructors, so the order does not matter.
    for (InstanceID id : m_Created)
        DeleteObjectNow(Object::FindLoadedObjectByID(id));
    m_Created.clear();
    EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
}

GameObject& GameObjectTest::NewGameObject(const char* name, bool active, bool withTransform)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
    Track(*gameObject);
    gameObject->Reset();
    gameObject->SetName(name);
    // The transform is attached before activation, whereas components added later join an object
    // that may already be active.
    if (withTransform)
        AddTransform(*gameObject);
    if (active)
        gameObject->Activate();
    return *gameObject;
}

// The class ID must be one registered with a TestComponent producer, because the created object is
// cast without a check.
TestComponent& GameObjectTest::AddTestComponent(GameObject& gameObject, int classID)
{
    TestComponent* component =
        static_cast<TestComponent*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    Track(*component);
    component->Reset();
    gameObject.AttachComponent(*component);
    return *component;
}

Transform& GameObjectTest::AddTransform(GameObject& gameObject)
{
    Transform* transform = static_cast<Transform*>(
        Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister));
    Track(*transform);
    transform->Reset();
    gameObject.AttachComponent(*transform);
    return *transform;
}

namespace
{
// Writes a node before its children, indented by two spaces per level. A node x of type float at
// depth 2 with 4 bytes and flags 0x10 becomes four spaces and then "x float 4 10"; a version other
// than 1 and the array mark follow when present.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    char flags[16];
    std::snprintf(flags, sizeof(flags), "%x", node.m_MetaFlag);
    std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + " " + node.m_Type +
                       " " + std::to_string(node.m_ByteSize) + " " + flags;
    if (node.m_Version != 1)
        line += " v" + std::to_string(node.m_Version);
    if (node.m_IsArray)
        line += " array";
    out.push_back(line);
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out);
}
} // namespace

std::vector<std::string> FlattenTypeTree(const TypeTree& tree)
{
    std::vector<std::string> out;
    Flatten(tree, 0, out);
    return out;
}

std::vector<std::string> FlattenTypeTreeOf(Object& object, uint32_t flags)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, flags);
    return FlattenTypeTree(tree);
}

// Copies the bytes in the host's order, so on a little-endian machine 258 gives 2, 1, 0, 0.
Bytes Le32(int32_t value)
{
    Bytes out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

Bytes Le16(uint16_t value)
{
    Bytes out(2);
    std::memcpy(out.data(), &value, 2);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes WriteToBytes(Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> data;
    // A failed write marks the test as failed but still returns the bytes; ASSERT can't be used in
    // a function that returns a value.
    EXPECT_TRUE(WriteObjectToVector(object, data, flags));
    return Bytes(data.begin(), data.end());
}

bool ReadFromBytes(Object& object, const Bytes& bytes, uint32_t flags)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    // The result is returned and not checked here, so a test can pass too few bytes on purpose.
    return ReadObjectFromVector(object, data, flags);
}
