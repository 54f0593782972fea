/*
 * Checks the class registry behind Object: lookup by ID and by name, the derivation matrix, and
 * the callbacks run at startup and cleanup. The registry belongs to the whole process, so the
 * tests share it and must leave it as they found it. Those that would rebuild it or tear it down
 * run in a child process and report through its exit code.
 */
#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

namespace
{
class ClassRegistryTest : public testing::Test
{
protected:
    void SetUp() override { EnsureObjectTestClasses(); }
};

// The classes with a record, used to check that each derives from itself and from Object.
const int kRegisteredClasses[] = {CLASS_Object,   CLASS_EditorExtension, CLASS_Texture,
                                  CLASS_Collider, CLASS_BoxCollider,     CLASS_NamedObject};

TEST_F(ClassRegistryTest, RecordsNamesAndBases)
{
    struct Case
    {
        int classID;
        const char* name;
        // 0 for Object, which has no base.
        int superClassID;
        bool isAbstract;
        // Independent of isAbstract: NamedObject and Collider are abstract and still have a
        // factory, while Object has none.
        bool hasFactory;
    };
    const Case cases[] = {
        {CLASS_Object, "Object", 0, true, false},
        {CLASS_EditorExtension, "EditorExtension", CLASS_Object, false, true},
        {CLASS_NamedObject, "NamedObject", CLASS_EditorExtension, true, true},
        {CLASS_Collider, "Collider", CLASS_EditorExtension, true, true},
        {CLASS_BoxCollider, "BoxCollider", CLASS_Collider, false, true},
        {CLASS_Texture, "Texture", CLASS_NamedObject, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassRecord* record = Object::ClassIDToRecord(c.classID);
        // An ASSERT, because the record is dereferenced right below.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classID, c.classID);
        EXPECT_EQ(record->className, c.name);
        EXPECT_EQ(record->isAbstract, c.isAbstract);
        EXPECT_EQ(record->factory != nullptr, c.hasFactory);
        EXPECT_EQ(Object::GetSuperClassID(c.classID), c.superClassID);
        EXPECT_EQ(Object::ClassIDToString(c.classID), c.name);
        // Both name lookups have to lead back to the same ID.
        EXPECT_EQ(Object::StringToClassID(c.name), c.classID);
        EXPECT_EQ(Object::StringToClassIDFromString(c.name), c.classID);
    }
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_Object)->base, nullptr);
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_NamedObject)->size, static_cast<int>(sizeof(NamedObject)));
}

TEST_F(ClassRegistryTest, UnknownNamesAndIdsAnswerEmpty)
{
    // Covers negative IDs, gaps inside the range (3, 57 and 220), the first ID past its end (221)
    // and the extremes of int.
    for (int id : {-1, -100, 3, 57, 220, 221, 100000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Object::ClassIDToRecord(id), nullptr);
        EXPECT_EQ(Object::ClassIDToString(id), "");
        // The same answer as for Object, so a 0 alone doesn't tell an unknown class from the root.
        EXPECT_EQ(Object::GetSuperClassID(id), 0);
    }
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);
    EXPECT_EQ(Object::StringToClassID(""), -1);
    // A null name is accepted and answered like an unknown one.
    EXPECT_EQ(Object::StringToClassID(nullptr), -1);
    // Names are matched by case.
    EXPECT_EQ(Object::StringToClassID("object"), -1);
}

TEST_F(ClassRegistryTest, RegisteringTwiceKeepsTheFirstRecord)
{
    const ClassRecord* first = Object::ClassIDToRecord(CLASS_BoxCollider);
    // The second call differs in base, name, size, factory and abstractness, so a field taken over
    // from it would show below.
    const ClassRecord* again =
        Object::RegisterClass(CLASS_BoxCollider, CLASS_Object, "OtherName", 4, nullptr, true);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->className, "BoxCollider");
    EXPECT_EQ(first->base, Object::ClassIDToRecord(CLASS_Collider));
    EXPECT_FALSE(first->isAbstract);
    // The rejected name isn't entered for lookup either.
    EXPECT_EQ(Object::StringToClassID("OtherName"), -1);
}

TEST_F(ClassRegistryTest, NegativeClassIDIsRefused)
{
    LogCapture capture;
    // Refused with null and a single log entry, and the name stays unknown.
    EXPECT_EQ(Object::RegisterClass(-4, 0, "Negative", 8, nullptr, false), nullptr);
    EXPECT_EQ(Object::StringToClassID("Negative"), -1);
    EXPECT_EQ(capture.Entries().size(), 1u);
}

TEST_F(ClassRegistryTest, DerivationMatrix)
{
    // One past the highest ID the matrix covers: 220 is inside, 221 is not.
    EXPECT_EQ(Object::GetMaximumClassID(), 221);
    for (int c : kRegisteredClasses)
    {
        SCOPED_TRACE(c);
        EXPECT_TRUE(Object::IsDerivedFrom(c, c));
        EXPECT_TRUE(Object::IsDerivedFrom(c, CLASS_Object));
    }
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_BoxCollider, CLASS_Collider));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_BoxCollider, CLASS_EditorExtension));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Texture, CLASS_NamedObject));
    // The first argument is the derived class and the second the base; the relation doesn't hold
    // the other way round.
    EXPECT_FALSE(Object::IsDerivedFrom(CLASS_Collider, CLASS_BoxCollider));
    // Both derive from EditorExtension but sit on separate branches.
    EXPECT_FALSE(Object::IsDerivedFrom(CLASS_BoxCollider, CLASS_NamedObject));
    EXPECT_FALSE(Object::IsDerivedFrom(CLASS_Object, CLASS_EditorExtension));
    // Unregistered classes derive from nothing, not even themselves.
    EXPECT_FALSE(Object::IsDerivedFrom(57, 57));
    EXPECT_FALSE(Object::IsDerivedFrom(57, CLASS_Object));
    // Ids outside the matrix read nothing.
    for (int id : {-1, -2, 221, 222, 100000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Object::IsDerivedFrom(id, CLASS_Object));
        EXPECT_FALSE(Object::IsDerivedFrom(CLASS_Object, id));
        // Equal IDs are no shortcut: out of range, even an ID compared with itself gives false.
        EXPECT_FALSE(Object::IsDerivedFrom(id, id));
    }
}

TEST_F(ClassRegistryTest, FindAllDerivedClasses)
{
    dynamic_array<int> concrete;
    // With true, abstract classes are left out, so Object, NamedObject and Collider are missing
    // from the result. The comparison below also fixes the order.
    Object::FindAllDerivedClasses(CLASS_Object, &concrete, true);
    EXPECT_EQ(std::vector<int>(concrete.begin(), concrete.end()),
              (std::vector<int>{CLASS_EditorExtension, CLASS_Texture, CLASS_BoxCollider}));

    dynamic_array<int> colliders;
    colliders.push_back(-7); // appended after what is there
    // With false, abstract classes count, and the class asked about is itself part of the result.
    Object::FindAllDerivedClasses(CLASS_Collider, &colliders, false);
    EXPECT_EQ(std::vector<int>(colliders.begin(), colliders.end()),
              (std::vector<int>{-7, CLASS_Collider, CLASS_BoxCollider}));

    dynamic_array<int> none;
    LogCapture capture;
    // One ID below the range and one above it. Each logs a message and appends nothing.
    Object::FindAllDerivedClasses(-3, &none, false);
    Object::FindAllDerivedClasses(5000, &none, false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(capture.CountMessages("is outside the class registry"), 2u);
}

TEST_F(ClassRegistryTest, SecondCallbackRegistrationLogsAndWins)
{
    LogCapture capture;
    // With every callback null, the slot for 200 still counts as free.
    Object::RegisterClassCallbacks(200, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.Entries().empty()) << "empty callbacks are not a registration";
    // The first real callback takes the slot, and does so silently.
    Object::RegisterClassCallbacks(200, nullptr, &RegisterClass_Object, nullptr, nullptr);
    EXPECT_TRUE(capture.Entries().empty());
    // The slot is taken now, so even an empty registration is reported. It still replaces the
    // earlier callbacks.
    Object::RegisterClassCallbacks(200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "ClassID: 200 is already registered. ClassID's have to be unique");
    EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
    EXPECT_NE(capture.Console().find("Runtime/BaseClasses/BaseObject"), std::string::npos);
    // The later (empty) callbacks won: a third registration is silent.
    Object::RegisterClassCallbacks(200, nullptr, nullptr, nullptr, nullptr);
    // The test ends with an empty slot, so no callback of its own is left for tests that run them
    // all.
    EXPECT_EQ(capture.Entries().size(), 1u);
}

TEST_F(ClassRegistryTest, InitializersRunInAscendingClassID)
{
    // The list is shared by the process and may hold entries from an earlier run.
    InitializedClassOrder().clear();
    Object::CallClassInitializers();
    EXPECT_EQ(InitializedClassOrder(), (std::vector<int>{CLASS_Texture, CLASS_Collider, CLASS_BoxCollider}));
    Object::CallClassPostInitializers();
    // The post-initializers add nothing to the list, so it still holds the three entries from
    // above.
    EXPECT_EQ(InitializedClassOrder().size(), 3u);
}

// With the maximum set to 60, relations between IDs below it are still answered, as for Collider
// and EditorExtension, while a pair with an ID at or past it gives false. The exit code is 0 only
// if the message, the kept maximum and both kinds of answer are right. The child leaves with
// _exit, which skips static destructors and exit handlers.
TEST_F(ClassRegistryTest, TooLowMaximumIsReportedAndKept)
{
    // Rebuilding the matrix changes the registry for the whole process: done in a child process.
    EXPECT_EXIT(
        {
            LogCapture capture;
            RegisterMaximumClassID(60);
            Object::InitializeAllClasses();
            const bool logged = capture.HasMessage(
                "Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
                "RegisterAllClasses.cpp to the highest possible classID used in a player + 1.");
            const bool kept = Object::GetMaximumClassID() == 60;
            const bool below = Object::IsDerivedFrom(CLASS_Collider, CLASS_EditorExtension);
            const bool above = Object::IsDerivedFrom(CLASS_Texture, CLASS_NamedObject) ||
                               Object::IsDerivedFrom(CLASS_BoxCollider, CLASS_Collider);
            _exit(logged && kept && below && !above ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ClassRegistryTest, CleanupCallsCleanupsAndFreesTheMap)
{
    // The cleanup would take the registry away from the tests that follow, hence the child
    // process. The counter is static so that the lambda captures nothing and can be passed as a
    // plain function pointer. The callback must have run exactly once, and object lookups after
    // the map is freed must answer null and a count of 0.
    EXPECT_EXIT(
        {
            static int cleaned = 0;
            Object::RegisterClassCallbacks(210, nullptr, nullptr, nullptr, [] { ++cleaned; });
            Object::CleanupAllClasses();
            const bool ok = cleaned == 1 && Object::FindLoadedObjectByID(2) == nullptr &&
                            Object::GetLoadedObjectCount() == 0;
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
