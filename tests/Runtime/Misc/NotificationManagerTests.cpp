/*
 * Tests two ways of telling objects that something happened: observers registered with a
 * notification manager, and a message sent to the users on a linked list. Callbacks are plain
 * functions, so they record into the static vectors behind Told() and Deliveries(), which the
 * tests then compare with expected values. The base fixture registers the classes once, then
 * builds and destroys a manager around each test. The derived fixture also sets up message
 * handling, which must be ready before SendMessageToUsers is exercised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Utilities/LinkedList.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
enum
{
    kUserID = 200,  // handles "OnDidModifyMesh"
    kOtherID = 201, // handles nothing
};

// A user of an asset: listed on the asset's user list, it records what it was told and can change the
// list while it is handled.
class TestUser : public Object
{
public:
    enum Action
    {
        kNothing,
        kUnlinkSelf,
        kClearList,
        kUnlinkNext,
    };

    explicit TestUser(MemoryLabel label) : Object(label), node(this) {}
    int GetClassID() const override { return kUserID; }

    // Built with this, so a walk over the list can get from the node back to the object through
    // GetData().
    ListNode<Object> node;
    Action action = kNothing;
    // Must be set before kClearList runs; the handler dereferences it unchecked.
    LinkedList* list = nullptr;
    // Must be non-null for kUnlinkNext, so the last user in a list cannot take that action.
    TestUser* next = nullptr;
};

class OtherObject : public Object
{
public:
    explicit OtherObject(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kOtherID; }
};

// A function-local static outlives single tests, so SetUp clears it, and a test that sends more
// than once clears it again in between.
std::vector<TestUser*>& Told()
{
    static std::vector<TestUser*> told;
    return told;
}

// Runs inside SendMessageToUsers, so whatever the action does to the list happens while the walk
// is still in progress.
void OnUserMessage(Object* receiver, int, MessageData& data)
{
    TestUser* user = static_cast<TestUser*>(receiver);
    EXPECT_EQ(data.type, 0);
    EXPECT_EQ(data.data, 0);
    // Recorded before the action, so a user that unlinks itself or empties the list still counts
    // as told.
    Told().push_back(user);
    switch (user->action)
    {
    case TestUser::kUnlinkSelf:
        user->node.RemoveFromList();
        break;
    case TestUser::kClearList:
        user->list->Clear();
        break;
    case TestUser::kUnlinkNext:
        user->next->node.RemoveFromList();
        break;
    case TestUser::kNothing:
        break;
    }
}

void RegisterNotificationTestClasses()
{
    Object::RegisterClass(kUserID, CLASS_Object, "NotificationTestUser", static_cast<int>(sizeof(TestUser)),
                          &ProduceObject<TestUser>, false);
    Object::RegisterClass(kOtherID, CLASS_Object, "NotificationTestOther",
                          static_cast<int>(sizeof(OtherObject)), &ProduceObject<OtherObject>, false);
}

// Declared before the manager exists, as static initialisation does; sorts before "OnDestroyedComponent".
MessageIdentifier kEarlierNotification("OnAnEarlierNotification", MessageIdentifier::OptionNotification);

// Class registration and the manager table are process-wide, so the flag lets the SetUp of the
// first test do the work and later ones return at once.
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_NotificationManager, &RegisterClass_NotificationManager},
                         {kUserID, &RegisterNotificationTestClasses}});
    InitializeManagerTable();
}

struct Delivery
{
    Object* target;
    std::string receiver;
};

std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}

// Receivers are names: the manager only hands the pointer back.
void Observe(Object* target, void* receiver)
{
    // The cast holds only for receivers that are null-terminated strings. The text is copied into
    // the Delivery, so results compare by content.
    Deliveries().push_back(Delivery{target, static_cast<const char*>(receiver)});
}

// Non-const arrays convert to the void* receiver without a cast. The same array is passed to
// AddObserver and RemoveObserver, so its address identifies the observer.
char kFirst[] = "first";
char kSecond[] = "second";

// A global notification manager in slot 12, fresh for every test, and objects that are cleaned up.
class NotificationManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        // Counted after the classes are set up but before the manager is created, so TearDown can
        // expect exactly this number once the manager and the test's objects are gone.
        m_LiveAtStart = Object::GetLoadedObjectCount();
        m_Manager = static_cast<NotificationManager*>(
            Object::CreateByClassID(CLASS_NotificationManager, 0, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerInTable(ManagerTable::kNotificationManager, m_Manager);
        Deliveries().clear();
        Told().clear();
    }
    void TearDown() override
    {
        // The test's objects go first, while the manager still exists; the manager goes last.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        DestroySingleObject(m_Manager);
        // The fixture never empties the slot itself, so this checks that destroying the manager
        // does.
        EXPECT_EQ(GetNotificationManager(), nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
    }

    // The fixture owns the result and destroys it in TearDown, so a test must not destroy it too.
    // T has to match the class registered under classID, because the cast is unchecked.
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        m_Objects.push_back(object);
        return object;
    }

    // Clears earlier deliveries first, so the returned names belong to this post alone, in call
    // order. It posts through the global accessor, which also exercises the table slot.
    std::vector<std::string> Post(Object* target, const MessageIdentifier& message = kDestroyedComponent)
    {
        Deliveries().clear();
        GetNotificationManager()->PostNotification(message, target);
        std::vector<std::string> names;
        for (const Delivery& delivery : Deliveries())
        {
            EXPECT_EQ(delivery.target, target);
            names.push_back(delivery.receiver);
        }
        return names;
    }

    NotificationManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
    size_t m_LiveAtStart = 0;
};

typedef std::vector<std::string> Names;

TEST_F(NotificationManagerTest, IsTheRegisteredManagerOfSlot12AndNumbersNotificationsByName)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_NotificationManager);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "NotificationManager");
    EXPECT_EQ(Object::GetSuperClassID(CLASS_NotificationManager), CLASS_GlobalGameManager);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_EQ(m_Manager->GetClassID(), 52);
    EXPECT_STREQ(m_Manager->GetName(), "NotificationManager");
    EXPECT_EQ(GetNotificationManager(), m_Manager);

    EXPECT_EQ(m_Manager->GetNotificationCount(), 2);
    // Indices follow name order: "OnAnEarlierNotification" and "OnDestroyedComponent" first differ
    // at the third letter, and A sorts before D, giving 0 and 1.
    EXPECT_EQ(kEarlierNotification.messageIndex, 0);
    EXPECT_EQ(kDestroyedComponent.messageIndex, 1);
    // Ordinary messages keep whatever index they have.
    GetMessageHandler().BuildMessageTable();
    EXPECT_EQ(kAnimatorIK.messageIndex, 1);
    // Building another manager numbers the notifications again; neither they nor the ordinary
    // message may change index.
    NotificationManager second(kMemBaseObject);
    EXPECT_EQ(kAnimatorIK.messageIndex, 1);
    EXPECT_EQ(kDestroyedComponent.messageIndex, 1);
}

TEST_F(NotificationManagerTest, OnePostCallsTheFirstAddedObserverOnly)
{
    Object* target = Make<OtherObject>(kOtherID);
    Object* elsewhere = Make<OtherObject>(kOtherID);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, target);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kSecond, target);

    EXPECT_EQ(Post(target), Names{"first"});
    // The second post gives the same answer, so being called does not use up an observer.
    EXPECT_EQ(Post(target), Names{"first"});
    EXPECT_EQ(Post(elsewhere), Names{});
    EXPECT_EQ(Post(target, kEarlierNotification), Names{});

    EXPECT_TRUE(m_Manager->RemoveObserver(kDestroyedComponent, kFirst));
    EXPECT_EQ(Post(target), Names{"second"});
    // Returns false because the previous call already took the only entry for this receiver.
    EXPECT_FALSE(m_Manager->RemoveObserver(kDestroyedComponent, kFirst));
    EXPECT_TRUE(m_Manager->RemoveObserver(kDestroyedComponent, kSecond));
    EXPECT_EQ(Post(target), Names{});
}

TEST_F(NotificationManagerTest, NullTargetIsIdZero)
{
    Object* target = Make<OtherObject>(kOtherID);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, nullptr);
    EXPECT_EQ(Post(nullptr), Names{"first"});
    EXPECT_EQ(Post(target), Names{});
}

TEST_F(NotificationManagerTest, RemoveObserverTakesAllTargetsOfTheReceiver)
{
    Object* one = Make<OtherObject>(kOtherID);
    Object* two = Make<OtherObject>(kOtherID);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, one);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, two);
    // A deliberate duplicate: if removal stopped at the first match, posting to two would still
    // reach "first".
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, two);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kFirst, nullptr);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kSecond, one);
    // Another message's map is not touched.
    m_Manager->AddObserver(kEarlierNotification, &Observe, kFirst, one);

    EXPECT_TRUE(m_Manager->RemoveObserver(kDestroyedComponent, kFirst));
    EXPECT_EQ(Post(one), Names{"second"});
    EXPECT_EQ(Post(two), Names{});
    EXPECT_EQ(Post(nullptr), Names{});
    EXPECT_EQ(Post(one, kEarlierNotification), Names{"first"});
}

TEST_F(NotificationManagerTest, ObserverMayRemoveItselfWhileCalled)
{
    Object* target = Make<OtherObject>(kOtherID);
    struct SelfRemoving
    {
        static void Callback(Object*, void* receiver)
        {
            // Records a null target, which Post would reject as a mismatch, so the test posts
            // directly and counts the deliveries instead.
            Deliveries().push_back(Delivery{nullptr, "self"});
            GetNotificationManager()->RemoveObserver(kDestroyedComponent, receiver);
        }
    };
    m_Manager->AddObserver(kDestroyedComponent, &SelfRemoving::Callback, kFirst, target);
    m_Manager->AddObserver(kDestroyedComponent, &Observe, kSecond, target);
    m_Manager->PostNotification(kDestroyedComponent, target);
    ASSERT_EQ(Deliveries().size(), 1u);
    // With the first observer gone, the next one in order is called, which shows that the removal
    // during the call left the rest of the entries intact.
    EXPECT_EQ(Post(target), Names{"second"});
}

TEST_F(NotificationManagerTest, WrongMessagesAndMissingCallbacksAreRefused)
{
    Object* target = Make<OtherObject>(kOtherID);
    LogCapture log;
    m_Manager->AddObserver(kLayersChanged, &Observe, kFirst, target);
    EXPECT_TRUE(log.HasMessage("The message: OnLayersChanged is not a notification message."));
    EXPECT_NE(log.Console().find("(Filename: Runtime/Misc/NotificationManager Line: "), std::string::npos);
    EXPECT_FALSE(m_Manager->RemoveObserver(kLayersChanged, kFirst));
    m_Manager->PostNotification(kLayersChanged, target);
    // One message each from AddObserver, RemoveObserver and PostNotification.
    EXPECT_EQ(log.CountMessages("is not a notification message."), 3u);

    // Declared after the manager was built: it has no map.
    MessageIdentifier late("OnLateNotification", MessageIdentifier::OptionNotification);
    m_Manager->AddObserver(late, &Observe, kFirst, target);
    EXPECT_TRUE(log.HasMessage("The message: OnLateNotification is not a notification message."));

    m_Manager->AddObserver(kDestroyedComponent, nullptr, kFirst, target);
    EXPECT_TRUE(log.HasMessage("An observer of the message: OnDestroyedComponent needs a callback."));
    // The refused observer left no entry behind, so the post finds nobody to call.
    EXPECT_EQ(Post(target), Names{});
    EXPECT_TRUE(Deliveries().empty());
}

class SendMessageToUsersTest : public NotificationManagerTest
{
protected:
    void SetUp() override
    {
        // Comes first because kUserID has to be a registered class before a callback is attached
        // to it. BuildMessageHandlers follows the registration so that it can take it in.
        NotificationManagerTest::SetUp();
        GetMessageHandler().BuildMessageTable();
        RegisterMessageCallback(kUserID, kDidModifyMesh, &OnUserMessage, 0);
        BuildMessageHandlers();
    }
};

TEST_F(SendMessageToUsersTest, WalksOldestFirstAndSurvivesChangesToTheList)
{
    struct Case
    {
        const char* what;
        int actor; // which user acts
        TestUser::Action action;
        std::vector<int> told;  // users told, by position
        std::vector<int> after; // users still listed afterwards, oldest first
    };
    // Told and after differ on purpose. When user 0 unlinks user 1, the walk ends with only 0
    // told, yet 2 and 3 are still listed. When user 2 empties the list, 0 and 1 were already told
    // and 3 never is.
    const Case cases[] = {
        {"nothing", 0, TestUser::kNothing, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"first unlinks itself", 0, TestUser::kUnlinkSelf, {0, 1, 2, 3}, {1, 2, 3}},
        {"middle unlinks itself", 1, TestUser::kUnlinkSelf, {0, 1, 2, 3}, {0, 2, 3}},
        {"last unlinks itself", 3, TestUser::kUnlinkSelf, {0, 1, 2, 3}, {0, 1, 2}},
        {"first empties the list", 0, TestUser::kClearList, {0}, {}},
        {"middle empties the list", 2, TestUser::kClearList, {0, 1, 2}, {}},
        // The saved step is gone: the walk stops rather than follow an unlinked element.
        {"first unlinks its successor", 0, TestUser::kUnlinkNext, {0}, {0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        LinkedList list;
        std::vector<TestUser*> users;
        for (int i = 0; i < 4; ++i)
        {
            users.push_back(Make<TestUser>(kUserID));
            list.PushFront(users.back()->node); // the newest goes to the front
        }
        // A separate loop, because next points at a user created one step later.
        for (int i = 0; i < 4; ++i)
        {
            users[i]->list = &list;
            users[i]->next = i < 3 ? users[i + 1] : nullptr;
        }
        users[c.actor]->action = c.action;

        Told().clear();
        SendMessageToUsers(list, kDidModifyMesh);
        std::vector<TestUser*> expected;
        for (int i : c.told)
            expected.push_back(users[i]);
        EXPECT_EQ(Told(), expected) << c.what;

        std::vector<TestUser*> remaining;
        // The list object itself is the end marker of a ring. PushFront leaves the oldest node at
        // list.prev, so stepping through prev gives the order of the positions in the case table.
        for (LinkedListElement* e = list.prev; e != &list; e = e->prev)
            remaining.push_back(static_cast<TestUser*>(static_cast<ListNode<Object>*>(e)->GetData()));
        expected.clear();
        for (int i : c.after)
            expected.push_back(users[i]);
        EXPECT_EQ(remaining, expected) << c.what;
    }
}

TEST_F(SendMessageToUsersTest, SkipsEmptyNodesAndObjectsThatDoNotHandleTheMessage)
{
    LinkedList list;
    // An empty list is a valid argument and tells nobody.
    SendMessageToUsers(list, kDidModifyMesh);
    EXPECT_TRUE(Told().empty());

    TestUser* user = Make<TestUser>(kUserID);
    OtherObject* other = Make<OtherObject>(kOtherID);
    // A node that holds no object; the walk has to step over it.
    ListNode<Object> empty;
    ListNode<Object> otherNode(other);
    list.PushFront(empty);
    list.PushFront(otherNode);
    // Pushed last, so the walk reaches it last. The user being told proves that the empty node and
    // the unhandled object did not end the walk.
    list.PushFront(user->node);
    SendMessageToUsers(list, kDidModifyMesh);
    EXPECT_EQ(Told(), std::vector<TestUser*>{user});
    // A message the user's class does not handle reaches nobody.
    Told().clear();
    SendMessageToUsers(list, kLayersChanged);
    EXPECT_TRUE(Told().empty());
}
} // namespace
