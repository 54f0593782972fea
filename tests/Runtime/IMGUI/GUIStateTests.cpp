/*
 * Tests the GUI state on its own, without a manager or behaviours. A helper brackets a test body
 * as one OnGUI call over a ScriptGUIState, the per-script list in which control ids persist from
 * call to call. On top of it the tests check what is reset between calls, how event types are
 * filtered, how ids are matched by hint, and how names and Tab choose the focused control. The GUI
 * state is global, so the fixture resets it on both sides of each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
const Vector2f kNoOffset(0.0f, 0.0f);

class GUIStateTest : public testing::Test
{
protected:
    void SetUp() override { ResetGUIState(); }
    void TearDown() override { ResetGUIState(); }

    // One OnGUI call over the given list for an event of the type, bracketed as the scripting host does.
    template <class Body> void OnGUI(ScriptGUIState& list, int type, Body body)
    {
        // The type is written into the current event in place, so its other fields carry over from
        // the previous call. The clip stack is opened first and closed last, and the body may
        // change the type before both are closed.
        GUIState& state = GetGUIState();
        state.GetEvent().type = type;
        state.m_Clip.BeginOnGUI(state.GetEvent());
        state.BeginOnGUI(list);
        body(state);
        state.EndOnGUI();
        state.m_Clip.EndOnGUI(state.GetEvent());
    }
};

// A new state points at an event it owns. It can be pointed at an outside record instead, and
// SetEvent then writes through to that record.
TEST_F(GUIStateTest, CreatedWithItsOwnIgnoredEventAndDepthZero)
{
    GUIState& state = GetGUIState();
    ASSERT_NE(nullptr, state.m_CurrentEvent);
    EXPECT_TRUE(state.OwnsCurrentEvent());
    EXPECT_EQ(kGUIIgnore, state.m_CurrentEvent->type);
    EXPECT_EQ(0, state.m_Depth);
    EXPECT_EQ(1, state.m_Enabled);
    EXPECT_EQ(1, state.m_ShowKeyboardFocus);
    EXPECT_EQ(0, state.m_OnGUIDepth);
    EXPECT_EQ(&GetGUIRunState(), state.m_EternalGUIState);

    InputEvent outside;
    state.SetCurrentEventRecord(&outside);
    InputEvent down;
    down.type = kGUIMouseDown;
    down.mousePosition = Vector2f(3, 4);
    state.SetEvent(down);
    EXPECT_EQ(kGUIMouseDown, outside.type);
    EXPECT_EQ(3.0f, outside.mousePosition.x);
    // Passing null returns the state to its own event; otherwise it would go on pointing at a
    // local of this test.
    state.SetCurrentEventRecord(nullptr);
    EXPECT_TRUE(state.OwnsCurrentEvent());
}

// The first call leaves deliberately changed values behind, and a second call with a different
// list must start without them.
TEST_F(GUIStateTest, EachOnGUIStartsFreshAndEndsWithoutNameOrTooltips)
{
    ScriptGUIState first;
    ScriptGUIState second;
    OnGUI(first, kGUIRepaint, [](GUIState& state) {
        EXPECT_EQ(1, state.m_Depth);
        EXPECT_EQ(1, state.m_OnGUIDepth);
        // Red has a green part of 0, so reading 1 for green in the second call shows that the
        // colour was reset.
        state.m_Color = ColorRGBAf(1, 0, 0, 1);
        state.m_Enabled = 0;
        state.m_Changed = 1;
        state.m_Depth = 5;
        state.SetNextControlName("left over");
        state.SetMouseTooltip(u"mouse");
        state.SetKeyboardTooltip(u"keys");
    });
    GUIState& state = GetGUIState();
    EXPECT_FALSE(state.m_NextControlName.has_value());
    EXPECT_FALSE(state.m_MouseTooltip.has_value());
    EXPECT_FALSE(state.m_KeyboardTooltip.has_value());
    EXPECT_EQ(0, state.m_OnGUIDepth);
    EXPECT_EQ(nullptr, state.m_ObjectGUIState);
    // The depth stays for the dispatch to read.
    EXPECT_EQ(5, state.m_Depth);

    OnGUI(second, kGUIRepaint, [](GUIState& inner) {
        EXPECT_EQ(1.0f, inner.m_Color.g);
        EXPECT_EQ(1, inner.m_Enabled);
        EXPECT_EQ(0, inner.m_Changed);
        EXPECT_EQ(1, inner.m_Depth);
        // The name left over never reached this script's first control.
        inner.GetControlID(1, kFocusKeyboard, nullptr);
        EXPECT_EQ(nullptr, inner.m_NamedControls);
    });
}

// Compares the type a script sees with the type one control sees. The first depends on the enabled
// flag and the clip; the second also on which control is hot and which has the keyboard.
TEST_F(GUIStateTest, EventTypesAreFilteredByEnabledClipAndHotControl)
{
    GUIState& state = GetGUIState();
    GUIRunState& run = GetGUIRunState();
    const int hotBefore = run.m_HotControl;
    // raw type, enabled, mouse inside the clip, hot control, control, keyboard control, script type,
    // type for the control
    const struct
    {
        int raw;
        bool enabled;
        bool inside;
        int hot;
        int control;
        int type;
        int forControl;
    } cases[] = {
        {kGUIMouseDown, false, true, 0, 5, kGUIIgnore, kGUIIgnore},
        {kGUIRepaint, false, true, 0, 5, kGUIRepaint, kGUIRepaint},
        {kGUILayout, false, true, 0, 5, kGUILayout, kGUILayout},
        {kGUIUsed, false, true, 0, 5, kGUIUsed, kGUIUsed},
        {kGUIKeyDown, false, true, 0, 5, kGUIIgnore, kGUIIgnore},
        {kGUIMouseDown, true, false, 0, 5, kGUIIgnore, kGUIIgnore},
        {kGUIMouseUp, true, false, 0, 5, kGUIIgnore, kGUIIgnore},
        {kGUIDragUpdated, true, false, 0, 5, kGUIIgnore, kGUIIgnore},
        {kGUIMouseDrag, true, false, 0, 5, kGUIMouseDrag, kGUIMouseDrag},
        {kGUIMouseDown, true, true, 0, 5, kGUIMouseDown, kGUIMouseDown},
        // Control 5 hot, pointer outside: the drag is its own, others ignore it.
        {kGUIMouseDrag, true, false, 5, 5, kGUIMouseDrag, kGUIMouseDrag},
        {kGUIMouseDrag, true, false, 5, 6, kGUIMouseDrag, kGUIIgnore},
        {kGUIMouseUp, true, true, 5, 6, kGUIMouseUp, kGUIMouseUp},
        // A key reaches the focused control (7) outside the clip while 5 is hot.
        {kGUIKeyDown, true, false, 5, 7, kGUIKeyDown, kGUIKeyDown},
        {kGUIKeyDown, true, false, 5, 6, kGUIKeyDown, kGUIIgnore},
        {kGUIScrollWheel, false, true, 5, 5, kGUIIgnore, kGUIIgnore},
        {kGUIRepaint, false, false, 5, 6, kGUIRepaint, kGUIRepaint},
        {kGUIDragUpdated, false, false, 5, 6, kGUIIgnore, kGUIDragUpdated},
    };
    // With nothing hot, a drag outside the clip still passes while a mouse down or up becomes
    // Ignore. Once control 5 is hot, an outside drag is ignored for control 6. The control's
    // answer is not always the stricter one: in the last row the script sees Ignore but control 6
    // sees DragUpdated. Repaint comes through in each row that has it, whether disabled or
    // outside.
    for (const auto& c : cases)
    {
        InputEvent& event = state.GetEvent();
        event = InputEvent();
        event.type = c.raw;
        state.m_Clip.BeginOnGUI(event);
        // Outside is produced by pushing a small clip rectangle far from the event's default
        // position, not by moving the mouse.
        if (!c.inside)
            state.m_Clip.Push(event, Rectf(1000, 1000, 10, 10), kNoOffset, kNoOffset, false);
        state.m_Enabled = c.enabled ? 1 : 0;
        // Control 7 has the keyboard in each row, which is why a key outside the clip reaches 7
        // but not 6.
        state.m_KeyboardControl = 7;
        run.m_HotControl = c.hot;
        EXPECT_EQ(c.type, state.GetEventType(event)) << c.raw << " " << c.enabled << " " << c.inside;
        EXPECT_EQ(c.forControl, state.GetEventTypeForControl(event, c.control))
            << c.raw << " " << c.enabled << " " << c.inside << " hot " << c.hot << " control " << c.control;
        // Drops what this row opened or pushed, so the next one begins with an empty clip stack.
        state.m_Clip.Clear();
    }
    // The hot control lives in the run state and not in the GUI state, so the test puts the old
    // value back itself.
    run.m_HotControl = hotBefore;
    state.m_Enabled = 1;
}

// Ids are stored in the list and found again by hint, so a script gets the same ones as long as it
// asks with the same hints.
TEST_F(GUIStateTest, ControlsKeepTheirIdsByHint)
{
    ScriptGUIState list;
    const int hints[] = {11, 22, 33};
    std::vector<int> frame[3];
    // Layout, input and repaint of a frame, then a later frame.
    for (int type : {kGUILayout, kGUIMouseDown, kGUIRepaint, kGUILayout})
    {
        std::vector<int> ids;
        OnGUI(list, type, [&](GUIState& state) {
            for (int hint : hints)
                ids.push_back(state.GetControlID(hint, kFocusNative, nullptr));
        });
        // The first event supplies the reference that the other three are compared with.
        if (frame[0].empty())
            frame[0] = ids;
        EXPECT_EQ(frame[0], ids) << type;
    }
    ASSERT_EQ(3u, frame[0].size());
    EXPECT_NE(frame[0][0], frame[0][1]);

    // The middle control sits out one event: the others keep theirs, and it gets its own back.
    OnGUI(list, kGUIRepaint, [&](GUIState& state) {
        EXPECT_EQ(frame[0][0], state.GetControlID(11, kFocusNative, nullptr));
        EXPECT_EQ(frame[0][2], state.GetControlID(33, kFocusNative, nullptr));
    });
    OnGUI(list, kGUIRepaint, [&](GUIState& state) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(frame[0][i], state.GetControlID(hints[i], kFocusNative, nullptr));
    });
    // Still three entries: the skipped control was found again and not added a second time.
    EXPECT_EQ(3u, list.m_Controls.size());

    // With equal hints the following control takes the missing one's id for that event.
    ScriptGUIState same;
    // Three controls share hint 7. When only two ask, they receive the first and second ids
    // whichever control is absent, because the hint cannot tell them apart.
    std::vector<int> sameIds;
    OnGUI(same, kGUILayout, [&](GUIState& state) {
        for (int i = 0; i < 3; ++i)
            sameIds.push_back(state.GetControlID(7, kFocusNative, nullptr));
    });
    OnGUI(same, kGUILayout, [&](GUIState& state) {
        EXPECT_EQ(sameIds[0], state.GetControlID(7, kFocusNative, nullptr));
        EXPECT_EQ(sameIds[1], state.GetControlID(7, kFocusNative, nullptr));
    });

    // A used event hands out -1 and matches nothing; outside OnGUI every id is new.
    OnGUI(list, kGUIUsed, [&](GUIState& state) {
        // The -1 does not advance the position in the list. After the type is changed back, the
        // same hint therefore still gets the first id.
        EXPECT_EQ(-1, state.GetControlID(11, kFocusNative, nullptr));
        state.GetEvent().type = kGUIRepaint;
        EXPECT_EQ(frame[0][0], state.GetControlID(11, kFocusNative, nullptr));
    });
    GUIState& state = GetGUIState();
    // No list is active here, so ids come straight from the running counter: n, then n+1, which
    // leaves n+2 as the next one.
    const int outside = state.GetControlID(11, kFocusNative, nullptr);
    EXPECT_EQ(outside + 1, state.GetControlID(11, kFocusNative, nullptr));
    EXPECT_EQ(outside + 2, GetGUIRunState().m_NextControlID);
}

// The pending name passes over the passive control, is taken by the keyboard control after it, and
// is then spent, so the third control stays unnamed and the map has one entry.
TEST_F(GUIStateTest, NamesGoToTheNextNonPassiveControlAndSurviveCalls)
{
    ScriptGUIState list;
    int named = 0;
    int passive = 0;
    OnGUI(list, kGUILayout, [&](GUIState& state) {
        state.SetNextControlName("field");
        passive = state.GetControlID(1, kFocusPassive, nullptr);
        named = state.GetControlID(2, kFocusKeyboard, nullptr);
        state.GetControlID(3, kFocusKeyboard, nullptr);
    });
    GUIState& state = GetGUIState();
    ASSERT_NE(nullptr, state.m_NamedControls);
    ASSERT_EQ(1u, state.m_NamedControls->size());
    EXPECT_EQ(named, state.m_NamedControls->at("field").id);
    EXPECT_EQ(-1, state.m_NamedControls->at("field").windowID);

    // The passive control was never given the name, so focusing it yields an empty name. Focusing
    // by name then looks up the stored id.
    state.m_KeyboardControl = passive;
    EXPECT_EQ("", state.GetNameOfFocusedControl());
    state.FocusKeyboardControl("field");
    EXPECT_EQ(named, state.m_KeyboardControl);
    EXPECT_EQ("field", state.GetNameOfFocusedControl());
    // Kept across calls; a name never given clears the focus.
    OnGUI(list, kGUIRepaint, [](GUIState&) {});
    EXPECT_EQ(1u, state.m_NamedControls->size());
    state.FocusKeyboardControl("nobody");
    EXPECT_EQ(0, state.m_KeyboardControl);

    // A name given during a used event is registered with -1.
    OnGUI(list, kGUIUsed, [](GUIState& inner) {
        inner.SetNextControlName("late");
        inner.GetControlID(2, kFocusKeyboard, nullptr);
    });
    EXPECT_EQ(-1, state.m_NamedControls->at("late").id);
}

// One key-down OnGUI over the lists, each with its focus kinds, then Tab or Shift+Tab.
class TabTest : public GUIStateTest
{
protected:
    // Hints restart at 100 for each list, so repeated runs over the same lists return the same
    // ids, and those from the first run can serve as expected values later. The tests call this
    // with the starting focus before each Move that has one to test.
    std::vector<std::vector<int>> Run(std::vector<ScriptGUIState>& lists,
                                      const std::vector<std::vector<int>>& focusKinds, int keyboardControl)
    {
        std::vector<std::vector<int>> ids(lists.size());
        GetGUIState().m_KeyboardControl = keyboardControl;
        for (size_t i = 0; i < lists.size(); ++i)
        {
            OnGUI(lists[i], kGUIKeyDown, [&](GUIState& state) {
                int hint = 100;
                for (int kind : focusKinds[i])
                    ids[i].push_back(state.GetControlID(hint++, kind, nullptr));
            });
        }
        return ids;
    }
    // Hands over the lists as an array of pointers, whose order is the tab order between
    // behaviours, and returns the focus that results.
    int Move(std::vector<ScriptGUIState>& lists, bool forward)
    {
        std::vector<ScriptGUIState*> pointers;
        for (ScriptGUIState& list : lists)
            pointers.push_back(&list);
        GetGUIState().MoveKeyboardFocus(pointers.data(), pointers.size(), forward);
        return GetGUIState().m_KeyboardControl;
    }
};

// The four controls include a passive one in second place, leaving a, b and c as tab stops.
TEST_F(TabTest, TabAndShiftTabCycleThroughFocusableControls)
{
    std::vector<ScriptGUIState> lists(1);
    const std::vector<std::vector<int>> kinds = {{kFocusKeyboard, kFocusPassive, kFocusKeyboard, kFocusKeyboard}};
    std::vector<std::vector<int>> ids = Run(lists, kinds, 0);
    const int a = ids[0][0], b = ids[0][2], c = ids[0][3];
    // focused control, forward, expected
    const struct
    {
        // Forward from c wraps to a, and back from a wraps to c. With no focus, forward gives a
        // and back gives c. When the passive control is focused, forward gives a and not b: it
        // counts as no focus rather than as a place in the order.
        int focused;
        bool forward;
        int expected;
    } cases[] = {{c, true, a}, {a, false, c}, {0, true, a}, {0, false, c}, {a, true, b}, {c, false, b},
                 {ids[0][1], true, a}};
    for (const auto& t : cases)
    {
        Run(lists, kinds, t.focused);
        EXPECT_EQ(t.expected, Move(lists, t.forward)) << t.focused << " " << t.forward;
    }
}

// The middle list has only a native and a passive control, neither of which is a tab stop, so
// moves in both directions jump between the first and third lists.
TEST_F(TabTest, TabCrossesBehavioursAndSkipsThoseWithoutFocusableControls)
{
    std::vector<ScriptGUIState> lists(3);
    const std::vector<std::vector<int>> kinds = {
        {kFocusKeyboard, kFocusKeyboard}, {kFocusNative, kFocusPassive}, {kFocusKeyboard, kFocusKeyboard}};
    std::vector<std::vector<int>> ids = Run(lists, kinds, 0);
    Run(lists, kinds, ids[0][1]);
    EXPECT_EQ(ids[2][0], Move(lists, true));
    // The last control of the last list wraps to the first control of the first.
    Run(lists, kinds, ids[2][1]);
    EXPECT_EQ(ids[0][0], Move(lists, true));
    Run(lists, kinds, ids[2][0]);
    EXPECT_EQ(ids[0][1], Move(lists, false));

    // Disabled GUI code takes no part in tab order; nothing focusable at all gives 0.
    std::vector<ScriptGUIState> none(1);
    GetGUIState().m_KeyboardControl = 0;
    OnGUI(none[0], kGUIKeyDown, [](GUIState& state) {
        // Disabled before the id is requested, so this keyboard control is not offered as a tab
        // stop and the focus stays 0.
        state.m_Enabled = 0;
        state.GetControlID(1, kFocusKeyboard, nullptr);
    });
    EXPECT_EQ(0, Move(none, true));
    // A null array with a count of 0 is accepted and gives 0.
    EXPECT_EQ(0, FindNextKeyboardControl(nullptr, 0, true));
}
} // namespace
