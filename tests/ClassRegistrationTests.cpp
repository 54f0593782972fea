/*
 * Tests the shared class registration, the manager fixture and the service call recorder by using
 * each as a suite would and then looking at counters, records and globals. The registration cases
 * share one registry, so each uses class ids of its own and the counters keep their values from
 * one call to the next. Expected failures are caught with EXPECT_NONFATAL_FAILURE, which also
 * demands that exactly one failure is raised.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "tests/ClassRegistration.h"
#include "tests/ManagerTest.h"

namespace
{
enum
{
    kBaseID = 200,
    kDerivedID = 201,
    kLateID = 202,
    kOrphanID = 203,
    kFirstID = 204,
    kSecondID = 205,
    kMissingBaseID = 210, // never registered
};

// Indexed by class id minus kBaseID: 0 for the base, 1 for the derived class, 2 for the late one.
int gRegisterCalls[4] = {};
// Same indexes as above; slot 1 stays zero because the derived class is registered without an
// initializer.
int gInitializeCalls[3] = {};
int gPostInitializeCalls = 0;

// Each pair of ids makes a function with its own address, which matters because direct register
// functions are told apart by pointer.
template <int kClassID, int kBaseClassID> void RegisterProbe()
{
    ++gRegisterCalls[kClassID - kBaseID];
    Object::RegisterClass(kClassID, kBaseClassID, kClassID == kBaseID ? "ProbeBase" : "ProbeDerived", 28,
                          nullptr, true);
}

void RegisterLate()
{
    ++gRegisterCalls[kLateID - kBaseID];
    Object::RegisterClass(kLateID, kDerivedID, "ProbeLate", 28, nullptr, true);
}

void RegisterOrphan()
{
    Object::RegisterClass(kOrphanID, kMissingBaseID, "ProbeOrphan", 28, nullptr, true);
}

void RegisterFirst()
{
    Object::RegisterClass(kFirstID, CLASS_Object, "ProbeFirst", 28, nullptr, true);
}

void RegisterSecond()
{
    Object::RegisterClass(kSecondID, CLASS_Object, "ProbeSecond", 28, nullptr, true);
}

void InitializeBase()
{
    ++gInitializeCalls[0];
}
void InitializeLate()
{
    ++gInitializeCalls[2];
}
void PostInitializeBase()
{
    ++gPostInitializeCalls;
}

// One process for all cases: they follow one registry through its life, in order.
TEST(ClassRegistrationTest, ListsUnionAndEveryEntryAndInitializerRunsOnce)
{
    RegisterTestClasses(
        {&RegisterClass_Object,
         {kBaseID, &RegisterProbe<kBaseID, CLASS_Object>, &InitializeBase, &PostInitializeBase}},
        ClassStage::kInitialized);
    // The base comes again with the same callbacks, which is accepted without effect. The derived
    // class is a direct entry: it runs at once and finds the base's record from the first call.
    RegisterTestClasses(
        {{kBaseID, &RegisterProbe<kBaseID, CLASS_Object>, &InitializeBase, &PostInitializeBase},
         &RegisterProbe<kDerivedID, kBaseID>},
        ClassStage::kInitialized);
    EXPECT_EQ(Object::GetMaximumClassID(), 221);
    EXPECT_EQ(gRegisterCalls[1], 1) << "a direct register function runs once";
    EXPECT_EQ(gInitializeCalls[0], 1);
    EXPECT_EQ(gPostInitializeCalls, 0);
    // The second list's class got its derivation bits from the build again.
    EXPECT_TRUE(Object::IsDerivedFrom(kDerivedID, kBaseID));
    EXPECT_TRUE(Object::IsDerivedFrom(kDerivedID, CLASS_Object));

    // A class added after the initializers ran gets its own initializer, and only it runs.
    RegisterTestClasses({{kLateID, &RegisterLate, &InitializeLate}}, ClassStage::kPostInitialized);
    EXPECT_TRUE(Object::IsDerivedFrom(kLateID, kBaseID));
    EXPECT_EQ(gInitializeCalls[0], 1);
    EXPECT_EQ(gInitializeCalls[2], 1);
    // This was the first call to ask for the post-initializers, so the registry ran them for all
    // classes, the base from the first list included.
    EXPECT_EQ(gPostInitializeCalls, 1);
    RegisterTestClasses({{kLateID, &RegisterLate, &InitializeLate}}, ClassStage::kPostInitialized);
    EXPECT_EQ(gInitializeCalls[2], 1);
    // Nothing was added and the stage was already reached, so the repeated list runs no callback.
    EXPECT_EQ(gPostInitializeCalls, 1);
}

TEST(ClassRegistrationTest, OtherCallbacksForAClassIDFailAndTheFirstAreKept)
{
    RegisterTestClasses({&RegisterClass_Object, {kFirstID, &RegisterFirst}});
    EXPECT_NONFATAL_FAILURE(RegisterTestClasses({{kFirstID, &RegisterSecond}}),
                            "Class id 204 is given other callbacks than an earlier registration gave it.");
    EXPECT_EQ(Object::ClassIDToString(kFirstID), "ProbeFirst");
    // RegisterSecond was refused together with its id, so it did not run and left no record under
    // 205.
    EXPECT_EQ(Object::ClassIDToRecord(kSecondID), nullptr);
}

TEST(ClassRegistrationTest, AClassRegisteredBeforeItsBaseFails)
{
    // The orphan goes in by a second call, so the failure expected below can come from that entry
    // alone.
    RegisterTestClasses({&RegisterClass_Object});
    EXPECT_NONFATAL_FAILURE(RegisterTestClasses({&RegisterOrphan}),
                            "Class ProbeOrphan (203) was registered before its base class.");
}

// Opens the fixture's protected members and supplies an empty test body, so a case can construct
// the fixture itself and choose when it is set up and torn down.
class ProbeManagers : public ManagerTest
{
public:
    ProbeManagers() : ManagerTest({{CLASS_TimeManager, &RegisterClass_TimeManager}}) {}
    void TestBody() override {}
    using ManagerTest::MakeManager;
    using ManagerTest::SetUp;
    using ManagerTest::TearDown;
};

TEST(ManagerTestFixture, MakesManagersIntoTheirSlotsAndDestroysWhatIsLeft)
{
    ProbeManagers fixture;
    fixture.SetUp();
    TimeManager* slotted = fixture.MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    TimeManager* loose = fixture.MakeManager<TimeManager>(CLASS_TimeManager);
    TimeManager* gone = fixture.MakeManager<TimeManager>(CLASS_TimeManager);
    ASSERT_TRUE(slotted != nullptr && loose != nullptr && gone != nullptr);
    EXPECT_EQ(GetTimeManager(), slotted);
    // The ids are read now because the pointers are dead after TearDown; looking an id up
    // afterwards touches no destroyed object.
    const InstanceID ids[] = {slotted->GetInstanceID(), loose->GetInstanceID()};
    // One manager is destroyed early, so TearDown also has to cope with an object that is already
    // gone.
    DestroySingleObject(gone);

    fixture.TearDown();
    for (InstanceID id : ids)
        EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
    EXPECT_EQ(GetTimeManager(), nullptr);

    // The inner comparison must hold as well: if MakeManager returned an object, its failure would
    // break the expected single message.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(fixture.MakeManager<Object>(CLASS_Object), nullptr),
                            "Class id 0 made no object.");
}

TEST(ServiceCallRecorderTest, RecordsUntilStoppedAndLeavesNoObserver)
{
    {
        // The recorder lives in its own block so that the observer check after it sees the state
        // its destructor leaves.
        ServiceCallRecorder calls;
        TraceServiceCall("A::One");
        TraceServiceCall("A::Two");
        EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"A::One", "A::Two"}));
        TraceServiceCall("A::Late");
        // A second Stop gives the same list again, without the call traced in between.
        EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"A::One", "A::Two"}));
    }
    EXPECT_EQ(GetServiceCallObserver(), nullptr);
    {
        ServiceCallRecorder calls;
        EXPECT_TRUE(calls.Stop().empty()) << "a new recorder starts empty";
    }
    EXPECT_EQ(GetServiceCallObserver(), nullptr);
}
} // namespace
