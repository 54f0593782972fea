#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/ManagerTest.h"

namespace
{
class GUIManagersTest : public ManagerTest
{
protected:
    GUIManagersTest()
        : ManagerTest({{CLASS_InputManager, &RegisterClass_InputManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }
};
using TextMeshGenerator2Test = GUIManagersTest;

TEST_F(TextMeshGenerator2Test, DropsMeshesUnusedForSixRenderFrames)
{
    TimeManager* time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    ASSERT_NE(time, nullptr);

    TextMeshGenerator2& old = TextMeshGenerator2::Get("old");
    TextMeshGenerator2::Get("kept");
    EXPECT_EQ(&TextMeshGenerator2::Get("old"), &old);
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);

    for (int frame = 1; frame <= 5; ++frame)
    {
        time->Update();
        TextMeshGenerator2::Get("kept");
        TextMeshGenerator2::GarbageCollectUnused();
    }
    // Five frames unused: still cached.
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);
    time->Update();
    TextMeshGenerator2::Get("kept");
    TextMeshGenerator2::GarbageCollectUnused();
    ASSERT_EQ(TextMeshGenerator2::GetCachedCount(), 1);
    EXPECT_EQ(TextMeshGenerator2::Get("kept").GetLastUsedFrame(), time->GetDrawFrameCount());

    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 0);
    DestroySingleObject(time);
}
} // namespace
