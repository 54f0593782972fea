// The player's class list: every class of the list that this build has is stored in the list's order.
// Built into a suite with the scripting library and one without, so the script classes are checked too.

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "tests/LogCapture.h"

namespace
{
// The player's registration order (class ids).
const int kPlayerClassOrder[] = {
    1,   2,   3,   4,   8,   9,   12,  15,  18,  20,  21,  23,  25,  26,  27,  28,  29,  33,  43,
    48,  49,  54,  56,  65,  74,  76,  81,  82,  83,  88,  92,  102, 104, 111, 114, 115, 124, 127,
    128, 130, 134, 135, 136, 157, 180, 196, 207, 150, 89,  205, 55,  137, 84,  5,   11,  13,  30,
    47,  52,  71,  78,  94,  98,  116, 126, 129, 141, 147, 155, 95,  143, 133, 132, 131, 108, 64};

// Classes of the list this build does not have yet.
const std::set<int> kNotYetBuilt = {
    95,  // Animator
    126, // NavMeshLayers
    196, // NavMeshSettings
};

// Present only where the scripting library is linked.
const std::set<int> kScriptClasses = {CLASS_MonoBehaviour, CLASS_MonoScript, CLASS_MonoManager};

TEST(PlayerClassList, StoresTheListedClassesInTheListsOrder)
{
    static_assert(sizeof(kPlayerClassOrder) / sizeof(kPlayerClassOrder[0]) == 76, "the whole list");
    LogCapture log;
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();

    std::vector<int> stored;
    for (int i = 0; i < GetRegisteredPlayerClassCount(); ++i)
        stored.push_back(GetRegisteredPlayerClassID(i));
    EXPECT_EQ(GetRegisteredPlayerClassID(-1), -1);
    EXPECT_EQ(GetRegisteredPlayerClassID(GetRegisteredPlayerClassCount()), -1);

    const std::set<int> listed(std::begin(kPlayerClassOrder), std::end(kPlayerClassOrder));
    std::vector<int> expected;
    for (int classID : kPlayerClassOrder)
    {
        const bool registered = Object::ClassIDToRecord(classID) != nullptr;
        if (kNotYetBuilt.count(classID) != 0)
        {
            // A class that arrives has to take its place in the list.
            EXPECT_FALSE(registered) << "class " << classID << " exists: register it in its place";
            continue;
        }
        if (kScriptClasses.count(classID) == 0)
        {
            EXPECT_TRUE(registered) << "class " << classID;
        }
        if (registered)
            expected.push_back(classID);
    }
    std::vector<int> storedListed;
    for (int classID : stored)
        if (listed.count(classID) != 0)
            storedListed.push_back(classID);
    EXPECT_EQ(storedListed, expected);

    // Beyond the list: the two roots first, then this build's extra classes at the end.
    ASSERT_GE(stored.size(), 3u);
    EXPECT_EQ(stored[0], CLASS_Object);
    EXPECT_EQ(stored[1], CLASS_GlobalGameManager);
    EXPECT_EQ(stored.back(), CLASS_Skybox);
    EXPECT_EQ(stored.size(), storedListed.size() + 3);
    EXPECT_FALSE(log.HasMessage("ClassID's have to be unique"));
    Object::CleanupAllClasses();
}
} // namespace
