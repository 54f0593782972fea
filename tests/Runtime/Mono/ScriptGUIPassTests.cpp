#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptGUIPass.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
InputEvent MouseEvent(int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

class ScriptGUIPassTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        InitGUIManager();
        ResetGUIState();
        InstallScriptGUIPass();
    }
    void TearDown() override
    {
        UninstallScriptGUIPass();
        ResetGUIState();
        CleanupGUIManager();
        // Repaints lay the controls' texts out into cached generators.
        TextMeshGenerator2::Flush();
        ScriptBehaviourTest::TearDown();
    }
};

TEST_F(ScriptGUIPassTest, QueuedMouseEventsReachOnGUIAndClickAButton)
{
    AddBehaviour("GUIButtonScript");
    Journal();
    // As the mouse emulation queues a tap: down then up inside the button, then one outside. Every event
    // comes after a layout pass.
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseUp, 12, 22));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 500, 20));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("Layout 10,20 MouseDown 10,20 Layout 12,22 MouseUp 12,22 clicked Layout 500,20 MouseDown 500,20",
              Journal());
    // The button used a press and a release: the mouse counts as used until the next repaint.
    EXPECT_TRUE(GUIManager::GetDidGUIUseMouse());
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);

    // The repaint is a copy of the last event: the pointer is where it was.
    GUIManager::Repaint();
    EXPECT_EQ("Layout 500,20 Repaint 500,20", Journal());
    EXPECT_FALSE(GUIManager::GetDidGUIUseMouse());
}

TEST_F(ScriptGUIPassTest, AUsedEventStopsTheWalkAndMouseMovesOnlyMoveThePointer)
{
    // Equal depths: the behaviours get events in the order they joined, the button first.
    AddBehaviour("GUIButtonScript");
    AddBehaviour("GUIEventUser");
    Journal();
    // The button misses the press, the user takes it.
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 500, 20));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("Layout 500,20 MouseDown 500,20 use", Journal());
    EXPECT_EQ(kGUIUsed, GetGUIState().GetEvent().type);
    EXPECT_TRUE(GUIManager::GetDidGUIUseMouse());

    // The button presses and uses it: the user never sees it.
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("Layout 10,20 MouseDown 10,20", Journal());

    GUIManager::QueueEvent(MouseEvent(kGUIMouseMove, 1, 2));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("", Journal());
    GUIManager::Repaint();
    EXPECT_EQ("Layout 1,2 Repaint 1,2", Journal());
}

TEST_F(ScriptGUIPassTest, EachBehaviourOwnsItsControlIdsUntilItIsDestroyed)
{
    MonoBehaviour* button = AddBehaviour("GUIButtonScript");
    ASSERT_NE(nullptr, button);
    GUIManager::Repaint();
    const ScriptGUIState& state = button->GetScriptGUIState();
    ASSERT_EQ(1u, state.m_Controls.size());
    const int id = state.m_Controls[0].id;
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::DoGUIEvents();
    GUIManager::Repaint();
    EXPECT_EQ(1u, state.m_Controls.size());
    EXPECT_EQ(id, state.m_Controls[0].id);
    // The press made the button hot; the release outside clears it.
    GUIManager::QueueEvent(MouseEvent(kGUIMouseUp, 500, 500));
    GUIManager::DoGUIEvents();
    EXPECT_EQ(0, GetGUIRunState().m_HotControl);
    Journal();
}
TEST_F(ScriptGUIPassTest, OneScriptsSettingsNeverReachTheNextAndIdsStay)
{
    AddBehaviour("GUISettingsLeaker");
    MonoBehaviour* reader = AddBehaviour("GUISettingsReader");
    ASSERT_NE(nullptr, reader);
    Journal();
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::DoGUIEvents();
    GUIManager::Repaint();
    EXPECT_EQ("Layout Layout g1 True depth 1 ids 1,1 MouseDown MouseDown g1 True depth 1 ids 1,1 "
              "Layout Layout g1 True depth 1 ids 1,1 Repaint Repaint g1 True depth 1 ids 1,1",
              Journal());
    // The reader's three controls kept the ids of its first call in every event.
    const ScriptGUIState& state = reader->GetScriptGUIState();
    ASSERT_EQ(3u, state.m_Controls.size());
    EXPECT_EQ(state.m_Controls[0].id + 1, state.m_Controls[1].id);
}

TEST_F(ScriptGUIPassTest, AScriptsWindowIsCalledBackAndDraggedThroughTheManagedGUI)
{
    AddBehaviour("GUIWindowScript");
    Journal();
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 20, 15));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDrag, 70, 45));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseUp, 70, 45));
    GUIManager::DoGUIEvents();
    // The title bar takes the press; the drag moves the window for the declaration after it; the next
    // layout pass the script's rect rules again.
    EXPECT_EQ("Layout 10,10 window 4 Layout window 4 MouseDown Used 10,10 "
              "Layout 10,10 window 4 Layout window 4 MouseDrag Used 60,40 "
              "Layout 10,10 window 4 Layout window 4 MouseUp Used 10,10",
              Journal());
    EXPECT_EQ(0, GetGUIRunState().m_HotControl);
    GUIManager::Repaint();
    EXPECT_EQ("Layout 10,10 window 4 Layout Repaint 10,10 window 4 Repaint", Journal());
}

// The master event's method is the one of the loaded domain: after a reload it is the new domain's, found
// without a log. Each input event (its layout pass first) starts from the master event; within the event the
// event a script put in its place stands.
TEST_F(ScriptGUIPassTest, EveryEventMakesTheMasterEventCurrentAlsoAfterADomainReload)
{
    Halvo::GameObject* gameObject = nullptr;
    ASSERT_NE(nullptr, AddBehaviour("GUIEventReplacer", &gameObject));
    Journal();
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("Layout master MouseDown stray", Journal());
    DestroyObjectChecked(gameObject);

    ASSERT_EQ(MonoManager::kReloadSucceeded, m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()));
    ASSERT_NE(nullptr, AddBehaviour("GUIEventReplacer"));
    Journal();
    GUIManager::QueueEvent(MouseEvent(kGUIMouseUp, 10, 20));
    GUIManager::DoGUIEvents();
    GUIManager::Repaint();
    EXPECT_EQ("Layout master MouseUp stray Layout master Repaint stray", Journal());
    for (const ScriptLogEntry& entry : Logged())
        EXPECT_EQ(std::string::npos, entry.message.find("Internal_MakeMasterEventCurrent")) << entry.message;
}

TEST_F(ScriptGUIPassTest, DraggingOutsideAWindowLogsAnError)
{
    AddBehaviour("GUIDragOutsideWindow");
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 20, 15));
    GUIManager::DoGUIEvents();
    EXPECT_TRUE(HasLogged("Dragwindow can only be called within a window callback", 1));
}

TEST_F(ScriptGUIPassTest, WindowBackgroundsFindTheNativeRecordOfAManagedStyle)
{
    MonoMethod* method = mono_class_get_method_from_name(FixtureClass("GUIWindowScript"), "NamedStyle", 1);
    ASSERT_NE(nullptr, method);
    void* arguments[1] = {ScriptingStringNew("frame")};
    MonoObject* style = mono_runtime_invoke(method, nullptr, arguments, nullptr);
    const GUIWindowScriptFunctions& scripts = GetGUIWindowScriptFunctions();
    ASSERT_NE(nullptr, scripts.nativeStyle);
    const GUIStyle* native = scripts.nativeStyle(style);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ("frame", native->m_Name);
    // Anything but a style has none.
    EXPECT_EQ(nullptr, scripts.nativeStyle(reinterpret_cast<MonoObject*>(arguments[0])));
    EXPECT_EQ(nullptr, scripts.nativeStyle(nullptr));
}

TEST_F(ScriptGUIPassTest, AWindowFunctionThatThrowsIsReportedAndThePassGoesOn)
{
    AddBehaviour("GUIThrowingWindow");
    Journal();
    GUIManager::Repaint();
    GUIManager::Repaint();
    EXPECT_EQ("declared Layout declared Repaint declared Layout declared Repaint", Journal());
    bool reported = false;
    for (const ScriptLogEntry& entry : Logged())
        reported = reported || entry.message.find("window 5 failed") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
    EXPECT_EQ(0u, GetGUIState().m_Clip.GetClipCount());
}

} // namespace
