// The native button, toggle and label over a sequence of events, as scripts call them in OnGUI.

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIControls.h"
#include "tests/Runtime/IMGUI/GUIStyleTestFixture.h"

namespace
{
// Spans x 10 to 60 and y 10 to 30, so (20, 15) falls inside and (100, 100) well outside.
const Rectf kRect(10, 10, 50, 20);
const Vector2f kInside(20, 15);
const Vector2f kOutside(100, 100);

// Feeds a control one event per pass and checks its result, the changed flag and whether it
// consumed the event. The hot control outlives a pass and links the steps, so their order matters.
class GUIControlsTest : public GUIStyleTest
{
protected:
    struct Step
    {
        int type;
        Vector2f mouse;
        bool result;
        int typeAfter; // the event's type after the control saw it
    };

    // Each step is one OnGUI pass with one button; changed starts at `changed` every pass.
    void RunButton(const Step* steps, size_t count, int changed, const GUIStyle* style)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const Step& step = steps[i];
            OnGUI(
                step.type,
                [&](GUIState& gui)
                {
                    gui.m_Changed = changed;
                    EXPECT_EQ(step.result, GUIControls::DoButton(gui, kRect, GUIContent(), style))
                        << "step " << i;
                    EXPECT_EQ(step.typeAfter, gui.GetEvent().type) << "step " << i;
                    // A click sets the flag to 1; otherwise the seeded value must survive. A run
                    // seeded with 1 shows that the button doesn't clear what an earlier control
                    // reported.
                    EXPECT_EQ(step.result ? 1 : changed, gui.m_Changed) << "step " << i;
                },
                step.mouse);
        }
    }
};

TEST_F(GUIControlsTest, AButtonClicksOnlyOnAReleaseInsideAPressItHad)
{
    // The press makes the button hot, so it goes on consuming the drag and the release outside its
    // rect, but a release there is no click.
    const Step pressInReleaseOut[] = {
        {kGUIMouseDown, kInside, false, kGUIUsed},
        {kGUIMouseDrag, kOutside, false, kGUIUsed},
        {kGUIMouseUp, kOutside, false, kGUIUsed},
    };
    RunButton(pressInReleaseOut, 3, 0, &m_Style);
    RunButton(pressInReleaseOut, 3, 1, &m_Style);
    // The release outside must also let go of the hot control, or the button would still hold a
    // press that is over.
    EXPECT_EQ(0, GetGUIRunState().m_HotControl);

    // A press outside never makes the button hot, so all three events keep their types and stay
    // available to other controls.
    const Step pressOutReleaseIn[] = {
        {kGUIMouseDown, kOutside, false, kGUIMouseDown},
        {kGUIMouseDrag, kInside, false, kGUIMouseDrag},
        {kGUIMouseUp, kInside, false, kGUIMouseUp},
    };
    RunButton(pressOutReleaseIn, 3, 0, &m_Style);

    // The second release finds no press to match, as the first one ended it, so the button returns
    // false and leaves the event alone.
    const Step click[] = {
        {kGUIMouseDown, kInside, false, kGUIUsed},
        {kGUIMouseUp, kInside, true, kGUIUsed},
        {kGUIMouseUp, kInside, false, kGUIMouseUp},
    };
    RunButton(click, 3, 0, &m_Style);
    // Without a style (a script's style record gone) the logic runs and nothing is drawn.
    RunButton(click, 3, 0, nullptr);
    OnGUI(kGUIRepaint, [&](GUIState& gui) { GUIControls::DoButton(gui, kRect, GUIContent(), nullptr); });
    EXPECT_TRUE(m_Backend.quads.empty());
    EXPECT_TRUE(m_Backend.texts.empty());
}

// The button's id is a native one: no tab stop, so it never takes the keyboard focus.
TEST_F(GUIControlsTest, AButtonIsNoTabStop)
{
    OnGUI(kGUILayout, [&](GUIState& gui) { GUIControls::DoButton(gui, kRect, GUIContent(), &m_Style); });
    OnGUI(kGUIKeyDown,
          [&](GUIState& gui)
          {
              GUIControls::DoButton(gui, kRect, GUIContent(), &m_Style);
              ScriptGUIState* lists[] = {&m_List};
              // The list holds no control that accepts focus, so the move leaves the keyboard
              // control at 0.
              gui.MoveKeyboardFocus(lists, 1, true);
              EXPECT_EQ(0, gui.m_KeyboardControl);
          });
}

TEST_F(GUIControlsTest, AToggleFlipsOnceOnTheRelease)
{
    // The toggle takes its id from the caller; keeping it fixed ties a press to its release in a
    // later pass.
    const int id = 4242;
    const struct
    {
        // The third step flips false to true. The fourth has no press before it and the sixth
        // releases outside, so both return the value passed in.
        int type;
        Vector2f mouse;
        bool value;
        bool result;
    } steps[] = {
        {kGUIMouseDown, kInside, false, false}, {kGUIMouseDrag, kOutside, false, false},
        {kGUIMouseUp, kInside, false, true},    {kGUIMouseUp, kInside, true, true},
        {kGUIMouseDown, kInside, true, true},   {kGUIMouseUp, kOutside, true, true},
    };
    int changes = 0;
    for (const auto& step : steps)
        OnGUI(
            step.type,
            [&](GUIState& gui)
            {
                EXPECT_EQ(step.result,
                          GUIControls::DoToggle(gui, kRect, id, step.value, GUIContent(), &m_Style));
                changes += gui.m_Changed;
            },
            step.mouse);
    EXPECT_EQ(1, changes);

    // Repaints draw the on state of the value.
    Texture2D* on = MakeTexture();
    // Only the on state gets a background, so the true toggle draws the single quad and the false
    // one draws none.
    m_Style.m_OnNormal.m_Background = on->GetInstanceID();
    OnGUI(kGUIRepaint,
          [&](GUIState& gui)
          {
              EXPECT_TRUE(GUIControls::DoToggle(gui, kRect, id, true, GUIContent(), &m_Style));
              EXPECT_FALSE(GUIControls::DoToggle(gui, kRect, id, false, GUIContent(), &m_Style));
          });
    ASSERT_EQ(1u, m_Backend.quads.size());
    EXPECT_EQ(on, m_Backend.quads[0].texture);
}

TEST_F(GUIControlsTest, ALabelSetsTheTooltipOnlyOverItsVisiblePart)
{
    GUIContent content;
    content.m_Tooltip = UTF16String("tip");
    const Rectf clip(0, 0, 50, 50);
    // The clip ends at x 50 and the label starts at 40, so the visible strip is x 40 to 50: 45
    // hits it, 60 and 20 miss.
    const Rectf label(40, 0, 100, 20);
    const struct
    {
        int type;
        Vector2f mouse;
        bool tooltip;
    } cases[] = {
        {kGUIRepaint, Vector2f(45, 5), true},
        {kGUIRepaint, Vector2f(60, 5), false}, // inside the label, outside the clip
        {kGUIRepaint, Vector2f(20, 5), false}, // inside the clip, outside the label
        {kGUIMouseMove, Vector2f(45, 5), false},
    };
    for (const auto& c : cases)
        OnGUI(
            c.type,
            [&](GUIState& gui)
            {
                // The style is null, which shows that the tooltip doesn't depend on anything being
                // drawn.
                GUIControls::DoLabel(gui, label, content, nullptr);
                EXPECT_EQ(c.tooltip, gui.m_MouseTooltip.has_value()) << c.mouse.x << " type " << c.type;
                EXPECT_EQ(c.type, gui.GetEvent().type);
            },
            c.mouse, &clip);
}
} // namespace
