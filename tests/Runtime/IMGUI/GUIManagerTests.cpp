/*
 * Checks how long the text mesh cache keeps an entry that is no longer asked for. Time is advanced
 * by hand through a TimeManager, one Update per frame, and collection is called explicitly after
 * each.
 */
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

// Only the text varies and the font is null, so two calls with equal text are expected to return
// the same cached object.
TextMeshGenerator2& FontlessText(const char* text)
{
    return TextMeshGenerator2::Get(UTF16String(text), nullptr, 0, 3, 0.0f, 16.0f, 1.0f, false, true, 0, 0);
}

TEST_F(TextMeshGenerator2Test, DropsMeshesUnusedForSixRenderFrames)
{
    TimeManager* time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    ASSERT_NE(time, nullptr);

    TextMeshGenerator2& old = FontlessText("old");
    FontlessText("kept");
    EXPECT_EQ(&FontlessText("old"), &old);
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);

    // One text is asked for again in each frame before collecting, which renews its last used
    // frame; the other ages by one per Update.
    for (int frame = 1; frame <= 5; ++frame)
    {
        time->Update();
        FontlessText("kept");
        TextMeshGenerator2::GarbageCollect();
    }
    // Five frames unused: still cached.
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);
    // The sixth Update makes the unused text six frames old, and this collection drops it while
    // the renewed one stays.
    time->Update();
    FontlessText("kept");
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(TextMeshGenerator2::GetCachedCount(), 1);
    EXPECT_EQ(FontlessText("kept").GetLastUsedFrame(), time->GetDrawFrameCount());

    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 0);
    DestroySingleObject(time);
}
} // namespace
