#include <string>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptGUIPass.h"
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
        ScriptBehaviourTest::TearDown();
    }
};

TEST_F(ScriptGUIPassTest, QueuedMouseEventsReachOnGUIAndClickAButton)
{
    AddBehaviour("GUIButtonScript");
    Journal();
    // As the mouse emulation queues a tap: down then up inside the button, then one outside.
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 10, 20));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseUp, 12, 22));
    GUIManager::QueueEvent(MouseEvent(kGUIMouseDown, 500, 20));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("MouseDown 10,20 MouseUp 12,22 clicked MouseDown 500,20", Journal());
    // The button used the last event it pressed; the last one missed it.
    EXPECT_FALSE(GUIManager::GetDidGUIUseLastEvent());
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);

    GUIManager::Repaint();
    EXPECT_EQ("Repaint 0,0", Journal());
}

TEST_F(ScriptGUIPassTest, AUsedEventStopsThePassAndIsReported)
{
    // Behaviours run in the order they were listed: the button first, then the user.
    AddBehaviour("GUIButtonScript");
    AddBehaviour("GUIEventUser");
    Journal();
    // The button misses the press, the user takes it.
    EXPECT_TRUE(RunScriptGUIPass(MouseEvent(kGUIMouseDown, 500, 20)));
    EXPECT_EQ("MouseDown 500,20 use", Journal());
    EXPECT_EQ(kGUIUsed, GetGUIState().m_CurrentEvent->type);

    // The button presses and uses it: the user never sees it.
    EXPECT_TRUE(RunScriptGUIPass(MouseEvent(kGUIMouseDown, 10, 20)));
    EXPECT_EQ("MouseDown 10,20", Journal());

    EXPECT_FALSE(RunScriptGUIPass(MouseEvent(kGUIMouseMove, 1, 2)));
    EXPECT_EQ("MouseMove 1,2", Journal());
}
} // namespace
