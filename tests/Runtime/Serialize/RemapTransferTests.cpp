/*
 * Checks the pass that rewrites object pointers inside serialized fields, the collector that uses
 * the same pass to find referenced objects, and the field copy between two objects. One templated
 * Transfer on the node class lists the fields, and the write, read, remap and type tree overrides
 * all run it, so one field order drives them all. The remap pass hands each pointer to a functor
 * together with the flags of the fields around it. The collector tests need registered classes,
 * instance ids and an installed persistent manager, which their fixture sets up. Counters on the
 * nodes show how often an object was walked or post-loaded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
const char* const kMismatch = "Source and Destination Types do not match";

struct Link
{
    static const char* GetTypeString() { return "Link"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "weight");
        // The pointer carries 0x2 of its own. Inside a field transferred with 0x40 the functor
        // sees both, 0x40 | 0x2 = 0x42.
        transfer.Transfer(target, "target", 0x2);
    }
    int32_t weight = 0;
    PPtr<NamedObject> target;
};

// A named object with followed (0x40) and unfollowed references, inside arrays and nested structs,
// between plain fields that the remap pass must not touch.
class Node : public NamedObject
{
public:
    explicit Node(MemoryLabel label) : NamedObject(label) {}
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    // Counts the walks before doing one, so a test can tell an object that was visited once from
    // one that was visited again or not at all.
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        ++remapWalks;
        Transfer(transfer);
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        TransferTypeTreeRoot(*this, transfer, "Node");
    }
    void PostLoad(int mode) override { postLoadModes.push_back(mode); }

    // The order here is a contract. Reading has to meet the fields in the order they were written,
    // and the remap tests expect the pointers in this same order, with the base class fields
    // first.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(value, "value");
        transfer.Transfer(followed, "followed", 0x40);
        transfer.Transfer(unfollowed, "unfollowed");
        transfer.Transfer(children, "children", 0x40);
        transfer.Transfer(link, "link", 0x40);
        transfer.Transfer(text, "text");
        // A string can end at an odd byte offset, so the transfer is aligned before the array
        // after it. Reader and writer stay in step because both run this line.
        transfer.Align();
        transfer.Transfer(numbers, "numbers");
    }

    int32_t value = 0;
    PPtr<NamedObject> followed;
    PPtr<NamedObject> unfollowed;
    std::vector<PPtr<NamedObject>> children;
    Link link;
    std::string text;
    std::vector<int32_t> numbers;
    int remapWalks = 0;
    // One entry for each PostLoad call, holding its mode. An empty list means that the object was
    // not post-loaded.
    std::vector<int> postLoadModes;
};

// Records every pointer it is handed and answers id + 1000 for non-null ids.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID MapInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        seen.emplace_back(id, metaFlags);
        // Null has to stay null. Without the test the empty entry in the children array would turn
        // into a pointer to id 1000.
        return id != 0 ? id + 1000 : 0;
    }
    std::vector<std::pair<InstanceID, uint32_t>> seen;
};

// Gives each field a value that differs from its default, and each non-null pointer an id of its
// own, so a result shows which field it came from. The ids are bare numbers; no object is created
// for them here. The null in the middle of children shows whether a walk stops at or skips an
// empty entry.
void Fill(Node& node)
{
    node.SetName("node");
    node.value = 7;
    node.followed = PPtr<NamedObject>(10);
    node.unfollowed = PPtr<NamedObject>(12);
    node.children = {PPtr<NamedObject>(14), PPtr<NamedObject>(), PPtr<NamedObject>(16)};
    node.link.weight = 3;
    node.link.target = PPtr<NamedObject>(18);
    node.text = "text";
    node.numbers = {1, 2};
}
} // namespace

TEST(PPtrRemapTransfer, RewritesEveryPointerUnderItsEnclosingFlags)
{
    Node node(kMemBaseObject);
    Fill(node);
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(functor, 0, true);
    node.TransferRemapPPtrs(transfer);

    // Array elements take the flag of the array field, so 14, 0 and 16 arrive with 0x40. The field
    // unfollowed has no flag and arrives with 0, although the flagged field before it had 0x40.
    // The null entry is handed over too.
    const std::vector<std::pair<InstanceID, uint32_t>> expected = {
        {10, 0x40}, {12, 0}, {14, 0x40}, {0, 0x40}, {16, 0x40}, {18, 0x42},
    };
    EXPECT_EQ(functor.seen, expected);
    // The flags are back at 0 after the walk, so what was pushed for a nested field has been
    // popped again and cannot leak into the next object.
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
    EXPECT_EQ(node.followed.GetInstanceID(), 1010);
    EXPECT_EQ(node.unfollowed.GetInstanceID(), 1012);
    EXPECT_EQ(node.children[0].GetInstanceID(), 1014);
    EXPECT_EQ(node.children[1].GetInstanceID(), 0);
    EXPECT_EQ(node.children[2].GetInstanceID(), 1016);
    EXPECT_EQ(node.link.target.GetInstanceID(), 1018);
    // Everything else is as it was.
    EXPECT_STREQ(node.GetName(), "node");
    EXPECT_EQ(node.value, 7);
    EXPECT_EQ(node.link.weight, 3);
    EXPECT_EQ(node.text, "text");
    EXPECT_EQ(node.numbers, (std::vector<int32_t>{1, 2}));
}

TEST(PPtrRemapTransfer, WithoutWriteBackOnlyAsks)
{
    Node node(kMemBaseObject);
    Fill(node);
    RecordingFunctor functor;
    // The last argument turns writing back off. The functor still gets its six calls and answers
    // 1010 for id 10, but the answer is dropped and the field keeps 10.
    PPtrRemapTransfer transfer(functor, 0, false);
    node.TransferRemapPPtrs(transfer);
    EXPECT_EQ(functor.seen.size(), 6u);
    EXPECT_EQ(node.followed.GetInstanceID(), 10);
    EXPECT_EQ(node.link.target.GetInstanceID(), 18);
}

TEST(PPtrRemapTransfer, MetaFlagStackOrsAndRestores)
{
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(functor, 0, true);
    // Deeper than the reserved four entries.
    const uint32_t flags[] = {0x1, 0x40, 0x2, 0x1000, 0x8};
    // Mirrors the running OR of the pushed flags: 0x1, 0x41, 0x43, 0x1043, 0x104B. Each flag is a
    // different bit, so a lost push would show at once.
    uint32_t expected = 0;
    for (uint32_t flag : flags)
    {
        transfer.PushMetaFlag(flag);
        expected |= flag;
        EXPECT_EQ(transfer.GetMetaFlags(), expected);
    }
    // Four pops take back 0x8, 0x1000, 0x2 and 0x40 in that order and leave the value that was
    // current after the first push.
    for (int i = 0; i < 4; ++i)
        transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0x1u);
    transfer.PopMetaFlag();
    // An unbalanced pop keeps the bottom 0.
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

namespace
{
// Hands out one object that is not in memory until it is asked for.
class LoadingPersistentManager : public PersistentManagerInterface
{
public:
    explicit LoadingPersistentManager(Object& onDisk) : m_OnDisk(onDisk) {}
    // Logs the request first, so ids it cannot serve are recorded too. The one known id registers
    // the object on the first request and returns the same object afterwards; other ids give null.
    Object* ReadObject(int32_t id) override
    {
        requests.push_back(id);
        if (id != kOnDiskID)
            return nullptr;
        if (Object::FindLoadedObjectByID(id) == nullptr)
        {
            // The id has to be set before registering, because registration is given only the
            // object. The lookup above keeps a second request from registering it twice.
            m_OnDisk.SetInstanceID(id);
            EXPECT_TRUE(Object::RegisterInstanceID(&m_OnDisk));
        }
        return &m_OnDisk;
    }
    Object* ReadObjectThreaded(int32_t id) override { return ReadObject(id); }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    static const InstanceID kOnDiskID = 5000;
    std::vector<int32_t> requests;

private:
    // Borrowed, not owned; the object has to outlive this manager.
    Object& m_OnDisk;
};

// Live objects need the class registry; built once per process as start-up does.
void EnsureRegistry()
{
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_NamedObject, &RegisterClass_NamedObject}});
}

// Holds the object graph and the manager that can load one more node. The nodes are linked inside
// each test, so each test starts with null pointers and zero walk counts.
class IDCollector : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRegistry(); }

    IDCollector()
        : root(kMemBaseObject), a(kMemBaseObject), b(kMemBaseObject), c(kMemBaseObject),
          onDisk(kMemBaseObject), skipped(kMemBaseObject), manager(onDisk)
    {
    }
    void SetUp() override
    {
        // The node onDisk is left out on purpose. It gets its id only when the manager is asked
        // for it, which lets a test prove that collecting triggers the load.
        for (Node* node : {&root, &a, &b, &c, &skipped})
            ASSERT_NE(Object::AllocateAndAssignInstanceID(node), 0);
        SetPersistentManagerInterface(&manager);
    }
    // The installed pointer refers to a member of the fixture, so it is cleared before the fixture
    // is destroyed and no later test can reach a dead manager.
    void TearDown() override { SetPersistentManagerInterface(nullptr); }

    // Members are destroyed in reverse order, so with manager declared after onDisk the reference
    // it holds stays valid for its whole life.
    Node root, a, b, c, onDisk, skipped;
    LoadingPersistentManager manager;
};
} // namespace

TEST_F(IDCollector, CollectsTheClosureThroughFollowedFieldsOnce)
{
    // root -> a (followed), root -> skipped (unfollowed: not collected), root -> [b, null, a] (followed),
    // a -> root (cycle), a.link -> c, b -> onDisk (loaded on the way), c -> unknown id (left out).
    root.followed = PPtr<NamedObject>(&a);
    root.unfollowed = PPtr<NamedObject>(&skipped);
    root.children = {PPtr<NamedObject>(&b), PPtr<NamedObject>(), PPtr<NamedObject>(&a)};
    a.followed = PPtr<NamedObject>(&root);
    a.link.target = PPtr<NamedObject>(&c);
    b.followed = PPtr<NamedObject>(LoadingPersistentManager::kOnDiskID);
    c.followed = PPtr<NamedObject>(LoadingPersistentManager::kOnDiskID + 2);
    onDisk.followed = PPtr<NamedObject>(&c);

    InstanceIDSet ids;
    CollectPPtrs(root, ids);

    // The starting object belongs to the result as well. Id 5002 does not, because the manager
    // answers null for it.
    const InstanceIDSet expected = {root.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID(),
                                    c.GetInstanceID(), LoadingPersistentManager::kOnDiskID};
    EXPECT_EQ(ids, expected);
    // Several nodes can be reached twice: a from both followed and children of root, c from a and
    // from onDisk, and root through the cycle. Each count of 1 shows that the second arrival did
    // not walk the object again, which is also what ends the cycle.
    for (Node* node : {&root, &a, &b, &c, &onDisk})
        EXPECT_EQ(node->remapWalks, 1) << node->GetInstanceID();
    EXPECT_EQ(skipped.remapWalks, 0);
    EXPECT_EQ(Object::FindLoadedObjectByID(LoadingPersistentManager::kOnDiskID), &onDisk);
    // Depth first in field order: a's branch reaches c (and its unknown id) before root's children
    // reach b and onDisk; onDisk's pointer to c finds c already collected.
    EXPECT_EQ(manager.requests, (std::vector<int32_t>{LoadingPersistentManager::kOnDiskID + 2,
                                                      LoadingPersistentManager::kOnDiskID}));
    // The collector never rewrites a pointer.
    EXPECT_EQ(root.followed.GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(c.followed.GetInstanceID(), LoadingPersistentManager::kOnDiskID + 2);
}

TEST_F(IDCollector, IgnoresUnflaggedAndNullIds)
{
    InstanceIDSet ids;
    IDCollectorFunctor collector(ids);
    // The flags 0x1 lack the 0x40 bit, so the id comes back unchanged and is neither collected nor
    // walked, even though it names a live object.
    EXPECT_EQ(collector.MapInstanceID(a.GetInstanceID(), 0x1), a.GetInstanceID());
    EXPECT_EQ(collector.MapInstanceID(0, 0x40), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(a.remapWalks, 0);
    // An object already collected is not walked again.
    ids.insert(a.GetInstanceID());
    // The id was put into the set by hand, so membership alone stops the walk, although a is live
    // and the 0x40 flag is present.
    EXPECT_EQ(collector.MapInstanceID(a.GetInstanceID(), 0x40), a.GetInstanceID());
    EXPECT_EQ(a.remapWalks, 0);
}

namespace
{
// Shares the fields and type tree name of its base class with TestLight and differs from it only
// in class id, so a refused copy between the two comes from the class check and not from the
// layout.
class TestCamera : public Node
{
public:
    explicit TestCamera(MemoryLabel label) : Node(label) {}
    int GetClassID() const override { return CLASS_Camera; }
};

class TestLight : public Node
{
public:
    explicit TestLight(MemoryLabel label) : Node(label) {}
    int GetClassID() const override { return CLASS_Light; }
};

// A script object whose fields depend on its script: extra adds one.
class TestScript : public Node
{
public:
    explicit TestScript(MemoryLabel label) : Node(label) {}
    bool IsScriptObject() const override { return true; }
    // Transfer is a template and cannot be virtual. Without these overrides the inherited ones
    // would run the base class version and leave out extraValue.
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        TransferTypeTreeRoot(*this, transfer, "TestScript");
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Node::Transfer(transfer);
        // The switch itself is not transferred. Two objects of this class can therefore have
        // different field lists, and a copy does not carry the switch over.
        if (extra)
            transfer.Transfer(extraValue, "extraValue");
    }
    bool extra = false;
    int32_t extraValue = 0;
};

// Looks at fields that Fill sets to something else, from the name at the start to the text near
// the end, so a copy that began before it was refused would show. The empty mode list adds that
// the object was not post-loaded either.
void ExpectUntouched(const Node& node)
{
    EXPECT_STREQ(node.GetName(), "");
    EXPECT_EQ(node.value, 0);
    EXPECT_TRUE(node.followed.IsNull());
    EXPECT_TRUE(node.children.empty());
    EXPECT_TRUE(node.text.empty());
    EXPECT_TRUE(node.postLoadModes.empty());
}
} // namespace

TEST(CopySerialized, CopiesFieldsBetweenObjectsOfOneClassAndPostLoads)
{
    Node source(kMemBaseObject);
    Fill(source);
    Node destination(kMemBaseObject);
    LogCapture log;
    CopySerialized(source, destination);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_STREQ(destination.GetName(), "node");
    EXPECT_EQ(destination.value, 7);
    EXPECT_EQ(destination.children, source.children);
    EXPECT_EQ(destination.link.target, source.link.target);
    EXPECT_EQ(destination.text, "text");
    EXPECT_EQ(destination.numbers, source.numbers);
    // The destination is post-loaded exactly once, with mode 4, while the source gets no such
    // call.
    EXPECT_EQ(destination.postLoadModes, std::vector<int>{4});
    EXPECT_TRUE(source.postLoadModes.empty());
}

TEST(CopySerialized, DifferentClassesLogAndCopyNothing)
{
    TestCamera camera(kMemBaseObject);
    Fill(camera);
    TestLight light(kMemBaseObject);
    LogCapture log;
    CopySerialized(camera, light);
    EXPECT_EQ(log.CountMessages(kMismatch), 1u);
    // Together with the count above this shows that the mismatch is the sole entry. It is an
    // ASSERT because the next line indexes the list.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    ExpectUntouched(light);
}

TEST(CopySerialized, ScriptObjectsNeedEqualTypeTrees)
{
    TestScript source(kMemBaseObject);
    Fill(source);
    source.extra = true;
    source.extraValue = 9;
    TestScript destination(kMemBaseObject);
    {
        // The block ends this capture before the second copy, which then gets a log of its own to
        // find empty.
        LogCapture log;
        CopySerialized(source, destination);
        EXPECT_EQ(log.CountMessages(kMismatch), 1u);
        ExpectUntouched(destination);
    }
    // Now both objects list the same fields, and the same call that was refused above goes
    // through. The switch has to be set by hand since the copy does not transfer it.
    destination.extra = true;
    LogCapture log;
    CopySerialized(source, destination);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(destination.extraValue, 9);
    EXPECT_EQ(destination.value, 7);
}
