/*
 * Builds small object hierarchies in the live object registry, clones them with CloneObject or
 * CloneObjectAt, and compares copies with sources. Two test components and a script asset supply
 * references and plain data to copy. Wake-ups and script assignments go into the shared gJournal,
 * which lets a test check the order of events and not just the end state. The fixture registers
 * the classes once per process, then destroys what each test made and compares the live object
 * count with the one taken before it. The closing tests exercise the block writer and the id remap
 * table on their own, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/Material.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
// What happened to test objects, in order: "PostLoad 4 Root/MeshFilter", "SetScript Root/MonoBehaviour".
std::vector<std::string> gJournal;

// A component that has no game object yet is labelled with "-", so a fresh, unattached script copy
// journals as "-/MonoBehaviour". Tests use that to tell whether an event came before or after the
// component was attached.
std::string LabelOf(Halvo::Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return std::string(gameObject != nullptr ? gameObject->GetName() : "-") + "/" + component.GetClassName();
}

// A component holding references and plain data (registered as MeshFilter, 33).
class LinkComponent : public Halvo::Component
{
public:
    explicit LinkComponent(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return CLASS_MeshFilter; }
    static int GetClassIDStatic() { return CLASS_MeshFilter; }

    // The base class runs first, then the mode is recorded, and the hook comes last. The hook may
    // destroy this very component, so no member may be touched after that call.
    void PostLoad(int mode) override
    {
        Component::PostLoad(mode);
        postLoadModes.push_back(mode);
        gJournal.push_back("PostLoad " + std::to_string(mode) + " " + LabelOf(*this));
        if (onPostLoad)
            onPostLoad(*this);
    }

    // Writing, reading and reference remapping share this one field list, so the binary order is
    // the same in both directions. A field missing here is left at its default in a clone, and a
    // PPtr missing here is not remapped either.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
        transfer.Transfer(m_List, "m_List");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Value, "m_Value");
    }
    // Virtual functions can't be templates, so these three overrides are the entry points that
    // forward to the shared Transfer above.
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { Transfer(transfer); }

    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;
    // Holds many references at once, so one clone can cover each kind of target in a single table.
    std::vector<PPtr<Object>> m_List;
    std::vector<int32_t> m_Values;
    int32_t m_Value = 0;
    // Not persistent: never copied.
    std::vector<int> postLoadModes;
    // Static because the clone creates its own instances, which a test can't reach before they
    // wake. The hook thus fires for sources and copies alike, and the fixture clears it before and
    // after each test.
    static std::function<void(LinkComponent&)> onPostLoad;
};
std::function<void(LinkComponent&)> LinkComponent::onPostLoad;

// A script behaviour stand-in (class 114) with a reference and a value.
class ScriptBehaviour : public Behaviour
{
public:
    explicit ScriptBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return CLASS_MonoBehaviour; }

    // Behaviour::PostLoad has to run before the journal entry. An active behaviour joins its
    // manager inside that call, so "AddToManager" lands just before "PostLoad 4", which the
    // wake-up test checks as the last two entries.
    void PostLoad(int mode) override
    {
        Behaviour::PostLoad(mode);
        gJournal.push_back("PostLoad " + std::to_string(mode) + " " + LabelOf(*this));
    }
    void AddToManager() override { gJournal.push_back("AddToManager " + LabelOf(*this)); }
    void RemoveFromManager() override {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Value, "m_Value");
    }
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { Transfer(transfer); }

    PPtr<Object> m_Target;
    int32_t m_Value = 0;
    // Left out of Transfer, so a copy gets its script solely through the host's SetScript and not
    // with the serialized state.
    Object* script = nullptr;
    // m_Value when the host assigned the script.
    int valueAtSetScript = -1;
};

// A script asset stand-in (class 115).
class ScriptAsset : public NamedObject
{
public:
    explicit ScriptAsset(MemoryLabel label) : NamedObject(label) {}
    int GetClassID() const override { return CLASS_MonoScript; }
};

// Factory in the form that RegisterClass takes. Storage is allocated under the given label with
// the size and alignment of T, then the object is constructed in place; the creation mode is not
// used.
template <class T> Object* Produce(MemoryLabel label, ObjectCreationMode)
{
    void* storage =
        AllocateAlignedWithLabel(sizeof(T), alignof(T), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T(label);
}

// Base classes are registered before the classes that name them as parent: Component before
// MeshFilter, Behaviour before MonoBehaviour, NamedObject before MonoScript. Keep that order when
// adding a class.
void RegisterCloneTestClasses()
{
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_Material();
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter", sizeof(LinkComponent),
                          &Produce<LinkComponent>, false);
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Behaviour, "MonoBehaviour", sizeof(ScriptBehaviour),
                          &Produce<ScriptBehaviour>, false);
    Object::RegisterClass(CLASS_MonoScript, CLASS_NamedObject, "MonoScript", sizeof(ScriptAsset),
                          &Produce<ScriptAsset>, false);
}

// Answers only what cloning asks of the scripting host: a behaviour's script, and assigning one.
class CloneScriptHost : public ScriptComponentHost
{
public:
    // The host is global while this object lives, so a test creates it as a local before adding
    // script behaviours. It is unset when the test body ends, which is before TearDown destroys
    // the remaining objects.
    CloneScriptHost() { SetScriptComponentHost(this); }
    ~CloneScriptHost() override { SetScriptComponentHost(nullptr); }

    // The cast is unchecked: the component must be a ScriptBehaviour, which holds for the class
    // registered here as MonoBehaviour.
    Object* GetScript(Halvo::Component& component) override
    {
        return static_cast<ScriptBehaviour&>(component).script;
    }
    // Takes a snapshot of m_Value at the moment of assignment, which shows whether state had been
    // copied by then. The hook runs last because it may destroy the component.
    void SetScript(Halvo::Component& component, Object* script) override
    {
        ScriptBehaviour& behaviour = static_cast<ScriptBehaviour&>(component);
        behaviour.script = script;
        behaviour.valueAtSetScript = behaviour.m_Value;
        gJournal.push_back("SetScript " + LabelOf(component));
        if (onSetScript)
            onSetScript(component);
    }
    Object* FindScriptByClassName(const char*) override { return nullptr; }
    Object* FindScriptByClass(ScriptingClass*) override { return nullptr; }
    ScriptDescription DescribeScript(Object&) override { return ScriptDescription(); }
    void GetRequiredComponentTypes(ScriptingClass*, std::vector<ScriptingClass*>&) override {}
    bool IsComponentOfType(Halvo::Component&, ScriptingClass*) override { return false; }
    const char* GetEngineClassName(ScriptingClass*) override { return nullptr; }
    bool IsBeingDestroyed(Halvo::Component&) override { return false; }

    std::function<void(Halvo::Component&)> onSetScript;
};

// Compares each axis separately with a tolerance of 0.0001, so 7.00005 matches 7 while 7.001 does
// not.
bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// A quaternion and its negation describe the same rotation, hence the absolute value of the dot
// product. For (0, 0.7071, 0, 0.7071) and its negation the dot is -1, which counts as equal. Both
// inputs must have unit length, or the comparison with 1 means nothing.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

class CloneObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Class registration is process-wide while a fixture object is created per test, so a
        // static flag limits it to the first SetUp. The message table and the handlers are built
        // after the classes are registered.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterTestClasses({{CLASS_Object, &RegisterCloneTestClasses}});
            GetMessageHandler().BuildMessageTable();
            BuildMessageHandlers();
        }
        // Taken after registration and before the test creates anything, so TearDown can compare
        // against it.
        m_LiveAtStart = Object::GetLoadedObjectCount();
        gJournal.clear();
        LinkComponent::onPostLoad = nullptr;
    }

    void TearDown() override
    {
        // The hook may still hold references to locals of the finished test body, so it is dropped
        // before any cleanup runs.
        LinkComponent::onPostLoad = nullptr;
        dynamic_array<Object*> gameObjects(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, true);
        // Ids are kept in place of pointers because destroying one game object may take another
        // from the list with it. A pointer could not reveal that, whereas the lookup below yields
        // null and the id is skipped.
        std::vector<InstanceID> ids;
        for (size_t i = 0; i < gameObjects.size(); ++i)
            ids.push_back(gameObjects[i]->GetInstanceID());
        for (InstanceID id : ids)
        {
            GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
            if (gameObject != nullptr)
                DestroyGameObjectAndLoadedComponents(*gameObject);
        }
        // Game objects went first and took their components along. What remains are detached
        // components and the assets that tests made, which belong to no game object.
        for (int classID : {CLASS_MeshFilter, CLASS_MonoBehaviour, CLASS_Material, CLASS_MonoScript})
        {
            dynamic_array<Object*> rest(kMemDynamicArray);
            Object::FindObjectsOfType(classID, &rest, false);
            for (size_t i = 0; i < rest.size(); ++i)
                DestroySingleObject(rest[i]);
        }
        // Clones count too, so a copy that cloning left half built and out of reach of the
        // searches above would show up here.
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
    }

    // An active game object with a transform, under parent when given.
    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr,
                              const Vector3f& localPosition = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        // ASSERT_NE returns without a value and therefore can't be used in a function that returns
        // something, so the helpers check with EXPECT_NE.
        EXPECT_NE(gameObject, nullptr);
        Transform& transform = *gameObject->GetTransformPtr();
        if (parent != nullptr)
            transform.SetParent(parent->GetTransformPtr(), 0);
        // Set after the parent, so the value is relative to the new parent whatever SetParent does
        // to the placement.
        transform.SetLocalPosition(localPosition);
        return *gameObject;
    }

    LinkComponent& AddLink(GameObject& gameObject)
    {
        std::string error;
        Halvo::Component* component = AddComponent(gameObject, CLASS_MeshFilter, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<LinkComponent*>(component);
    }

    // The script is handed over on creation and may be null. The source behaviour is made here,
    // before a test installs its onSetScript hook, so that hook sees just the copies.
    ScriptBehaviour& AddScriptBehaviour(GameObject& gameObject, Object* script)
    {
        std::string error;
        Halvo::Component* component = ProduceComponent(gameObject, CLASS_MonoBehaviour, script, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<ScriptBehaviour*>(component);
    }

    Halvo::Material& NewMaterial(const char* name)
    {
        Object* object = Object::CreateByClassID(CLASS_Material, 0, kMemBaseObject, CreateAndRegister);
        object->SetName(name);
        return *static_cast<Halvo::Material*>(object);
    }

    // CloneObject answers the same kind of object it was given, so the result can be the game
    // object itself or one of its components. Anything else must not be passed: the fallback cast
    // is unchecked and needs an attached component.
    static GameObject& GameObjectOf(Object* object)
    {
        GameObject* gameObject = DynamicObjectCast<GameObject>(object);
        if (gameObject == nullptr)
            gameObject = static_cast<Halvo::Component*>(object)->GetGameObjectPtr();
        return *gameObject;
    }

    static GameObject& ChildObject(GameObject& gameObject, int index)
    {
        return *gameObject.GetTransformPtr()->GetChild(index)->GetGameObjectPtr();
    }

    // The game object must carry a LinkComponent, as the result is dereferenced without a check.
    // With several, the one that FindComponentOfExactClass picks is returned.
    static LinkComponent& LinkOf(GameObject& gameObject)
    {
        return *static_cast<LinkComponent*>(gameObject.FindComponentOfExactClass(CLASS_MeshFilter));
    }

private:
    size_t m_LiveAtStart = 0;
};

// The clone call gets a component, yet its whole game object and the children below are copied.
// The returned pointer is the counterpart of that component, from which the test walks to the rest
// of the copy.
TEST_F(CloneObjectTest, CloningAComponentCopiesItsWholeHierarchyAndAnswersTheCopyOfThatComponent)
{
    GameObject& root = NewGameObject("Root");
    LinkComponent& rootLink = AddLink(root);
    rootLink.m_Value = 7;
    rootLink.m_Values = {1, 2, 3};
    GameObject& child = NewGameObject("Child", &root);
    AddLink(child).m_Value = 8;
    NewGameObject("Grandchild", &child);

    Object* clone = CloneObject(&rootLink);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassID(), CLASS_MeshFilter);
    EXPECT_NE(clone, &rootLink);
    LinkComponent& copy = *static_cast<LinkComponent*>(clone);
    EXPECT_EQ(copy.m_Value, 7);
    EXPECT_EQ(copy.m_Values, (std::vector<int32_t>{1, 2, 3}));

    GameObject& rootCopy = *copy.GetGameObjectPtr();
    EXPECT_NE(&rootCopy, &root);
    // The suffix goes to the top object of the copy alone; the child below keeps its plain name.
    EXPECT_STREQ(rootCopy.GetName(), "Root(Clone)");
    EXPECT_STREQ(root.GetName(), "Root");
    // The component list keeps the source's classes and order, and every entry points back.
    ASSERT_EQ(rootCopy.GetComponentCount(), 2);
    EXPECT_EQ(rootCopy.GetComponentClassIDAtIndex(0), CLASS_Transform);
    EXPECT_EQ(rootCopy.GetComponentClassIDAtIndex(1), CLASS_MeshFilter);
    EXPECT_EQ(rootCopy.GetComponentAtIndex(1), &copy);
    EXPECT_EQ(rootCopy.GetTransformPtr()->GetGameObjectPtr(), &rootCopy);

    ASSERT_EQ(rootCopy.GetTransformPtr()->GetChildrenCount(), 1);
    GameObject& childCopy = ChildObject(rootCopy, 0);
    EXPECT_NE(&childCopy, &child);
    EXPECT_STREQ(childCopy.GetName(), "Child");
    EXPECT_EQ(LinkOf(childCopy).m_Value, 8);
    ASSERT_EQ(childCopy.GetTransformPtr()->GetChildrenCount(), 1);
    EXPECT_STREQ(ChildObject(childCopy, 0).GetName(), "Grandchild");
    // The parent link has to be remapped as well as the child list. Otherwise the copied child
    // would hang below the copied root in one direction and below the source in the other.
    EXPECT_EQ(childCopy.GetTransformPtr()->GetParent(), rootCopy.GetTransformPtr());

    // The source hierarchy is untouched.
    EXPECT_EQ(root.GetTransformPtr()->GetChildrenCount(), 1);
    EXPECT_EQ(&ChildObject(root, 0), &child);
}

TEST_F(CloneObjectTest, CloningAChildCopiesOnlyItsSubtreeAsANewRoot)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root, Vector3f(1.0f, 2.0f, 3.0f));
    NewGameObject("Leaf", &child, Vector3f(0.0f, 1.0f, 0.0f));
    // Moves the source child to world x = 10 + 1 = 11. A copy that kept the world position would
    // stand there, while one that keeps the local position stands at x = 1, so the checks below
    // can tell the two apart.
    root.GetTransformPtr()->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    child.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));

    Object* clone = CloneObject(child.GetTransformPtr());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassID(), CLASS_Transform);
    Transform& copy = *static_cast<Transform*>(clone);
    EXPECT_STREQ(copy.GetName(), "Child(Clone)");
    EXPECT_EQ(copy.GetParent(), nullptr);
    // The local placement is copied unchanged and now stands in world space.
    EXPECT_TRUE(Near(copy.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Near(copy.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Near(copy.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f)));
    ASSERT_EQ(copy.GetChildrenCount(), 1);
    EXPECT_STREQ(copy.GetChild(0)->GetName(), "Leaf");
    EXPECT_TRUE(Near(copy.GetChild(0)->GetLocalPosition(), Vector3f(0.0f, 1.0f, 0.0f)));
    // Nothing above the cloned object was copied.
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
    // Three source objects plus the copies of Child and Leaf make five. Copying the parent too
    // would give at least six.
    EXPECT_EQ(gameObjects.size(), 5u);
}

TEST_F(CloneObjectTest, ChildrenKeepTheSourceOrderAndHaveTheCopiedTransformAsFather)
{
    GameObject& root = NewGameObject("Root");
    const char* names[] = {"A", "B", "C", "D"};
    // Each child gets its index as x position, so a swapped order shows in the placement as well
    // as in the name.
    for (int i = 0; i < 4; ++i)
        NewGameObject(names[i], &root, Vector3f(static_cast<float>(i), 0.0f, 0.0f));

    GameObject& copy = *static_cast<GameObject*>(CloneObject(&root));
    Transform& copyTransform = *copy.GetTransformPtr();
    ASSERT_EQ(copyTransform.GetChildrenCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        Transform& child = *copyTransform.GetChild(i);
        EXPECT_STREQ(child.GetName(), names[i]);
        EXPECT_EQ(child.GetParent(), &copyTransform);
        // Guards against a copied transform that still belongs to the source's game object.
        EXPECT_NE(child.GetGameObjectPtr(), &ChildObject(root, i));
        EXPECT_TRUE(Near(child.GetLocalPosition(), Vector3f(static_cast<float>(i), 0.0f, 0.0f)));
    }
}

TEST_F(CloneObjectTest, ReferencesInsideTheCopiedSetPointToTheCopiesAndOthersStay)
{
    Halvo::Material& material = NewMaterial("Shared");
    GameObject& outside = NewGameObject("Outside");
    // Root is itself a child, which gives the table a parent that lies outside the cloned subtree.
    GameObject& root = NewGameObject("Root", &outside);
    LinkComponent& link = AddLink(root);
    GameObject& child = NewGameObject("Child", &root);
    LinkComponent& childLink = AddLink(child);

    struct Case
    {
        const char* what;
        Object* target;
        bool inside;
    };
    // The inside cases must stay first and in the same order as expectedCopies below, because one
    // index serves both arrays. Entries 0 to 4 are looked up there; entries 5 to 7 expect the
    // original target.
    const Case cases[] = {
        {"itself", &link, true},
        {"its game object", &root, true},
        {"its transform", root.GetTransformPtr(), true},
        {"a child game object", &child, true},
        {"a component of a child", &childLink, true},
        {"the parent outside the copy", &outside, false},
        {"the parent's transform", outside.GetTransformPtr(), false},
        {"an asset", &material, false},
    };
    for (const Case& c : cases)
        link.m_List.push_back(PPtr<Object>(c.target));
    link.m_Target = PPtr<Object>(&childLink);
    link.m_Asset = PPtr<Object>(&material);
    childLink.m_Target = PPtr<Object>(&root);
    childLink.m_Asset = PPtr<Object>(&outside);
    // No object has this id, so it can't be found in the set of copied objects and has to pass
    // through unchanged, not be reset to null.
    const InstanceID missing = -123456;
    childLink.m_List.push_back(PPtr<Object>(missing));

    LinkComponent& copy = *static_cast<LinkComponent*>(CloneObject(&link));
    GameObject& rootCopy = *copy.GetGameObjectPtr();
    GameObject& childCopy = ChildObject(rootCopy, 0);
    LinkComponent& childLinkCopy = LinkOf(childCopy);
    Object* expectedCopies[] = {&copy, &rootCopy, rootCopy.GetTransformPtr(), &childCopy, &childLinkCopy};

    ASSERT_EQ(copy.m_List.size(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < copy.m_List.size(); ++i)
    {
        const Case& c = cases[i];
        Object* expected = c.inside ? expectedCopies[i] : c.target;
        // Ids are compared, not pointers, since a PPtr stores the id and that is what remapping
        // rewrites.
        EXPECT_EQ(copy.m_List[i].GetInstanceID(), expected->GetInstanceID()) << c.what;
        // The source keeps its own references.
        EXPECT_EQ(link.m_List[i].GetInstanceID(), c.target->GetInstanceID()) << c.what;
    }
    EXPECT_EQ(copy.m_Target.Get(), &childLinkCopy);
    EXPECT_EQ(copy.m_Asset.Get(), &material);
    EXPECT_EQ(childLinkCopy.m_Target.Get(), &rootCopy);
    EXPECT_EQ(childLinkCopy.m_Asset.Get(), &outside);
    // An id that names nothing is kept as it is.
    ASSERT_EQ(childLinkCopy.m_List.size(), 1u);
    EXPECT_EQ(childLinkCopy.m_List[0].GetInstanceID(), missing);
}

TEST_F(CloneObjectTest, PlacedCloneStandsAtThePositionAndRotationInWorldSpace)
{
    GameObject& parent = NewGameObject("Parent", nullptr, Vector3f(100.0f, 0.0f, 0.0f));
    GameObject& root = NewGameObject("Root", &parent, Vector3f(1.0f, 1.0f, 1.0f));
    NewGameObject("Child", &root, Vector3f(0.0f, 0.0f, 2.0f));
    const float half = 0.70710678f;
    // A turn by 90 degrees about y has y = sin 45° and w = cos 45°, both 0.7071.
    const Quaternionf quarterTurnY(0.0f, half, 0.0f, half);

    // The position is meant in world space. Were it taken relative to the source's parent at x =
    // 100, the copy would end up at x = 105 and not at 5.
    Object* clone = CloneObjectAt(&root, Vector3f(5.0f, 6.0f, 7.0f), quarterTurnY);
    ASSERT_NE(clone, nullptr);
    Transform& copy = *GameObjectOf(clone).GetTransformPtr();
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_TRUE(Near(copy.GetPosition(), Vector3f(5.0f, 6.0f, 7.0f)));
    EXPECT_TRUE(SameRotation(copy.GetRotation(), quarterTurnY));
    Transform& childCopy = *copy.GetChild(0);
    EXPECT_TRUE(Near(childCopy.GetLocalPosition(), Vector3f(0.0f, 0.0f, 2.0f)));
    // A quarter turn about y takes local +z to world +x.
    EXPECT_TRUE(Near(childCopy.GetPosition(), Vector3f(7.0f, 6.0f, 7.0f)));
    // The source stays where it was.
    EXPECT_TRUE(Near(root.GetTransformPtr()->GetPosition(), Vector3f(101.0f, 1.0f, 1.0f)));
}

TEST_F(CloneObjectTest, AnAssetIsCopiedAloneAndEveryCloneAppendsTheSuffix)
{
    Halvo::Material& material = NewMaterial("Glass");
    GameObject& holder = NewGameObject("Holder");
    LinkComponent& link = AddLink(holder);
    link.m_Asset = PPtr<Object>(&material);
    // Counted after the setup, so the difference below is due to the clone alone.
    const size_t before = Object::GetLoadedObjectCount();

    Object* clone = CloneObject(&material);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), CLASS_Material);
    EXPECT_NE(clone->GetInstanceID(), material.GetInstanceID());
    EXPECT_STREQ(clone->GetName(), "Glass(Clone)");
    EXPECT_STREQ(material.GetName(), "Glass");
    // Exactly one new object: the holder that references the material is not pulled into the copy.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 1);
    // Whoever referenced the source still does.
    EXPECT_EQ(link.m_Asset.Get(), &material);

    Object* cloneOfClone = CloneObject(clone);
    ASSERT_NE(cloneOfClone, nullptr);
    EXPECT_STREQ(cloneOfClone->GetName(), "Glass(Clone)(Clone)");
    // Anything placeable is ignored for assets.
    Object* placed = CloneObjectAt(&material, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity());
    ASSERT_NE(placed, nullptr);
    // Placed was cloned from the original and not from the earlier clone, so it carries a single
    // suffix.
    EXPECT_STREQ(placed->GetName(), "Glass(Clone)");
}

TEST_F(CloneObjectTest, ACloneOfAGameObjectCloneAppendsTheSuffixAgainButChildrenKeepTheirNames)
{
    GameObject& root = NewGameObject("Hero");
    NewGameObject("Sword", &root);
    GameObject& first = *static_cast<GameObject*>(CloneObject(&root));
    GameObject& second = *static_cast<GameObject*>(CloneObject(&first));
    EXPECT_STREQ(first.GetName(), "Hero(Clone)");
    EXPECT_STREQ(second.GetName(), "Hero(Clone)(Clone)");
    EXPECT_STREQ(ChildObject(second, 0).GetName(), "Sword");
}

TEST_F(CloneObjectTest, AComponentWithoutAGameObjectIsCopiedAlone)
{
    Object* object = Object::CreateByClassID(CLASS_MeshFilter, 0, kMemBaseObject, CreateAndRegister);
    LinkComponent& detached = *static_cast<LinkComponent*>(object);
    detached.m_Value = 42;
    // A reference to itself is the smallest case of remapping: the copied set has one member, and
    // the copy must point to itself, not to the source.
    detached.m_Target = PPtr<Object>(&detached);

    Object* clone = CloneObject(&detached);
    ASSERT_NE(clone, nullptr);
    LinkComponent& copy = *static_cast<LinkComponent*>(clone);
    EXPECT_EQ(copy.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(copy.m_Value, 42);
    EXPECT_EQ(copy.m_Target.Get(), &copy);
    // The mode list is not serialized, so a single 4 means that this copy was woken exactly once.
    EXPECT_EQ(copy.postLoadModes, std::vector<int>{4});
}

TEST_F(CloneObjectTest, NullSourceGivesNull)
{
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(CloneObjectAt(nullptr, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()), nullptr);
}

TEST_F(CloneObjectTest, CopiesAreWokenOnceWithModeFourAfterEverythingIsCopied)
{
    // Must exist before the behaviour is added and outlive the clone call, since both reach the
    // script through it.
    CloneScriptHost host;
    Object* script = Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister);
    GameObject& root = NewGameObject("Root");
    LinkComponent& link = AddLink(root);
    ScriptBehaviour& behaviour = AddScriptBehaviour(root, script);
    behaviour.m_Value = 5;
    behaviour.m_Target = PPtr<Object>(&link);
    GameObject& child = NewGameObject("Child", &root);
    AddLink(child);
    // Nonzero flags on the sources make the zero checked on the copies meaningful: the flags are
    // not carried over.
    root.SetHideFlags(1);
    link.SetHideFlags(1);

    // At waking every copy already holds its state and the final name.
    std::vector<std::string> seen;
    // Installed after the setup, so the sources' own wake-ups are not recorded. Each copy notes
    // its owner and parent name as it wakes, which would show an unfinished hierarchy or a missing
    // suffix.
    LinkComponent::onPostLoad = [&seen](LinkComponent& component)
    {
        GameObject& owner = *component.GetGameObjectPtr();
        Transform* parent = owner.GetTransformPtr()->GetParent();
        seen.push_back(std::string(owner.GetName()) + " under " +
                       (parent != nullptr ? parent->GetName() : std::string("nothing")));
    };
    // Drops the entries from building the sources, so the first journal entry belongs to the
    // clone.
    gJournal.clear();
    Object* clone = CloneObject(&root);
    ASSERT_NE(clone, nullptr);
    GameObject& copy = *static_cast<GameObject*>(clone);
    ScriptBehaviour& behaviourCopy =
        *static_cast<ScriptBehaviour*>(copy.FindComponentOfExactClass(CLASS_MonoBehaviour));

    // The script is assigned to the fresh copy before any state is copied.
    EXPECT_EQ(behaviourCopy.script, script);
    // Three outcomes are distinguishable: -1 means SetScript never ran, 5 that the state was
    // copied before it, and 0, the default of m_Value, that it ran on a fresh copy.
    EXPECT_EQ(behaviourCopy.valueAtSetScript, 0);
    EXPECT_EQ(behaviourCopy.m_Value, 5);
    EXPECT_EQ(behaviourCopy.m_Target.Get(), &LinkOf(copy));
    EXPECT_EQ(copy.GetHideFlags(), 0);
    EXPECT_EQ(LinkOf(copy).GetHideFlags(), 0);
    EXPECT_EQ(LinkOf(copy).postLoadModes, std::vector<int>{4});
    EXPECT_EQ(LinkOf(ChildObject(copy, 0)).postLoadModes, std::vector<int>{4});
    EXPECT_EQ(seen.size(), 2u);
    // The entries are searched for, not compared by position, so the test does not fix whether the
    // root's or the child's component wakes first.
    for (const std::string& entry :
         {std::string("Root(Clone) under nothing"), std::string("Child under Root(Clone)")})
        EXPECT_NE(std::find(seen.begin(), seen.end(), entry), seen.end()) << entry;
    // Game objects and components wake before script behaviours, which join their managers while active.
    ASSERT_FALSE(gJournal.empty());
    EXPECT_EQ(gJournal.front(), "SetScript -/MonoBehaviour");
    EXPECT_EQ(gJournal[gJournal.size() - 2], "AddToManager Root(Clone)/MonoBehaviour");
    EXPECT_EQ(gJournal.back(), "PostLoad 4 Root(Clone)/MonoBehaviour");
    EXPECT_TRUE(copy.IsActive());
    EXPECT_TRUE(behaviourCopy.IsAddedToManager());
    // The source was not woken again.
    EXPECT_TRUE(link.postLoadModes.empty() || link.postLoadModes.back() != 4);
}

TEST_F(CloneObjectTest, ACloneDestroyedWhileWakingAnswersNull)
{
    GameObject& root = NewGameObject("Root");
    AddLink(root);
    const InstanceID sourceID = root.GetInstanceID();
    // The id of the source is captured so the hook destroys just the copy's game object. It runs
    // in the middle of waking, while the clone call is still working on that object.
    LinkComponent::onPostLoad = [sourceID](LinkComponent& component)
    {
        GameObject* owner = component.GetGameObjectPtr();
        if (owner != nullptr && owner->GetInstanceID() != sourceID)
            DestroyObjectChecked(owner);
    };
    // The caller gets null and not a pointer to the destroyed object.
    EXPECT_EQ(CloneObject(&root), nullptr);
    LinkComponent::onPostLoad = nullptr;
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
    // Just the source is left, so the copy is gone from the registry as well.
    EXPECT_EQ(gameObjects.size(), 1u);
}

TEST_F(CloneObjectTest, ScriptCodeDestroyingTheNewCopyDuringSetScriptLeavesItOut)
{
    CloneScriptHost host;
    GameObject& root = NewGameObject("Root");
    AddScriptBehaviour(root, nullptr);
    AddLink(root);
    // A missing game object marks a copy that is not attached yet. Destroying it there leaves the
    // clone call with a component that vanished between creation and copying.
    host.onSetScript = [](Halvo::Component& component)
    {
        if (component.GetGameObjectPtr() == nullptr)
            DestroyObjectChecked(&component);
    };
    GameObject* copy = static_cast<GameObject*>(CloneObject(&root));
    ASSERT_NE(copy, nullptr);
    // The source has Transform, MonoBehaviour and MeshFilter in that order. The lost behaviour
    // leaves no empty slot, so MeshFilter moves up from index 2 to 1.
    ASSERT_EQ(copy->GetComponentCount(), 2);
    EXPECT_EQ(copy->GetComponentClassIDAtIndex(0), CLASS_Transform);
    EXPECT_EQ(copy->GetComponentClassIDAtIndex(1), CLASS_MeshFilter);
}

TEST_F(CloneObjectTest, ObjectsLargerThanABlockAndDeepHierarchiesCopyWhole)
{
    GameObject& root = NewGameObject("Level0");
    LinkComponent& link = AddLink(root);
    // The array alone serializes to a 4-byte count plus 4000 bytes, which spreads over sixteen
    // blocks of 256 bytes, so values lie on both sides of many block borders.
    for (int i = 0; i < 1000; ++i)
        link.m_Values.push_back(i * 3);
    GameObject* level = &root;
    const int depth = 2000;
    // Each new object becomes the parent of the next. Indices 1 to 1999 below Level0 make a single
    // chain of 2000 levels.
    for (int i = 1; i < depth; ++i)
        level = &NewGameObject(("Level" + std::to_string(i)).c_str(), level);

    GameObject& copy = *static_cast<GameObject*>(CloneObject(&root));
    EXPECT_EQ(LinkOf(copy).m_Values, link.m_Values);
    // Starts at 1 for the root, which the loop does not count. A chain cut short or a node with
    // extra children ends the walk early and gives a smaller number.
    int levels = 1;
    for (Transform* t = copy.GetTransformPtr(); t->GetChildrenCount() == 1; t = t->GetChild(0))
        ++levels;
    EXPECT_EQ(levels, depth);
}

// ---------------------------------------------------------------------------------------------------

TEST(BlockMemoryCacheWriterTest, BlocksFollowTheDeclaredLengthAndReadBack)
{
    BlockMemoryCacheWriter writer(kMemIOTemp);
    EXPECT_EQ(writer.GetBlockSize(), 256u);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");
    EXPECT_FALSE(writer.ReservedQuery());
    EXPECT_EQ(writer.GetBlockCount(), 0u);

    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    // Locking block 3 of an empty writer creates the blocks before it too, hence four blocks
    // afterwards.
    EXPECT_EQ(writer.LockBlock(3, &start, &end), 1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(end - start, 256);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 16, 0u);
    // A new block is zero-filled, so bytes that are never written still have a known value.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(start[i], 0) << i;
    writer.UnlockBlock(3);
    EXPECT_EQ(writer.GetLockCount(), 0);

    struct Case
    {
        size_t length;
        size_t blocks;
    };
    // The block count is length / 256 + 1: 255 gives 1, 1000 gives 3 + 1 = 4, and the exact
    // multiple 256 gives 2, one more than the data fills. Even length 0 keeps one block. The
    // sequence both grows and shrinks the same writer.
    for (const Case& c : {Case{0, 1}, Case{255, 1}, Case{256, 2}, Case{1000, 4}, Case{300, 2}})
    {
        EXPECT_TRUE(writer.SetFileLength(c.length));
        EXPECT_EQ(writer.GetFileLength(), c.length);
        EXPECT_EQ(writer.GetBlockCount(), c.blocks) << c.length;
    }

    // The capture has to be in place before the call, since the unsupported request reports itself
    // through the log besides answering null.
    LogCapture capture;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(capture.HasMessage("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(BlockMemoryCacheWriterTest, AWriteTransferRoundTripsAcrossBlocks)
{
    BlockMemoryCacheWriter writer(kMemIOTemp);
    std::vector<int32_t> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(i * 7 - 5);
    BinaryWriteTransfer write;
    // Begin attaches the writer and Complete finishes the stream, so the file length is checked
    // only after Complete.
    write.GetCache().Begin(writer);
    write.Transfer(values, "values");
    ASSERT_TRUE(write.GetCache().Complete());
    EXPECT_EQ(writer.GetFileLength(), 4u + 300u * 4u);
    // The 1204 bytes give 4 + 1 = 5 blocks.
    EXPECT_EQ(writer.GetBlockCount(), (4u + 1200u) / 256u + 1u);

    // The block size passed here must equal the writer's 256, or positions past the first block
    // would map to the wrong bytes.
    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(), 256);
    BinaryReadTransfer read;
    read.GetCache().Begin(reader, 0, writer.GetFileLength());
    std::vector<int32_t> back;
    read.Transfer(back, "values");
    // End answers the position reached. Its match with the file length shows that the read used up
    // the stream exactly, with nothing left over.
    EXPECT_EQ(read.GetCache().End(), writer.GetFileLength());
    EXPECT_EQ(back, values);

    // A short second write reuses the first block and trims the rest.
    write.GetCache().Begin(writer);
    int32_t one = 9;
    write.Transfer(one, "one");
    ASSERT_TRUE(write.GetCache().Complete());
    // The length is that of the second write alone, so Begin starts over at 0 and does not append
    // to the earlier 1204 bytes.
    EXPECT_EQ(writer.GetFileLength(), 4u);
    EXPECT_EQ(writer.GetBlockCount(), 1u);
}

TEST(TempRemapTableTest, KeepsUniqueSourceIdsInAscendingOrder)
{
    TempRemapTable table;
    // 40 and -12 each occur twice, at indices 4 and 5 the second time. Those two inserts are
    // refused, which leaves five entries out of seven.
    const InstanceID sources[] = {-12, 40, -100, 6, 40, -12, 2};
    const InstanceID clones[] = {-200, -202, -204, -206, -208, -210, -212};
    const bool inserted[] = {true, true, true, true, false, false, true};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(table.Insert(sources[i], clones[i]), inserted[i]) << sources[i];
    ASSERT_EQ(table.size(), 5u);
    // Ordering is by signed value, so negative ids come before positive ones.
    const InstanceID sorted[] = {-100, -12, 2, 6, 40};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(table[i].source, sorted[i]);
    // The first insert wins: -12 still maps to -200 and not to the -210 offered later.
    EXPECT_EQ(table.Find(-12), -200);
    EXPECT_EQ(table.Find(40), -202);
    // An unknown id answers 0. Both absent ids, 4 and -14, lie between stored ones, so a lookup
    // that settles for the nearest neighbour would fail here.
    EXPECT_EQ(table.Find(4), 0);
    EXPECT_FALSE(table.Contains(-14));
    EXPECT_TRUE(table.Contains(2));
}
} // namespace
