/*
 * Checks how game objects and their components behave, from class registration through attachment,
 * activation and messages to repair after loading and the stored form. Many tests build objects
 * with the fixture, change them through public calls, then compare recorded evidence:
 * per-component message and mode lists, a shared journal, and captured log text. Those records
 * also pick up set-up work, so tests often clear them just before the step they measure. Damaged
 * data is imitated by editing the component list or back references directly, after which a
 * consistency check runs and both its messages and the surviving list are compared. The last tests
 * compare exact bytes, type trees and remapped references.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"

namespace
{
typedef std::vector<std::string> Lines;

// Returns the messages in the order they were logged. The check on the type is non-fatal, so a
// warning or plain log still lands in the result and then also upsets the comparison with the
// expected lines.
Lines ErrorMessages(const LogCapture& log)
{
    Lines out;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        EXPECT_EQ(entry.type, kLogTypeError) << entry.message;
        out.push_back(entry.message);
    }
    return out;
}

// Walks the circular list backwards from its head until it meets the head again, so an empty list
// gives 0 at once. It returns a count instead of a yes or no, which lets a test notice an object
// that was linked twice. The cast requires that every element except the head is a ListNode of
// GameObject.
size_t CountInList(LinkedList& list, GameObject& gameObject)
{
    size_t count = 0;
    for (LinkedListElement* element = list.prev; element != &list; element = element->prev)
        count += static_cast<ListNode<GameObject>*>(element)->GetData() == &gameObject ? 1 : 0;
    return count;
}

// A game object that answers true to the prefab test, which no engine class does.
class PrefabGameObject : public GameObject
{
public:
    explicit PrefabGameObject(MemoryLabel label) : GameObject(label) {}
    bool IsPrefabAsset() const override { return true; }
};
} // namespace

TEST(GameObjectRegistration, ClassesAreRegisteredWithBasesSizesAndNames)
{
    // A plain TEST has no fixture set-up, so the classes have to be registered here before a
    // record is looked up.
    EnsureGameObjectTestClasses();
    struct Case
    {
        int classID;
        int baseClassID;
        const char* name;
        int size;
    };
    // GameObject is 80 bytes on the 32-bit device; here it is the 64-bit C++ size.
    const Case cases[] = {
        {CLASS_GameObject, CLASS_EditorExtension, "GameObject", static_cast<int>(sizeof(GameObject))},
        {CLASS_Component, CLASS_EditorExtension, "Component", static_cast<int>(sizeof(Component))},
        {CLASS_Transform, CLASS_Component, "Transform", static_cast<int>(sizeof(Transform))},
    };
    for (const Case& c : cases)
    {
        const ClassRecord* record = Object::ClassIDToRecord(c.classID);
        // This one is fatal because the lines below dereference the record.
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->className, c.name);
        EXPECT_EQ(Object::GetSuperClassID(c.classID), c.baseClassID) << c.name;
        EXPECT_EQ(record->size, c.size) << c.name;
        EXPECT_FALSE(record->isAbstract) << c.name;
    }
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Transform, CLASS_Component));
}

// ---------------------------------------------------------------------------------------------------
// Components

TEST_F(GameObjectTest, AttachRecordsClassWakesByActivityAndAnnouncesTheNewComponent)
{
    GameObject& active = NewGameObject("A");
    GameObject& inactive = NewGameObject("B", false);
    // Set before anything is added, so the value 2 seen on the filter below can only have been
    // handed over while attaching.
    active.SetHideFlags(2);

    TestComponent& filter = AddTestComponent(active, CLASS_MeshFilter);
    TestComponent& renderer = AddTestComponent(active, CLASS_MeshRenderer);
    TestComponent& asleep = AddTestComponent(inactive, CLASS_MeshFilter);

    // The fixture's transform takes index 0, and the two added components follow in the order of
    // their attachment.
    ASSERT_EQ(active.GetComponentCount(), 3);
    EXPECT_EQ(active.GetComponentClassIDAtIndex(0), CLASS_Transform);
    EXPECT_EQ(active.GetComponentClassIDAtIndex(1), CLASS_MeshFilter);
    EXPECT_EQ(active.GetComponentClassIDAtIndex(2), CLASS_MeshRenderer);
    EXPECT_EQ(filter.GetGameObject(), &active);
    EXPECT_EQ(filter.GetHideFlags(), 2);
    // Attaching calls the component's post-load step at once: mode 8 under an active game object,
    // mode 0 under an inactive one.
    EXPECT_EQ(filter.postLoadModes, std::vector<int>{8});
    EXPECT_EQ(asleep.postLoadModes, std::vector<int>{0});
    // The new component hears about itself, and earlier handlers about later components.
    EXPECT_EQ(filter.messages, (Lines{"OnDidAddComponent MeshFilter", "OnDidAddComponent MeshRenderer"}));
    // The renderer was attached like the filter yet records nothing, so the announcement goes by
    // whether a class handles the message, not by being on the list.
    EXPECT_TRUE(renderer.messages.empty());
}

TEST_F(GameObjectTest, LookupsCompareStoredClassIdsAndRemovalDetaches)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    TestComponent& meshRenderer = AddTestComponent(gameObject, CLASS_MeshRenderer);
    TestComponent& renderer = AddTestComponent(gameObject, CLASS_Renderer);

    // The list is transform, mesh filter, mesh renderer, renderer. The exact lookup passes over
    // the mesh renderer at index 2 although it derives from Renderer, while the derived lookup
    // stops there because it is the first match in list order.
    EXPECT_EQ(gameObject.FindComponentOfExactClass(CLASS_Renderer), &renderer);
    EXPECT_EQ(gameObject.FindComponentDerivedFrom(CLASS_Renderer), &meshRenderer);
    EXPECT_EQ(gameObject.FindComponentOfExactClass(CLASS_Camera), nullptr);
    // Two are the mesh renderer and the renderer. Asking for Component counts all four entries,
    // the transform included.
    EXPECT_EQ(gameObject.CountDerivedComponents(CLASS_Renderer), 2);
    EXPECT_EQ(gameObject.CountDerivedComponents(CLASS_Component), 4);
    EXPECT_EQ(gameObject.GetComponentIndex(&renderer), 3);
    EXPECT_EQ(gameObject.GetTransformPtr(), gameObject.FindComponentOfExactClass(CLASS_Transform));

    // Changing a component's own mask does not reach the game object by itself, hence the explicit
    // recomputation before the combined value is read.
    meshRenderer.supportedMask = 16;
    gameObject.RecomputeMessageMask();
    // The transform adds 8 while a renderer handles "OnTransformChanged".
    ASSERT_EQ(gameObject.GetSupportedMessagesMask(), 24u);

    // Removal does three things checked below: later entries move down (the renderer goes from 3
    // to 2), the removed component loses its back reference, and the combined mask is rebuilt,
    // dropping 16 from 24 to leave 8.
    gameObject.RemoveComponentAtIndex(2);
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.GetComponentIndex(&renderer), 2);
    EXPECT_EQ(gameObject.GetComponentIndex(&meshRenderer), -1);
    EXPECT_EQ(meshRenderer.GetGameObject(), nullptr);
    EXPECT_EQ(gameObject.GetSupportedMessagesMask(), 8u);
    // Index 7 is past the three remaining entries; the call is ignored and the list stays as it
    // was.
    gameObject.RemoveComponentAtIndex(7);
    EXPECT_EQ(gameObject.GetComponentCount(), 3);

    // Names go through the game object; a detached component names its class.
    filter.SetName("Renamed");
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
    EXPECT_STREQ(filter.GetName(), "Renamed");
    EXPECT_STREQ(meshRenderer.GetName(), "MeshRenderer");
    // With no game object to hold a name, the call has no effect and the class name is still what
    // comes back.
    meshRenderer.SetName("ignored");
    EXPECT_STREQ(meshRenderer.GetName(), "MeshRenderer");
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    // The components are already attached here, so this covers the other direction from attaching:
    // a later change is pushed out to each of them, the transform included.
    gameObject.SetHideFlags(5);
    EXPECT_EQ(gameObject.GetHideFlags(), 5);
    EXPECT_EQ(filter.GetHideFlags(), 5);
    EXPECT_EQ(TransformOf(gameObject).GetHideFlags(), 5);
}

// ---------------------------------------------------------------------------------------------------
// Layer and tag

TEST_F(GameObjectTest, LayerOutsideRangeIsRefusedWithItsMessage)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    // Attaching has already recorded an OnDidAddComponent message, which would break the exact
    // comparisons below.
    filter.messages.clear();
    struct Case
    {
        uint32_t layer;
        bool accepted;
    };
    // All cases run on the same object in this order, so a refused value has to leave the
    // previously accepted one: 32 leaves 31, and 0xFFFFFFFF leaves 0. The final 5 shows that a
    // refusal does not block later changes.
    const Case cases[] = {{31, true}, {32, false}, {0, true}, {0xFFFFFFFFu, false}, {5, true}};
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps an earlier refusal out of the next comparison.
        LogCapture log;
        const uint32_t before = gameObject.GetLayer();
        gameObject.SetLayer(c.layer);
        if (c.accepted)
        {
            EXPECT_EQ(gameObject.GetLayer(), c.layer);
            EXPECT_TRUE(log.Entries().empty());
            EXPECT_EQ(filter.messages, Lines{"OnLayersChanged"}) << c.layer;
        }
        else
        {
            EXPECT_EQ(gameObject.GetLayer(), before);
            EXPECT_EQ(
                ErrorMessages(log),
                Lines{"A game object can only be in one layer. The layer needs to be in the range [0...31]"});
            EXPECT_TRUE(filter.messages.empty()) << c.layer;
        }
        filter.messages.clear();
    }
}

TEST_F(GameObjectTest, TagMovesActiveObjectsBetweenTheListsAndSendsLayersChanged)
{
    // These are the shared lists, taken by reference, so every count below reads their state at
    // that moment.
    Halvo::ActiveGameObjectLists& lists = Halvo::GetActiveGameObjectLists();
    GameObject& active = NewGameObject("A");
    GameObject& inactive = NewGameObject("B", false);
    TestComponent& filter = AddTestComponent(active, CLASS_MeshFilter);
    filter.messages.clear();

    EXPECT_EQ(CountInList(lists.untagged, active), 1u);
    EXPECT_EQ(CountInList(lists.tagged, active), 0u);
    // Any tag other than 0 puts an active object in the tagged list. It must leave the untagged
    // list in the same step, so that it is never found in both.
    active.SetTag(5);
    EXPECT_EQ(active.GetTag(), 5u);
    EXPECT_EQ(CountInList(lists.untagged, active), 0u);
    EXPECT_EQ(CountInList(lists.tagged, active), 1u);
    EXPECT_EQ(filter.messages, Lines{"OnLayersChanged"});
    active.SetTag(0);
    EXPECT_EQ(CountInList(lists.untagged, active), 1u);
    EXPECT_EQ(CountInList(lists.tagged, active), 0u);

    // The sum of both counts is 0 because only active objects are linked. Giving an inactive
    // object a tag stores the number without adding it to a list.
    inactive.SetTag(6);
    EXPECT_EQ(CountInList(lists.untagged, inactive) + CountInList(lists.tagged, inactive), 0u);
    // Deactivation takes the object out of whichever list it was in, here the untagged one, since
    // its tag was set back to 0.
    active.Deactivate(0);
    EXPECT_EQ(CountInList(lists.untagged, active) + CountInList(lists.tagged, active), 0u);
}

TEST_F(GameObjectTest, TagsPast65535AreRefusedInsteadOfWrapping)
{
    Halvo::ActiveGameObjectLists& lists = Halvo::GetActiveGameObjectLists();
    GameObject& gameObject = NewGameObject("A");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    // 65535 is the largest value a 16-bit tag can hold, so it must be accepted; the loop starts
    // one above it.
    gameObject.SetTag(65535);
    EXPECT_EQ(gameObject.GetTag(), 65535u);
    EXPECT_EQ(CountInList(lists.tagged, gameObject), 1u);
    filter.messages.clear();
    // 65541 would wrap to 5 ("MainCamera") in 16 bits.
    for (uint32_t tag : {65536u, 65541u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        LogCapture log;
        gameObject.SetTag(tag);
        EXPECT_EQ(gameObject.GetTag(), 65535u) << tag;
        // The message has to show the number as it was passed, in unsigned decimal: 0xFFFFFFFF
        // appears as 4294967295, not as -1 or a shortened value.
        EXPECT_EQ(log.CountMessages("Tag number " + std::to_string(tag) +
                                    " can not be stored on a game object. The tag needs to be in the range "
                                    "[0...65535]"),
                  1u)
            << log.Console();
        // A refused tag must not touch the list links either, so the object is still in the tagged
        // list exactly once.
        EXPECT_EQ(CountInList(lists.tagged, gameObject), 1u);
    }
    EXPECT_TRUE(filter.messages.empty());
}

TEST_F(GameObjectTest, TagByNameUsesTheRegistry)
{
    // Names are resolved through the registry, so the default tags must be in it before "Player"
    // can be turned into 6.
    RegisterDefaultTagsAndLayers();
    GameObject& gameObject = NewGameObject("A");
    EXPECT_TRUE(gameObject.SetTagByName("Player"));
    EXPECT_EQ(gameObject.GetTag(), 6u);
    // An unknown name returns false and leaves the earlier tag in place instead of resetting it to
    // 0.
    EXPECT_FALSE(gameObject.SetTagByName("NoSuchTag"));
    EXPECT_EQ(gameObject.GetTag(), 6u);
}

// ---------------------------------------------------------------------------------------------------
// Activation

class ActivationTest : public GameObjectTest
{
protected:
    // Parent P (inactive) with children C1 (with grandchild G) and C2, each with a filter; C1, C2 and G have
    // their own flags set.
    void BuildHierarchy()
    {
        // All four start inactive and are linked while inactive. Their own flags are set
        // afterwards under a parent that is still off, so building the tree wakes nothing.
        parent = &NewGameObject("P", false);
        child1 = &NewGameObject("C1", false);
        child2 = &NewGameObject("C2", false);
        grandchild = &NewGameObject("G", false);
        for (GameObject* gameObject : {parent, child1, child2, grandchild})
            filters.push_back(&AddTestComponent(*gameObject, CLASS_MeshFilter));
        // A failed assertion here returns from this helper only, not from the test that called it.
        ASSERT_TRUE(TransformOf(*child1).SetParent(&TransformOf(*parent), 0));
        ASSERT_TRUE(TransformOf(*child2).SetParent(&TransformOf(*parent), 0));
        ASSERT_TRUE(TransformOf(*grandchild).SetParent(&TransformOf(*child1), 0));
        // This sets the flags of C1 and G together, while C2 gets its own on the next line. P
        // stays off, which is the state the tests start from.
        child1->SetActiveFlagRecursively(true);
        child2->SetActive(true);
        // The journal is shared by all test components, so whatever attaching wrote there is
        // dropped before the test begins.
        TestJournal().clear();
    }

    // Picks the journal lines that start with the prefix and keeps their order, so wake-ups and
    // deactivations can be compared separately although they are written to one journal.
    Lines Journal(const std::string& prefix)
    {
        Lines out;
        for (const std::string& line : TestJournal())
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    // These four stay null until BuildHierarchy has run, so each test calls it first.
    GameObject* parent = nullptr;
    GameObject* child1 = nullptr;
    GameObject* child2 = nullptr;
    GameObject* grandchild = nullptr;
    // Filled in the order P, C1, C2, G, which is neither the order of waking nor of deactivation.
    // Index 1 is therefore the filter of C1.
    std::vector<TestComponent*> filters;
};

TEST_F(ActivationTest, ChildOfInactiveParentIsInactiveUntilTheParentWakesItChildrenFirst)
{
    BuildHierarchy();
    // An object's own flag and its real state differ here: IsActive also needs every ancestor to
    // be active, and P is not.
    EXPECT_TRUE(child1->IsSelfActive());
    EXPECT_FALSE(child1->IsActive());
    EXPECT_FALSE(grandchild->IsActive());
    EXPECT_TRUE(Journal("PostLoad").empty());

    // Only P's own flag was missing, so switching it on makes the whole tree active in one walk.
    parent->Activate();
    EXPECT_TRUE(parent->IsActive());
    EXPECT_TRUE(grandchild->IsActive());
    // One queue for the whole walk: descendants first, depth first in child order.
    EXPECT_EQ(Journal("PostLoad"), (Lines{"PostLoad 8 G/MeshFilter", "PostLoad 8 C1/MeshFilter",
                                          "PostLoad 8 C2/MeshFilter", "PostLoad 8 P/MeshFilter"}));
}

TEST_F(ActivationTest, DeactivateWalksChildrenFirstWithTheModeAndOnlyClearsTheFlagWhenAlreadyInactive)
{
    BuildHierarchy();
    parent->Activate();
    TestJournal().clear();

    // Only P's own flag is cleared. The children keep theirs and become inactive through P, which
    // is why a later activation of P can wake them again. The mode 3 is passed unchanged to every
    // component.
    parent->Deactivate(3);
    EXPECT_FALSE(parent->IsSelfActive());
    EXPECT_FALSE(child1->IsActive());
    EXPECT_TRUE(child1->IsSelfActive());
    EXPECT_EQ(Journal("Deactivate"), (Lines{"Deactivate 3 G/MeshFilter", "Deactivate 3 C1/MeshFilter",
                                            "Deactivate 3 C2/MeshFilter", "Deactivate 3 P/MeshFilter"}));
    EXPECT_TRUE(Journal("PostLoad").empty());

    // Already inactive in the hierarchy: no component hears of it.
    TestJournal().clear();
    // C1 still has its own flag but is already inactive because of P, so this call has only the
    // flag to change.
    child1->Deactivate(2);
    EXPECT_FALSE(child1->IsSelfActive());
    EXPECT_TRUE(TestJournal().empty());

    // Reactivating the parent leaves the deactivated child asleep.
    parent->Activate();
    // C1 lost its own flag above and stays off. G still has its flag but hangs below C1, so it
    // stays off too, while C2 was not touched and wakes with P.
    EXPECT_FALSE(child1->IsActive());
    EXPECT_FALSE(grandchild->IsActive());
    EXPECT_TRUE(child2->IsActive());
}

TEST_F(ActivationTest, SetActiveRecursivelySetsEveryFlag)
{
    BuildHierarchy();
    // Unlike Activate, this writes the own flag of every object in the tree, so the result does
    // not depend on what the flags were before.
    parent->SetActiveRecursively(true);
    for (GameObject* gameObject : {parent, child1, child2, grandchild})
        EXPECT_TRUE(gameObject->IsActive()) << gameObject->GetName();
    parent->SetActiveRecursively(false);
    for (GameObject* gameObject : {parent, child1, child2, grandchild})
    {
        // After a plain Deactivate of P the children would still answer true here; the recursive
        // call clears their own flags as well.
        EXPECT_FALSE(gameObject->IsSelfActive()) << gameObject->GetName();
        EXPECT_FALSE(gameObject->IsActive()) << gameObject->GetName();
    }
    // One line for each filter: an object already made inactive by the walk is not told a second
    // time.
    EXPECT_EQ(Journal("Deactivate").size(), 4u);
}

TEST_F(ActivationTest, ReentrantActivationIsRefusedAndTheWalkGoesOn)
{
    BuildHierarchy();
    parent->Activate();
    GameObject* target = child1;
    int calls = 0;
    // This hook belongs to C1's filter and runs in the middle of the walk, after G and before C2
    // and P. Calling Activate on C1 from there asks an object to change state while it is already
    // changing state.
    filters[1]->onDeactivate = [&](TestComponent&)
    {
        ++calls;
        target->Activate();
    };
    LogCapture log;
    // The hook fires inside this call, so the refusal is logged before it returns.
    parent->Deactivate(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ErrorMessages(log), Lines{"GameObject is already being activated or deactivated."});
    // The walk in progress finished: every component was told.
    EXPECT_EQ(Journal("Deactivate").size(), 4u);
    EXPECT_FALSE(child1->IsActive());
    // The mark that caused the refusal has to be gone after the walk, or C1 could not be activated
    // again.
    EXPECT_FALSE(child1->IsActivating());
}

TEST_F(GameObjectTest, PersistentAndPrefabObjectsAreNeverActive)
{
    GameObject& persistent = NewGameObject("Asset", false);
    TestComponent& filter = AddTestComponent(persistent, CLASS_MeshFilter);
    // A persistent object accepts the own flag but never counts as active, so its filter keeps
    // only the mode 0 call it got when it was attached.
    persistent.SetIsPersistent(true);
    persistent.Activate();
    EXPECT_TRUE(persistent.IsSelfActive());
    EXPECT_FALSE(persistent.IsActive());
    EXPECT_EQ(filter.postLoadModes, std::vector<int>{0});
    persistent.SetIsPersistent(false);

    // Built directly and not with NewGameObject, because the test needs the overridden prefab
    // answer. The name is set since the error text quotes it.
    PrefabGameObject prefab(kMemBaseObject);
    prefab.SetName("Crate");
    LogCapture log;
    prefab.SetActiveRecursively(true);
    EXPECT_EQ(ErrorMessages(log), Lines{"Prefab GameObject's can not be made active! (Crate)"});
    EXPECT_FALSE(prefab.IsSelfActive());
    // The single-object call must not get round the rule that stopped the recursive one.
    prefab.SetActive(true);
    EXPECT_FALSE(prefab.IsActive());
}

TEST_F(GameObjectTest, ActiveCacheIsForgottenAfterARead)
{
    GameObject& gameObject = NewGameObject("A");
    // The cache holds 1 for an object known to be active.
    EXPECT_EQ(gameObject.GetActiveCache(), 1);
    const Bytes bytes = WriteToBytes(gameObject);
    // The bytes are the object's own, so no field changes, and still the cached state must be
    // dropped: a read can bring in a different active flag, which an old cache would hide.
    EXPECT_TRUE(ReadFromBytes(gameObject, bytes));
    EXPECT_EQ(gameObject.GetActiveCache(), GameObject::kActiveCacheUnknown);
    // An unknown cache makes UpdateActivationIfKnown do nothing.
    TestJournal().clear();
    gameObject.UpdateActivationIfKnown();
    EXPECT_TRUE(TestJournal().empty());
    // Asking directly works the state out again, so an unknown cache is not the same as inactive.
    EXPECT_TRUE(gameObject.IsActive());
}

// ---------------------------------------------------------------------------------------------------
// Messages

TEST_F(GameObjectTest, MessageMaskIsTheUnionAndChangesAreToldToEveryComponent)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& a = AddTestComponent(gameObject, CLASS_MeshFilter);
    TestComponent& b = AddTestComponent(gameObject, CLASS_Renderer);
    // Set after attaching, so the game object has not seen these two values until it recomputes.
    a.supportedMask = 1;
    b.supportedMask = 16;
    a.didChangeMasks.clear();
    b.didChangeMasks.clear();

    // The transform adds 8: the renderer handles "OnTransformChanged".
    gameObject.RecomputeMessageMask();
    // The union is 1 | 16 | 8 = 25. Each component is told the combined value, not just its own
    // part.
    EXPECT_EQ(gameObject.GetSupportedMessagesMask(), 25u);
    EXPECT_EQ(a.didChangeMasks, std::vector<uint32_t>{25});
    EXPECT_EQ(b.didChangeMasks, std::vector<uint32_t>{25});

    // Unchanged union: nobody is told.
    TestComponent& c = AddTestComponent(gameObject, CLASS_MeshRenderer);
    // The third component brings no new bit, so the union is still 25 and the earlier components
    // hear nothing. The newcomer is not told either.
    EXPECT_EQ(a.didChangeMasks.size(), 1u);
    EXPECT_TRUE(c.didChangeMasks.empty());

    // Each component is warned once, and the object is marked as being destroyed before anything
    // is freed.
    gameObject.WillDestroyGameObject();
    EXPECT_TRUE(gameObject.IsDestroying());
    EXPECT_EQ(a.willDestroyCalls + b.willDestroyCalls + c.willDestroyCalls, 3);
    gameObject.RecomputeMessageMask();
    // Once destruction has begun the mask comes out as 0. Although that is a change from 25, the
    // components are not told of it.
    EXPECT_EQ(gameObject.GetSupportedMessagesMask(), 0u);
    EXPECT_EQ(a.didChangeMasks.size(), 1u);
}

TEST_F(GameObjectTest, SendingReachesOnlyHandlingClassesAndSeesListChanges)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& renderer = AddTestComponent(gameObject, CLASS_MeshRenderer);
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    filter.messages.clear();

    MessageData empty;
    gameObject.SendMessageToComponents(kLayersChanged, empty);
    // The renderer sits earlier in the list but has no handler for this message, so it is passed
    // over and the filter still receives it.
    EXPECT_EQ(filter.messages, Lines{"OnLayersChanged"});
    EXPECT_TRUE(renderer.messages.empty());
    EXPECT_TRUE(gameObject.WillHandleMessage(kLayersChanged));
    EXPECT_TRUE(gameObject.WillHandleMessage(kTransformChanged));
    EXPECT_FALSE(gameObject.WillHandleMessage(kBecameVisible));

    // Through a component; a detached component sends nowhere.
    renderer.SendMessage(kLayersChanged, empty);
    // The renderer sends, but its game object does the delivering: the filter next to it gets the
    // second message.
    EXPECT_EQ(filter.messages.size(), 2u);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&renderer));
    renderer.SendMessage(kLayersChanged, empty);
    EXPECT_EQ(filter.messages.size(), 2u);

    // The last argument leaves out the transform, so the component list is empty. Sending must
    // cope with that, and no message counts as handled.
    GameObject& bare = NewGameObject("Bare", true, false);
    bare.SendMessageToComponents(kLayersChanged, empty);
    EXPECT_FALSE(bare.WillHandleMessage(kLayersChanged));
}

// ---------------------------------------------------------------------------------------------------
// Consistency after loading

TEST_F(GameObjectTest, CheckConsistencyDropsUnloadableEntriesRepairsReferencesAndAddsATransform)
{
    // Supplies the component with id 200 through its loadable map when the repair asks for it.
    TestPersistentManager persistent;
    // Both objects are made without a transform, so that the repair has to add one.
    GameObject& gameObject = NewGameObject("Loaded", false, false);
    GameObject& other = NewGameObject("Other", false, false);

    TestComponent& kept = AddTestComponent(gameObject, CLASS_MeshFilter);
    TestComponent& broken = AddTestComponent(gameObject, CLASS_MeshFilter);
    // Still listed, but with no reference back. An entry like this has to be relinked and kept,
    // not dropped.
    broken.SetGameObjectInternal(nullptr);
    TestComponent& stolen = AddTestComponent(other, CLASS_Renderer);
    // A component that only the persistent manager can give.
    TestComponent* fromFile = static_cast<TestComponent*>(
        Object::CreateByClassID(CLASS_MeshRenderer, 200, kMemBaseObject, CreateForLoadingThread));
    fromFile->SetGameObjectInternal(&gameObject);
    persistent.loadable[200] = fromFile;

    Halvo::GameObject::ComponentList& list = gameObject.GetComponentList();
    // Appends a raw class id and instance id, as a loaded list would hold them. It skips
    // AttachComponent, so there is no back reference, no wake-up and no message.
    auto addEntry = [&](int classID, InstanceID id)
    {
        GameObject::ComponentPair pair;
        pair.classID = classID;
        pair.component.SetInstanceID(id);
        list.push_back(pair);
    };
    addEntry(CLASS_MeshFilter, -99998);                // nowhere to be had
    addEntry(CLASS_Renderer, stolen.GetInstanceID());  // belongs to another game object
    addEntry(CLASS_MeshRenderer, 200);                 // loadable
    addEntry(CLASS_MeshFilter, other.GetInstanceID()); // not a component at all
    // Changed without recomputing, so the mask checked at the end shows that the repair rebuilds
    // it.
    kept.supportedMask = 64;

    LogCapture log;
    // The list now holds kept, broken, id -99998, stolen, id 200 and other. The expected messages
    // show more than one pass, since a MeshFilter entry that stands after broken is reported
    // before it. The missing transform is dealt with last.
    gameObject.CheckConsistency();
    EXPECT_EQ(ErrorMessages(log),
              (Lines{"Component MeshFilter could not be loaded when loading game object. Cleaning up!",
                     "Component (MeshFilter) has a broken GameObject reference. Fixing!",
                     "Failed to load component (Renderer)! Removing it!",
                     "Failed to load component (MeshFilter)! Removing it!",
                     "Transform component could not be found on game object. Adding one!"}));
    EXPECT_TRUE(log.Console().find("Filename: Runtime/BaseClasses/GameObject Line:") != std::string::npos);

    // Of six entries three are dropped (-99998, stolen and other), and the added transform makes
    // four. It goes at the end of the list, so index 0 is not the transform here.
    ASSERT_EQ(gameObject.GetComponentCount(), 4);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &kept);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &broken);
    EXPECT_EQ(broken.GetGameObject(), &gameObject);
    EXPECT_EQ(gameObject.GetComponentAtIndex(2), fromFile);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(3), CLASS_Transform);
    Transform* added = gameObject.GetTransformPtr();
    ASSERT_NE(added, nullptr);
    // This transform was made by the repair and not by the fixture, so the fixture has to be told
    // about it.
    Track(*added);
    EXPECT_EQ(added->GetGameObject(), &gameObject);
    // The entry is dropped only from this object's list. The component still belongs to the other
    // game object, but its hide flags are changed to 13.
    EXPECT_EQ(stolen.GetHideFlags(), 13);
    EXPECT_EQ(stolen.GetGameObject(), &other);
    EXPECT_EQ(gameObject.GetSupportedMessagesMask(), 64u | Component::kSupportsTransformChanged);

    // Made directly above and never handed to the fixture, so the test deletes it itself.
    DeleteObjectNow(fromFile);
}

TEST_F(GameObjectTest, CheckConsistencyDropsAnEntryWhoseComponentIsNotOfTheStoredClass)
{
    GameObject& gameObject = NewGameObject("Loaded", false);
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    TestComponent& renderer = AddTestComponent(gameObject, CLASS_MeshRenderer);
    Halvo::GameObject::ComponentList& list = gameObject.GetComponentList();
    // A mesh renderer claiming to be a mesh filter, and one claiming a class no one has.
    list[2].classID = CLASS_MeshFilter;
    TestComponent& odd = AddTestComponent(gameObject, CLASS_Renderer);
    // The odd component is at index 3, after the transform, the filter and the first renderer.
    list[3].classID = 9999;
    // A base class is no lie: a renderer is a component.
    TestComponent& based = AddTestComponent(NewGameObject("Other", false), CLASS_MeshRenderer);
    // Index 1, because the other object's own transform is at 0. Detaching first lets the
    // component move to this game object cleanly linked.
    based.GetGameObject()->RemoveComponentAtIndex(1);
    gameObject.AttachComponent(based);
    // The entry at index 4 is a mesh renderer stored as its base class. The check asks whether the
    // component derives from the stored class, not whether the two are equal, so this entry has to
    // survive.
    list[4].classID = CLASS_Renderer;

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(
        ErrorMessages(log),
        (Lines{"Component (MeshRenderer) is listed as MeshFilter on game object 'Loaded'. Removing it!",
               "Component (Renderer) is listed as class id 9999 on game object 'Loaded'. Removing it!"}));
    // Five entries less the two false ones. The others keep their relative order, so based moves
    // from index 4 to 2.
    ASSERT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &filter);
    EXPECT_EQ(gameObject.GetComponentAtIndex(2), &based);
    // The components that were dropped also lose their reference back, so neither side still names
    // the other.
    EXPECT_EQ(renderer.GetGameObject(), nullptr);
    EXPECT_EQ(odd.GetGameObject(), nullptr);
    EXPECT_EQ(gameObject.FindComponentOfExactClass(CLASS_MeshFilter), &filter);

    // Once is enough.
    log.Clear();
    gameObject.CheckConsistency();
    // The component's own check must not put it back on the list it was removed from; with its
    // back reference gone, it has no game object to return to.
    renderer.CheckConsistency();
    EXPECT_TRUE(ErrorMessages(log).empty());
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
}

TEST_F(GameObjectTest, ComponentListedTwiceIsKeptOnce)
{
    GameObject& gameObject = NewGameObject("Loaded", false);
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    TestComponent& renderer = AddTestComponent(gameObject, CLASS_Renderer);
    // The file lists the filter again, and the transform twice in a row.
    Halvo::GameObject::ComponentList& list = gameObject.GetComponentList();
    // Both pairs are copied, not referenced, because the push and the insert below may move the
    // list's storage.
    const GameObject::ComponentPair filterAgain = list[1];
    const GameObject::ComponentPair transformAgain = list[0];
    list.push_back(filterAgain);
    // The list is now transform, transform, filter, renderer, filter. That covers a repeat
    // directly after the first entry and one further away.
    list.insert(list.begin() + 1, transformAgain);

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(
        ErrorMessages(log),
        (Lines{"Component (Transform) is listed twice on the game object. Removing the second entry!",
               "Component (MeshFilter) is listed twice on the game object. Removing the second entry!"}));
    // The first entry of each pair is the one kept, so the original order of transform, filter,
    // renderer comes back.
    ASSERT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &TransformOf(gameObject));
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &filter);
    EXPECT_EQ(gameObject.GetComponentAtIndex(2), &renderer);

    // Woken, told and deactivated once each.
    filter.postLoadModes.clear();
    gameObject.Activate();
    // An entry left in twice would give two calls here and in the two checks that follow.
    EXPECT_EQ(filter.postLoadModes.size(), 1u);
    gameObject.Deactivate(0);
    EXPECT_EQ(filter.deactivateModes.size(), 1u);
    gameObject.WillDestroyGameObject();
    EXPECT_EQ(filter.willDestroyCalls, 1);
}

// Destroying a hierarchy goes through the one transform its stored class id names; a damaged file must
// not leave a second transform for it to free as a plain component (entries whose class id lies are
// dropped by the same repair, see the scene-file tests).
TEST_F(GameObjectTest, LinkRepairAfterLoadKeepsOneTransform)
{
    GameObject& gameObject = NewGameObject("Loaded");
    Transform& first = TransformOf(gameObject);
    // Created without the fixture and not attached, but registered, so that the instance id put in
    // the list below can be resolved.
    Transform* extra = static_cast<Transform*>(
        Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister));
    // With a matching class id and back reference this entry looks sound on its own. The only
    // thing wrong with it is that it is the second transform.
    extra->SetGameObjectInternal(&gameObject);
    Halvo::GameObject::ComponentList& list = gameObject.GetComponentList();
    GameObject::ComponentPair pair;
    pair.classID = CLASS_Transform;
    pair.component.SetInstanceID(extra->GetInstanceID());
    list.push_back(pair);

    {
        LogCapture log;
        // The transform listed first wins. The extra one loses both its entry and its back
        // reference, but it is not destroyed, so the test can go on using it.
        RepairLinksAfterLoad(gameObject);
        EXPECT_EQ(ErrorMessages(log),
                  Lines{"Game object has more than one Transform. Removing the extra one!"});
    }
    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(list[0].classID, CLASS_Transform);
    EXPECT_EQ(gameObject.GetTransformPtr(), &first);
    EXPECT_EQ(extra->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(extra->GetHideFlags(), 13);

    // Naming the game object without being listed: refused too, since it already has its transform.
    extra->SetGameObjectInternal(&gameObject);
    {
        LogCapture log;
        // This time the repair starts from the component. An unlisted component is normally added
        // to the game object it names, but for a second transform the reference is cleared
        // instead.
        RepairLinksAfterLoad(*extra);
        EXPECT_EQ(ErrorMessages(log),
                  Lines{"CheckConsistency: GameObject already has a Transform. Detaching this one."});
    }
    EXPECT_EQ(extra->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    // It belongs to no game object any more, so nothing else would free it.
    DestroySingleObject(extra);
}

TEST_F(GameObjectTest, ComponentCheckConsistencyRelinksOrRecordsAnInvalidComponent)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& orphan = AddTestComponent(gameObject, CLASS_MeshFilter);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&orphan));
    // Removal cleared this reference; putting it back leaves a link in one direction only, with
    // the component naming a game object that does not list it.
    orphan.SetGameObjectInternal(&gameObject);

    LogCapture log;
    orphan.CheckConsistency();
    EXPECT_EQ(ErrorMessages(log),
              Lines{"CheckConsistency: GameObject does not reference component MeshFilter. Fixing."});
    // The component is put back at the end of the list, directly after the transform.
    EXPECT_EQ(gameObject.GetComponentIndex(&orphan), 1);

    // A detached component is listed once, and leaves the list when it is destroyed.
    InitializeManagerTable();
    NotificationManager* notifications = static_cast<NotificationManager*>(
        Object::CreateByClassID(CLASS_NotificationManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kNotificationManager, notifications);

    TestComponent* detached = static_cast<TestComponent*>(
        Object::CreateByClassID(CLASS_MeshFilter, 0, kMemBaseObject, CreateAndRegister));
    // Copied now because the component no longer exists when the last lookups are made.
    const InstanceID id = detached->GetInstanceID();
    // The record of invalid components is shared, so the test compares with the count before it
    // and does not assume 0.
    const size_t before = Halvo::GetInvalidComponentCount();
    detached->CheckConsistency();
    // The second check finds the component already recorded, so the count goes up by one and not
    // two.
    detached->CheckConsistency();
    EXPECT_EQ(Halvo::GetInvalidComponentCount(), before + 1);
    EXPECT_STREQ(Halvo::FindInvalidComponentText(id), "GameObject pointer is invalid");
    DestroySingleObject(detached);
    EXPECT_EQ(Halvo::FindInvalidComponentText(id), nullptr);
    EXPECT_EQ(Halvo::GetInvalidComponentCount(), before);

    // The slot is emptied first, so the table never points to a destroyed manager.
    SetManagerInTable(ManagerTable::kNotificationManager, nullptr);
    DestroySingleObject(notifications);
}

// ---------------------------------------------------------------------------------------------------
// Persistent form

TEST_F(GameObjectTest, TypeTreesListTheFieldsWithSizesAndMetaFlags)
{
    GameObject& gameObject = NewGameObject("A");
    // Each line gives a field's name, type, byte size and flags in hex, indented by depth. A size
    // of -1 marks a field of variable length. The pair is 12 bytes: 4 for the class id and 8 for
    // the reference, itself two 4-byte ids.
    const Lines componentList = {
        "  m_Component vector -1 10041",     "    Array Array -1 10041 array",
        "      size SInt32 4 10041",         "      data pair 12 10041",
        "        first SInt32 4 10041",      "        second PPtr<Component> 8 10041",
        "          m_FileID SInt32 4 10041", "          m_PathID SInt32 4 10041",
    };
    const Lines fields = {
        "  m_Layer UInt32 4 0",  "  m_Name string -1 4001", "    Array Array -1 1 array",
        "      size SInt32 4 1", "      data char 1 1",     "  m_Tag UInt16 2 0",
        "  m_IsActive bool 1 0",
    };
    Lines full = {"Base GameObject -1 8000 v4"};
    full.insert(full.end(), componentList.begin(), componentList.end());
    full.insert(full.end(), fields.begin(), fields.end());
    EXPECT_EQ(FlattenTypeTreeOf(gameObject), full);

    // A copy through memory leaves out the whole m_Component branch, while the root line and the
    // remaining fields stay the same.
    Lines copy = {"Base GameObject -1 8000 v4"};
    copy.insert(copy.end(), fields.begin(), fields.end());
    EXPECT_EQ(FlattenTypeTreeOf(gameObject, kCopyThroughMemory), copy);

    Object* plain = Object::CreateByClassID(CLASS_Component, 0, kMemBaseObject, CreateAndRegister);
    Track(*plain);
    // A plain component stores just its game object reference, which accounts for all 8 bytes.
    EXPECT_EQ(FlattenTypeTreeOf(*plain),
              (Lines{"Base Component 8 0", "  m_GameObject PPtr<GameObject> 8 10041",
                     "    m_FileID SInt32 4 10041", "    m_PathID SInt32 4 10041"}));
    // With the reference left out nothing remains, so the size falls to 0.
    EXPECT_EQ(FlattenTypeTreeOf(*plain, kCopyThroughMemory), Lines{"Base Component 0 0"});
}

TEST_F(GameObjectTest, BinaryFormWritesTheListAndSkipsItForCopies)
{
    GameObject& gameObject = NewGameObject("Hero");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    gameObject.SetLayer(9);
    gameObject.SetTag(7);
    Transform& transform = TransformOf(gameObject);

    // The part that follows the list: layer in 4 bytes, name length in 4, the four letters, tag in
    // 2 and the active flag in 1, making 15 bytes.
    const Bytes tail = Concat({Le32(9), Le32(4), Bytes{'H', 'e', 'r', 'o'}, Le16(7), Bytes{1}});
    // The list starts with its count, 2. Each entry then takes 12 bytes: the class id, the
    // instance id and a 0. With the tail this makes 4 + 24 + 15 = 43 bytes.
    const Bytes memory = Concat({Le32(2), Le32(CLASS_Transform), Le32(transform.GetInstanceID()), Le32(0),
                                 Le32(CLASS_MeshFilter), Le32(filter.GetInstanceID()), Le32(0), tail});
    EXPECT_EQ(WriteToBytes(gameObject), memory);
    EXPECT_EQ(WriteToBytes(gameObject, kCopyThroughMemory), tail);

    {
        TestPersistentManager persistent;
        // In file form the reference is a file id followed by a path id, so an entry has the same
        // 12 bytes but different contents. The numbers 7 and half the instance id come from the
        // test's persistent manager.
        const Bytes file =
            Concat({Le32(2), Le32(CLASS_Transform), Le32(7), Le32(transform.GetInstanceID() / 2),
                    Le32(CLASS_MeshFilter), Le32(7), Le32(filter.GetInstanceID() / 2), tail});
        EXPECT_EQ(WriteToBytes(gameObject, kSerializedFileData), file);

        // Read back: unresolved references that resolve to the same components.
        GameObject& copy = NewGameObject("", false, false);
        EXPECT_TRUE(ReadFromBytes(copy, file, kSerializedFileData));
        ASSERT_EQ(copy.GetComponentCount(), 2);
        // Reading stores ids only. This has to be checked before GetComponentAtIndex below, which
        // turns the reference into the component itself.
        EXPECT_FALSE(copy.GetComponentList()[1].component.IsResolved());
        EXPECT_EQ(copy.GetComponentList()[1].component.GetInstanceID(), filter.GetInstanceID());
        EXPECT_EQ(copy.GetComponentAtIndex(1), &filter);
        EXPECT_STREQ(copy.GetName(), "Hero");
        EXPECT_EQ(copy.GetLayer(), 9u);
        EXPECT_EQ(copy.GetTag(), 7u);
        // The copy was made inactive, so this value can only come from the final byte that was
        // read.
        EXPECT_TRUE(copy.IsSelfActive());
    }

    // A copy through memory leaves the component list alone.
    GameObject& target = NewGameObject("T", false, false);
    TestComponent& own = AddTestComponent(target, CLASS_Renderer);
    // The flag must match the one used for writing. Without it the reader would expect a list
    // first and take the layer, 9, for the number of components.
    EXPECT_TRUE(ReadFromBytes(target, tail, kCopyThroughMemory));
    ASSERT_EQ(target.GetComponentCount(), 1);
    EXPECT_EQ(target.GetComponentAtIndex(0), &own);
    EXPECT_STREQ(target.GetName(), "Hero");

    // Component: the reference, unless copied.
    EXPECT_EQ(WriteToBytes(filter), Concat({Le32(gameObject.GetInstanceID()), Le32(0)}));
    // Nothing at all is written, so a copied component does not take over the game object of its
    // source.
    EXPECT_TRUE(WriteToBytes(filter, kCopyThroughMemory).empty());
}

TEST_F(GameObjectTest, DamagedComponentCountReadsAsAnEmptyList)
{
    GameObject& gameObject = NewGameObject("A", false, false);
    LogCapture log;
    // The count claims 100000000 entries, or 1200000000 bytes at 12 each, but data for a single
    // entry follows. The read has to fail, and the one entry that could be read must not be left
    // in the list.
    const Bytes bytes = Concat({Le32(100000000), Le32(CLASS_Transform), Le32(-12), Le32(0)});
    EXPECT_FALSE(ReadFromBytes(gameObject, bytes));
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    EXPECT_FALSE(log.Entries().empty());
}

namespace
{
// Records what the remap pass shows it and moves every id by an offset.
class ShiftIDs : public GenerateIDFunctor
{
public:
    InstanceID MapInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        seen.push_back(metaFlags);
        // Id 0 means no object and stays 0; shifting it would turn an empty reference into one
        // that names something.
        return id == 0 ? 0 : id - 1000;
    }
    // Holds the flags of each visited reference in order, so its length is also the number of
    // visits.
    std::vector<uint32_t> seen;
};
} // namespace

TEST_F(GameObjectTest, RemapVisitsEveryReferenceWithItsFlagsAndWritesBackUnresolvedIds)
{
    GameObject& gameObject = NewGameObject("A");
    TestComponent& filter = AddTestComponent(gameObject, CLASS_MeshFilter);
    Transform& transform = TransformOf(gameObject);
    const InstanceID transformID = transform.GetInstanceID();
    const InstanceID filterID = filter.GetInstanceID();

    ShiftIDs functor;
    // The last argument is false, so the functor is shown each reference but its answers are not
    // stored; the filter can still be reached afterwards.
    PPtrRemapTransfer look(functor, 0, false);
    gameObject.TransferRemapPPtrs(look);
    EXPECT_EQ(functor.seen, (std::vector<uint32_t>{0x10041, 0x10041}));
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &filter);

    // Writing is on, but under the copy flag neither the list nor the component's game object
    // reference is visited, matching what the written form leaves out.
    PPtrRemapTransfer copyPass(functor, kCopyThroughMemory, true);
    functor.seen.clear();
    gameObject.TransferRemapPPtrs(copyPass);
    filter.TransferRemapPPtrs(copyPass);
    EXPECT_TRUE(functor.seen.empty());

    PPtrRemapTransfer write(functor, 0, true);
    gameObject.TransferRemapPPtrs(write);
    // Visited last, so the final entry in seen belongs to the filter's reference to its game
    // object.
    filter.TransferRemapPPtrs(write);
    const Halvo::GameObject::ComponentList& list = gameObject.GetComponentList();
    // A reference holds an id in unresolved form with the lowest bit set. The id is first made an
    // unsigned 32-bit value, so a negative one does not fill the upper half of a 64-bit word. For
    // an id of -12 the shifted -1012 is 0xFFFFFC0C, stored as 0xFFFFFC0D.
    EXPECT_EQ(list[0].component.GetRawValue(),
              static_cast<uintptr_t>(static_cast<uint32_t>(transformID - 1000) | 1u));
    EXPECT_EQ(list[1].component.GetInstanceID(), filterID - 1000);
    EXPECT_EQ(filter.GetGameObjectRef().GetInstanceID(), gameObject.GetInstanceID() - 1000);
    EXPECT_EQ(functor.seen.back(), 0x10041u);

    // Put the real references back for the teardown.
    gameObject.GetComponentList()[0].component = &transform;
    gameObject.GetComponentList()[1].component = &filter;
    filter.SetGameObjectInternal(&gameObject);
}
