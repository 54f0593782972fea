#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/GUIManager.h"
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
using GUIManagerTest = GUIManagersTest;
using TextMeshGenerator2Test = GUIManagersTest;

std::vector<std::string> gJournal;

void FirstScript()
{
    gJournal.push_back(GetInputManager<InputManager>()->GetTextFieldInput() ? "first:focused"
                                                                            : "first:clear");
    // A text field drawn by this script takes the focus again.
    GetInputManager<InputManager>()->SetTextFieldInput(true);
}

void SecondScript()
{
    gJournal.push_back(GetInputManager<InputManager>()->GetTextFieldInput() ? "second:focused"
                                                                            : "second:clear");
}

TEST_F(GUIManagerTest, RepaintClearsTextFieldInputThenRunsTheScripts)
{
    InputManager* input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
    ASSERT_NE(input, nullptr);
    input->SetTextFieldInput(true);

    // Without a GUI manager nothing happens.
    GUIManager::Repaint();
    EXPECT_TRUE(input->GetTextFieldInput());

    InitGUIManager();
    ASSERT_NE(GetGUIManagerPtr(), nullptr);
    GUIManager::AddRepaintCallback(&FirstScript);
    GUIManager::AddRepaintCallback(&SecondScript);
    GUIManager::AddRepaintCallback(&FirstScript);
    GUIManager::Repaint();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"first:clear", "second:focused"}));
    EXPECT_TRUE(input->GetTextFieldInput());

    gJournal.clear();
    GUIManager::RemoveRepaintCallback(&FirstScript);
    GetGUIManagerPtr()->Repaint();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"second:clear"}));
    EXPECT_FALSE(input->GetTextFieldInput());

    GUIManager::DoGUIEvents();
    EXPECT_FALSE(GUIManager::GetDidGUIUseLastEvent());
    CleanupGUIManager();
    EXPECT_EQ(GetGUIManagerPtr(), nullptr);
    DestroySingleObject(input);
}

std::vector<int> gEventTypes;
bool UseMouseDowns(const InputEvent& event)
{
    gEventTypes.push_back(event.type);
    // An event queued while the queue is dispatched waits for the next dispatch.
    if (event.type == 1)
    {
        InputEvent later;
        later.type = 2;
        GUIManager::QueueEvent(later);
    }
    return event.type == 0;
}

TEST(GUIEventQueueTest, QueuedEventsReachTheGUIInOrderOnce)
{
    InputEvent event;
    event.type = 0;
    // Without a GUI manager the event is dropped.
    GUIManager::QueueEvent(event);
    EXPECT_EQ(GUIManager::GetQueuedEventCount(), 0u);

    InitGUIManager();
    gEventTypes.clear();
    GUIManager::AddEventCallback(&UseMouseDowns);
    event.SetCommandName("Copy");
    GUIManager::QueueEvent(event);
    event.type = 1;
    GUIManager::QueueEvent(event);
    // The queue keeps its own copies.
    event.SetCommandName("Paste");
    ASSERT_EQ(GUIManager::GetQueuedEventCount(), 2u);
    EXPECT_STREQ(GUIManager::GetQueuedEvent(0)->commandName, "Copy");
    EXPECT_EQ(GUIManager::GetQueuedEvent(2), nullptr);

    GUIManager::DoGUIEvents();
    EXPECT_EQ(gEventTypes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(GUIManager::GetDidGUIUseLastEvent());
    ASSERT_EQ(GUIManager::GetQueuedEventCount(), 1u);
    EXPECT_EQ(GUIManager::GetQueuedEvent(0)->type, 2);

    GUIManager::DoGUIEvents();
    EXPECT_EQ(gEventTypes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(GUIManager::GetQueuedEventCount(), 0u);
    GUIManager::RemoveEventCallback(&UseMouseDowns);
    event.type = 0;
    GUIManager::QueueEvent(event);
    GUIManager::DoGUIEvents();
    EXPECT_EQ(gEventTypes.size(), 3u);
    CleanupGUIManager();
}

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

    for (int frame = 1; frame <= 5; ++frame)
    {
        time->Update();
        FontlessText("kept");
        TextMeshGenerator2::GarbageCollect();
    }
    // Five frames unused: still cached.
    EXPECT_EQ(TextMeshGenerator2::GetCachedCount(), 2);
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
