#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_InputManager, &RegisterClass_InputManager, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_TimeManager, &RegisterClass_TimeManager, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
}

template <class T> T* Make(int classID)
{
    EnsureClasses();
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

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

TEST(GUIManagerTest, RepaintClearsTextFieldInputThenRunsTheScripts)
{
    InputManager* input = Make<InputManager>(CLASS_InputManager);
    SetManagerInTable(ManagerTable::kInputManager, input);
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

TEST(TextMeshGenerator2Test, DropsMeshesUnusedForSixRenderFrames)
{
    TimeManager* time = Make<TimeManager>(CLASS_TimeManager);
    SetManagerInTable(ManagerTable::kTimeManager, time);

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
