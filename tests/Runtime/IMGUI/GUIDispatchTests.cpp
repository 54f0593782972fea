/*
 * Drives GUIManager's repaint and event dispatch against test receivers and checks which were
 * called, in what order and with which event type. Receivers add an entry per call to one shared
 * journal, and reading the journal empties it, so an expectation covers just the calls since the
 * last read. The expected strings show the shape of a dispatch: receivers without layout run
 * first, then a layout pass collects depths, then a walk ordered by those depths delivers the
 * repaint or the input event. The fixture builds the GUI manager before the receivers join it and
 * destroys them before the manager goes. Focus, held buttons, the queue and the mouse-used flag
 * are read back from the manager afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/InputEvent.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/IMGUI/AllocationCounter.h"
#include "tests/Runtime/IMGUI/GUIReceiverDouble.h"

namespace
{
// Sets only type and position; tests that need a button, character or command name fill it in on
// the returned event before queueing it.
InputEvent Queued(int type, float x = 0.0f, float y = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

// The position stays at the origin and the modifiers are passed through as raw bits, so the Tab
// test can pair a character with 0 or 1.
InputEvent Key(uint16_t character, int modifiers)
{
    InputEvent event = Queued(kGUIKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

// Owns the journal and the ids of the receivers made by a test. Tests that bypass Receiver() must
// add the id to m_Receivers themselves, or TearDown will not destroy that object.
class GUIDispatchTest : public ManagerTest
{
protected:
    GUIDispatchTest()
        : ManagerTest({{CLASS_InputManager, &RegisterClass_InputManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        // The double's functions are installed before the manager exists, and receivers are
        // created only after it, because they link themselves into its list when enabled.
        EnsureGUIReceiverDouble();
        CreateGUIManager();
    }

    void TearDown() override
    {
        // Receivers are remembered by id because some tests destroy them in the middle of a
        // dispatch; a stored pointer would dangle by now.
        for (InstanceID id : m_Receivers)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
        m_Receivers.clear();
        // The manager goes after the receivers, whose list nodes are linked into it, and the empty
        // function table then stops the double from answering for later tests.
        DestroyGUIManager();
        SetGUIReceiverFunctions(GUIReceiverFunctions());
        ManagerTest::TearDown();
    }

    // Makes a receiver whose action does nothing but report its depth. The depth is set again on
    // each call because the start of an OnGUI resets it to 1. A test may replace onGUI afterwards;
    // the replacement then has to set the depth itself if it wants something other than 1.
    GUITestReceiver* Receiver(const std::string& name, int depth = 1, bool layout = true)
    {
        GUITestReceiver* receiver = MakeGUIReceiver(name, layout, &m_Journal);
        EXPECT_NE(nullptr, receiver);
        m_Receivers.push_back(receiver->GetInstanceID());
        receiver->onGUI = [depth](GUITestReceiver&, GUIState& state, int) { state.m_Depth = depth; };
        return receiver;
    }

    // Joins the entries with single spaces and clears them. Calling it without using the result
    // discards what has been journaled so far.
    std::string Journal()
    {
        std::string text;
        for (const std::string& entry : m_Journal)
            text += (text.empty() ? "" : " ") + entry;
        m_Journal.clear();
        return text;
    }

    std::vector<std::string> m_Journal;
    std::vector<InstanceID> m_Receivers;
};

// Joining order is a, b, front, c with depths 1, 1, -3, 1. Layout follows joining order because
// the depths are not known until it has run.
TEST_F(GUIDispatchTest, DepthsOrderBothPassesAndEqualDepthsKeepJoiningOrder)
{
    Receiver("a", 1);
    Receiver("b", 1);
    Receiver("front", -3);
    Receiver("c", 1);
    // Painting goes from the largest depth to the smallest, and equal depths run in reverse
    // joining order: c, b, a, then front at -3, which is therefore drawn last, over the others.
    GUIManager::Repaint();
    EXPECT_EQ("a:Layout b:Layout front:Layout c:Layout c:Repaint b:Repaint a:Repaint front:Repaint", Journal());
    // Input walks the exact reverse of the paint order, so what was drawn on top is asked first:
    // front, then a, b, c.
    GUIManager::QueueEvent(Queued(kGUIMouseDown));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("a:Layout b:Layout front:Layout c:Layout front:MouseDown a:MouseDown b:MouseDown c:MouseDown",
              Journal());
}

// The receiver that may use the click has depth 2 and so is asked after the one at depth 1. The
// journal is the same in both cases; what differs is the focus and the mouse-used flag.
TEST_F(GUIDispatchTest, AUsedEventStopsTheWalkAndClicksThatNoneUsedDropFocus)
{
    GUITestReceiver* user = Receiver("user", 2);
    Receiver("first", 1);
    bool use = false;
    user->onGUI = [&use](GUITestReceiver&, GUIState& state, int) {
        state.m_Depth = 2;
        if (use && state.GetEvent().type == kGUIMouseDown)
            state.GetEvent().type = kGUIUsed;
    };
    GUIManager& manager = GetGUIManager();
    // An unused click drops the focus from 42 to 0 and leaves the mouse flag false; a used one
    // keeps 42 and sets the flag.
    const struct
    {
        bool used;
        int keyboardControl;
        bool mouseUsed;
    } cases[] = {{false, 0, false}, {true, 42, true}};
    for (const auto& c : cases)
    {
        use = c.used;
        GetGUIState().m_KeyboardControl = 0;
        // The focus lives in the manager between dispatches.
        GUIManager::QueueEvent(Key('x', 0));
        GUIManager::DoGUIEvents();
        // Drops the entries of the key event so that the string compared below holds the click
        // alone.
        Journal();
        // No receiver here asks for a control id, so 42 is only a marker. It is written to the
        // manager's copy while the GUI state was given 0, so finding 42 later shows which of the
        // two a dispatch starts from.
        const_cast<GUIKeyboardState&>(manager.GetKeyboardState()).m_KeyboardControl = 42;
        GUIManager::QueueEvent(Queued(kGUIMouseDown, 5, 5));
        GUIManager::DoGUIEvents();
        EXPECT_EQ(c.keyboardControl, manager.GetKeyboardState().m_KeyboardControl) << c.used;
        EXPECT_EQ(c.mouseUsed, GUIManager::GetDidGUIUseMouse()) << c.used;
        EXPECT_EQ("user:Layout first:Layout first:MouseDown user:MouseDown", Journal());
    }
    // A repaint recomputes the flag.
    GUIManager::Repaint();
    // The last case left the flag true, so false here has to come from the repaint, in which
    // nothing used the event.
    EXPECT_FALSE(GUIManager::GetDidGUIUseMouse());
}

// The plain receiver joins second yet is journaled first. Receivers without layout are called with
// layout type 0 and get no Layout event.
TEST_F(GUIDispatchTest, BehavioursWithoutLayoutRunFirstAndMayTakeTheEvent)
{
    Receiver("layout", 1);
    GUITestReceiver* plain = Receiver("plain", 1, false);
    plain->onGUI = [](GUITestReceiver&, GUIState& state, int layoutType) {
        EXPECT_EQ(0, layoutType);
        if (state.GetEvent().type == kGUIMouseDown)
            state.GetEvent().type = kGUIUsed;
    };
    // A focus of 9 is planted because an unused click would reset it to 0; its survival shows that
    // a click used before the walk counts as used.
    const_cast<GUIKeyboardState&>(GetGUIManager().GetKeyboardState()).m_KeyboardControl = 9;
    GUIManager::QueueEvent(Queued(kGUIMouseDown));
    GUIManager::DoGUIEvents();
    // The layout pass still runs; the walk does not; focus stays.
    EXPECT_EQ("plain:MouseDown layout:Layout", Journal());
    EXPECT_EQ(9, GetGUIManager().GetKeyboardState().m_KeyboardControl);
    EXPECT_TRUE(GUIManager::GetDidGUIUseMouse());
    // The plain receiver uses only mouse downs, so this time the walk goes ahead and the layout
    // receiver gets both its Layout and its Repaint.
    GUIManager::Repaint();
    EXPECT_EQ("plain:Repaint layout:Layout layout:Repaint", Journal());
}

// Covers which events enter the queue, what is remembered from those that do not, how buttons
// change the held mask and how the queue drains.
TEST_F(GUIDispatchTest, QueueRulesAndTheRepaintOfTheLastEvent)
{
    GUITestReceiver* reader = Receiver("reader", 1);
    Vector2f seen(-1, -1);
    reader->onGUI = [&seen](GUITestReceiver&, GUIState& state, int) {
        if (state.GetEvent().type == kGUIRepaint)
            seen = state.GetEvent().mousePosition;
    };
    TimeManager* time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    ASSERT_NE(nullptr, time);
    GUIManager& manager = GetGUIManager();

    // Neither an ignored event nor a mouse move is queued, and an empty queue triggers no layout
    // pass. The move's position is still remembered: the next repaint reports 50, 60.
    GUIManager::QueueEvent(Queued(kGUIIgnore, 7, 7));
    GUIManager::QueueEvent(Queued(kGUIMouseMove, 50, 60));
    EXPECT_EQ(0u, manager.GetQueuedEventCount());
    GUIManager::DoGUIEvents();
    EXPECT_EQ("", Journal());
    GUIManager::Repaint();
    EXPECT_EQ(50.0f, seen.x);
    EXPECT_EQ(60.0f, seen.y);
    Journal();

    // button, type, mask after
    const struct
    {
        // The mask has one bit per button and builds up from row to row: button 0 gives 1, button
        // 3 adds 8 to make 9, button 31 adds the top bit. Buttons 40 and -1 lie outside the 32
        // bits and change nothing. Releasing button 0 clears bit 0, and a drag leaves the mask
        // alone.
        int button;
        int type;
        uint32_t mask;
    } buttons[] = {{0, kGUIMouseDown, 1u},          {3, kGUIMouseDown, 9u}, {40, kGUIMouseDown, 9u},
                   {-1, kGUIMouseDown, 9u},         {31, kGUIMouseDown, 0x80000009u},
                   {40, kGUIMouseUp, 0x80000009u},  {0, kGUIMouseUp, 0x80000008u}, {0, kGUIMouseDrag, 0x80000008u}};
    for (const auto& b : buttons)
    {
        InputEvent event = Queued(b.type, 1, 2);
        event.button = b.button;
        GUIManager::QueueEvent(event);
        EXPECT_EQ(b.mask, manager.GetHeldMouseButtons()) << b.button << " " << b.type;
    }
    // The events with buttons 40 and -1 are queued as well; being out of range only keeps them out
    // of the mask.
    EXPECT_EQ(8u, manager.GetQueuedEventCount());
    EXPECT_GE(GUIManager::GetLastInputEventTime(), 0.0f);
    EXPECT_EQ(kGUIMouseDrag, manager.GetLastEvent().type);

    // Every queued event goes out once, oldest first; the command name travels with its copy.
    InputEvent named = Queued(kGUIKeyDown);
    named.SetCommandName("Copy");
    GUIManager::QueueEvent(named);
    named.SetCommandName("Paste");
    // Index 8 is the ninth entry, after the eight button events. Renaming the local event to Paste
    // after queueing must not reach it.
    EXPECT_STREQ("Copy", manager.GetQueuedEvent(8)->commandName);
    GUIManager::DoGUIEvents();
    EXPECT_EQ(0u, manager.GetQueuedEventCount());
    // Nine events, each giving the single receiver one Layout and one delivery, make 18 entries.
    // The journal was emptied before the first of them was queued.
    EXPECT_EQ(18u, m_Journal.size());
}

// Two receivers with two keyboard controls each form one cycle of four. The tables name a control
// by receiver and index because the ids are only known once the receivers have run.
TEST_F(GUIDispatchTest, TabAndShiftTabMoveFocusWhenNoControlUsedTheKey)
{
    std::vector<int> ids[2];
    for (int i = 0; i < 2; ++i)
    {
        GUITestReceiver* receiver = Receiver(i == 0 ? "first" : "second", 1);
        receiver->onGUI = [&ids, i](GUITestReceiver&, GUIState& state, int) {
            // The action runs for the layout and again for the event of a dispatch, so the list is
            // restarted each time to keep exactly two ids.
            ids[i].clear();
            for (int hint = 1; hint <= 2; ++hint)
                ids[i].push_back(state.GetControlID(hint, kFocusKeyboard, nullptr));
        };
    }
    GUIManager& manager = GetGUIManager();
    GUIKeyboardState& keys = const_cast<GUIKeyboardState&>(manager.GetKeyboardState());
    // Fills both id lists; the cases below index them before their own first dispatch.
    GUIManager::Repaint();
    // character, modifiers, focus before (list, index), focus after (list, index); -1 for none
    const struct
    {
        // Characters 9 and 25 both move the focus, and the modifiers decide the direction: 1 goes
        // back, 0 goes forward. Going forward from (0,1) crosses to (1,0), and from (1,1) it wraps
        // to (0,0). Without a focus, forward lands on the first control and back on the last.
        uint16_t character;
        int modifiers;
        int fromList, fromIndex, toList, toIndex;
    } cases[] = {{9, 0, 0, 1, 1, 0}, {9, 1, 1, 0, 0, 1}, {25, 1, 0, 0, 1, 1}, {25, 0, -1, -1, 0, 0},
                 {9, 1, -1, -1, 1, 1}, {9, 0, 1, 1, 0, 0}};
    for (const auto& c : cases)
    {
        keys.m_KeyboardControl = c.fromList < 0 ? 0 : ids[c.fromList][c.fromIndex];
        GUIManager::QueueEvent(Key(c.character, c.modifiers));
        GUIManager::DoGUIEvents();
        EXPECT_EQ(ids[c.toList][c.toIndex], manager.GetKeyboardState().m_KeyboardControl)
            << c.character << " " << c.modifiers << " from " << c.fromList << "," << c.fromIndex;
    }
    // Another key leaves the focus.
    keys.m_KeyboardControl = ids[0][0];
    GUIManager::QueueEvent(Key('a', 0));
    GUIManager::DoGUIEvents();
    EXPECT_EQ(ids[0][0], manager.GetKeyboardState().m_KeyboardControl);
}

// While a dialog is pending, the receivers in the manager's list get nothing, neither layout nor
// events.
TEST_F(GUIDispatchTest, APendingAuthorisationDialogIsTheOnlyReceiver)
{
    Receiver("game", 1, false);
    Receiver("layout", 1);
    GUITestReceiver* dialog = MakeGUIReceiver("dialog", false, &m_Journal);
    ASSERT_NE(nullptr, dialog);
    m_Receivers.push_back(dialog->GetInstanceID());
    // Taken off the list so that the dialog can be reached only through the dialog function. It
    // still gets a Layout event below although it was made without layout.
    dialog->guiNode.RemoveFromList();
    SetGUIReceiverDoubleDialog(dialog->GetInstanceID());
    GUIManager::Repaint();
    GUIManager::QueueEvent(Queued(kGUIMouseDown));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("dialog:Layout dialog:Repaint dialog:Layout dialog:MouseDown", Journal());
    // With the id back at 0 the listed receivers return in their usual order, and the dialog is
    // absent because it left the list.
    SetGUIReceiverDoubleDialog(0);
    GUIManager::Repaint();
    EXPECT_EQ("game:Repaint layout:Layout layout:Repaint", Journal());
}

TEST_F(GUIDispatchTest, WithoutBehavioursEventsAreConsumedAndTheMouseIsUnused)
{
    GUIManager& manager = GetGUIManager();
    GUIState& state = GetGUIState();
    // Starts from a used mouse so that the false below must come from the dispatch itself and not
    // from the initial state.
    state.m_MouseUsed = 1;
    for (int type : {kGUIMouseDown, kGUIMouseUp, kGUIKeyDown})
        GUIManager::QueueEvent(Queued(type));
    GUIManager::DoGUIEvents();
    EXPECT_EQ(0u, manager.GetQueuedEventCount());
    EXPECT_FALSE(GUIManager::GetDidGUIUseMouse());
    GUIManager::Repaint();
    EXPECT_FALSE(GUIManager::GetDidGUIUseMouse());
}

// Actions capture ids and not pointers, since the object they name is gone after the first call
// that destroys it. The event type test keeps the layout pass from destroying anything.
TEST_F(GUIDispatchTest, ReceiversDestroyedDuringTheDispatchAreSkipped)
{
    GUITestReceiver* killer = Receiver("killer", 0);
    GUITestReceiver* victim = Receiver("victim", 1);
    const InstanceID victimID = victim->GetInstanceID();
    killer->onGUI = [victimID](GUITestReceiver&, GUIState& state, int) {
        state.m_Depth = 0;
        if (state.GetEvent().type == kGUIRepaint)
            DestroySingleObject(Object::FindLoadedObjectByID(victimID));
    };
    // Paint order runs the victim first; the killer destroys it, the next dispatch has no victim.
    GUIManager::Repaint();
    EXPECT_EQ("killer:Layout victim:Layout victim:Repaint killer:Repaint", Journal());
    GUIManager::QueueEvent(Queued(kGUIMouseDown));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("killer:Layout killer:MouseDown", Journal());

    // Destroyed in event order before its turn: skipped.
    GUITestReceiver* late = Receiver("late", 5);
    // The late receiver has depth 5 and the killer 0, so on a click the killer is asked first. The
    // late one has had its Layout by then, but its MouseDown must be missing.
    const InstanceID lateID = late->GetInstanceID();
    killer->onGUI = [lateID](GUITestReceiver&, GUIState& state, int) {
        state.m_Depth = 0;
        if (state.GetEvent().type == kGUIMouseDown)
            DestroySingleObject(Object::FindLoadedObjectByID(lateID));
    };
    GUIManager::QueueEvent(Queued(kGUIMouseDown));
    GUIManager::DoGUIEvents();
    EXPECT_EQ("killer:Layout late:Layout killer:MouseDown", Journal());
}

// A repaint asked for inside OnGUI (a screenshot taken there) would rebuild the receivers under the walk.
TEST_F(GUIDispatchTest, ADispatchStartedInsideOnGUIIsSkipped)
{
    // The action leaves the depth at 1, so the other receiver at 2 paints first. If the inner
    // repaint were carried out, it would reach this action again and recurse without end; instead
    // it adds no entry.
    GUITestReceiver* nested = Receiver("nested", 1);
    nested->onGUI = [](GUITestReceiver&, GUIState& state, int) {
        if (state.GetEvent().type == kGUIRepaint)
            GUIManager::Repaint();
    };
    Receiver("other", 2);
    GUIManager::Repaint();
    EXPECT_EQ("nested:Layout other:Layout other:Repaint nested:Repaint", Journal());
}

// The first half checks that text input is cleared before receivers are painted and not
// afterwards; the second checks that repeated repaints reuse their storage.
TEST_F(GUIDispatchTest, RepaintClearsTextFieldInputAndWarmDispatchesDoNotAllocate)
{
    InputManager* input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
    ASSERT_NE(nullptr, input);
    GUITestReceiver* field = Receiver("field", 1);
    // Starts true so that the false expected later proves the action ran during the repaint.
    bool sawFocus = true;
    // RunReceiver copies this action on each call, so its captures have to stay small enough for
    // std::function to hold without allocating; otherwise the copy would show up in the count
    // below.
    field->onGUI = [&sawFocus, input](GUITestReceiver&, GUIState& state, int) {
        state.GetControlID(1, kFocusKeyboard, nullptr);
        state.GetControlID(2, kFocusNative, nullptr);
        if (state.GetEvent().type == kGUIRepaint)
        {
            sawFocus = input->GetTextFieldInput();
            input->SetTextFieldInput(true);
        }
    };
    // Depths cycle through 0, 1 and 2, so the counted repaints have ten receivers to sort, with
    // ties among them.
    for (int i = 0; i < 9; ++i)
        Receiver("other" + std::to_string(i), i % 3);
    input->SetTextFieldInput(true);
    GUIManager::Repaint();
    // The flag was set to true just before the repaint, yet the field saw false. The true it wrote
    // then outlives the repaint.
    EXPECT_FALSE(sawFocus);
    EXPECT_TRUE(input->GetTextFieldInput());

    // Warm: the receivers, their array and the id lists keep their storage.
    m_Journal.reserve(256);
    // Journaling builds strings and would be counted, so it is switched off before the warm-up
    // dispatches.
    for (auto& receiver : m_Receivers)
        static_cast<GUITestReceiver*>(Object::FindLoadedObjectByID(receiver))->journal = nullptr;
    GUIManager::Repaint();
    GUIManager::QueueEvent(Queued(kGUIMouseDown, 3, 3));
    GUIManager::DoGUIEvents();
    {
        // Proves that the counter notices a plain new, without which a count of zero would mean
        // nothing. The scope ends the probe before the real counter starts.
        NewCounter probe;
        delete new int(1);
        EXPECT_EQ(1u, probe.GetCount());
    }
    NewCounter counter;
    for (int frame = 0; frame < 5; ++frame)
        GUIManager::Repaint();
    EXPECT_EQ(0u, counter.GetCount());
}
} // namespace
