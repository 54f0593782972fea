/*
 * Drives the GUI window list through whole manager dispatches, and in a few tests through direct
 * calls, to check focus, order, dragging, event routing, handle lifetimes and allocations. A
 * scripted receiver declares the windows of m_Declared again in each pass it gets. The window code
 * calls back into CallWindowFunction and NativeStyle, two static functions that find the running
 * fixture through gTest, record what they saw and run the body the test supplied. Tests then
 * compare the journal, the recorded calls, the returned rects and the list that rests in the
 * manager. A dispatch gives a layout pass first and then a pass of the event's own type, so most
 * records come in pairs.
 */
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/InputEvent.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/IMGUI/AllocationCounter.h"
#include "tests/Runtime/IMGUI/GUIReceiverDouble.h"

namespace
{
// Script objects as the window list sees them: opaque pointers held through handles. The table hands out
// handles, counts the live ones and answers their targets.
class HandleTable : public ScriptingRuntimeInterface
{
public:
    // Slots kept from the start, so handing out handles allocates nothing.
    HandleTable() { m_Slots.reserve(256); }

    // Takes the first free slot before growing the table, so a freed handle's number comes round
    // again. A handle is the slot index plus one, which leaves 0 as no handle: the first object
    // stored gets 1.
    uint32_t CreateStrongHandle(ScriptingObjectWrapper* wrapper) override
    {
        for (size_t i = 0; i < m_Slots.size(); ++i)
        {
            if (m_Slots[i] == nullptr)
            {
                // A null wrapper gets a handle too, but its slot still reads as free, so LiveCount
                // does not count it.
                m_Slots[i] = wrapper;
                return static_cast<uint32_t>(i + 1);
            }
        }
        m_Slots.push_back(wrapper);
        return static_cast<uint32_t>(m_Slots.size());
    }
    // Weak handles count as live just like strong ones; a slot empties only through FreeHandle.
    uint32_t CreateWeakHandle(ScriptingObjectWrapper* wrapper) override
    {
        return CreateStrongHandle(wrapper);
    }
    void FreeHandle(uint32_t handle) override
    {
        // The lower bound matters because the handle is unsigned: 0 - 1 would wrap to a huge
        // index. Handles outside the table are ignored.
        if (handle >= 1 && handle <= m_Slots.size())
            m_Slots[handle - 1] = nullptr;
    }
    ScriptingObjectWrapper* GetHandleTarget(uint32_t handle) override
    {
        return handle >= 1 && handle <= m_Slots.size() ? m_Slots[handle - 1] : nullptr;
    }
    void SetWrapperCachedPtr(ScriptingObjectWrapper*, Object*) override {}

    size_t LiveCount() const
    {
        size_t count = 0;
        for (const ScriptingObjectWrapper* slot : m_Slots)
            count += slot != nullptr ? 1 : 0;
        return count;
    }

private:
    std::vector<ScriptingObjectWrapper*> m_Slots;
};

// What a test wants done inside a window function; it runs after the call has been recorded.
typedef std::function<void(GUIState&, int id)> WindowBody;

// Only the address matters: it is passed around as a MonoObject pointer and compared, and nothing
// here looks behind it.
struct FakeObject
{
    int tag;
};

class GUIWindowsTest;
// The script callbacks are plain function pointers without a context argument, so they reach the
// fixture through this. It is set from SetUp to TearDown and null between tests.
GUIWindowsTest* gTest = nullptr;

InputEvent WindowEvent(int type, float x = 0.0f, float y = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

::testing::AssertionResult WindowRectIs(const Rectf& actual, float x, float y, float width, float height)
{
    // Exact comparison of floats works because the tests use small whole numbers, which a float
    // holds without rounding, and scales of 1 and 2.
    if (actual.x == x && actual.y == y && actual.width == width && actual.height == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height << ")";
}

class GUIWindowsTest : public ManagerTest
{
protected:
    // One DoWindow call that the script repeats in each pass, so editing m_Declared changes what
    // the next pass declares.
    struct Declared
    {
        int id;
        Rectf rect;
        MonoObject* function;
    };

    // The GUI manager is not among these managers: SetUp creates it later, once the handle table
    // and the script functions are installed.
    GUIWindowsTest()
        : ManagerTest({{CLASS_InputManager, &RegisterClass_InputManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        gTest = this;
        m_PreviousRuntime = GetScriptingRuntimeInterface();
        // Installed before the GUI manager and the script receiver exist, so handles taken from
        // here on come out of m_Handles and show up in its count.
        SetScriptingRuntimeInterface(&m_Handles);
        m_PreviousScripts = GetGUIWindowScriptFunctions();
        GUIWindowScriptFunctions scripts;
        scripts.callWindowFunction = &CallWindowFunction;
        scripts.nativeStyle = &NativeStyle;
        SetGUIWindowScriptFunctions(scripts);
        EnsureGUIReceiverDouble();
        CreateGUIManager();
        // The run state is not owned by the fixture, so a hot control left there by an earlier
        // test would capture the mouse events of this one.
        GetGUIRunState().m_HotControl = 0;

        // One script declares the windows of m_Declared in every pass, after its own action.
        m_Script = MakeGUIReceiver("script", true, &m_Journal);
        ASSERT_NE(nullptr, m_Script);
        // Runs once in each pass the receiver gets, layout and event alike. On repaint it comes
        // before the window functions; on the mouse events journalled below, the windows come
        // first and the script declares afterwards.
        m_Script->onGUI = [this](GUITestReceiver&, GUIState& state, int)
        {
            if (m_BeforeDeclaring)
                m_BeforeDeclaring(state);
            for (const Declared& window : m_Declared)
            {
                const Rectf rect = GUIWindows::DoWindow(state, window.id, window.rect, window.function,
                                                        m_Title, Object(0), Object(1), true);
                // Growing this vector would allocate, which the allocation test must not count
                // against the window code.
                if (!m_Quiet)
                    m_Returned[window.id].push_back(rect);
            }
        };
    }

    void TearDown() override
    {
        // The script and the manager go while m_Handles is still installed, so any handle they
        // free reaches the table that issued it. Only then are the previous runtime and script
        // functions put back.
        DestroySingleObject(m_Script);
        DestroyGUIManager();
        GetGUIRunState().m_HotControl = 0;
        SetGUIReceiverFunctions(GUIReceiverFunctions());
        SetGUIWindowScriptFunctions(m_PreviousScripts);
        SetScriptingRuntimeInterface(m_PreviousRuntime);
        gTest = nullptr;
        ManagerTest::TearDown();
    }

    // Makes objects up to the index on demand, so Object(101) on an empty store creates 102. The
    // pointers stay valid because push_back on a deque does not move existing elements. Index 0
    // serves as the style, 1 as the skin and 100 + id as the function of a declared window.
    MonoObject* Object(size_t index)
    {
        while (m_Objects.size() <= index)
            m_Objects.push_back(FakeObject{static_cast<int>(m_Objects.size())});
        return reinterpret_cast<MonoObject*>(&m_Objects[index]);
    }

    // A window the script declares from now on; its function journals "w<id>:<raw event type>" and then
    // runs the body.
    void Declare(int id, const Rectf& rect, WindowBody body = WindowBody())
    {
        // Each id has its own function object, and CallWindowFunction finds the body by that
        // pointer. Window 2 uses Object(102).
        MonoObject* function = Object(100 + static_cast<size_t>(id));
        m_Bodies[function] = body;
        m_Declared.push_back(Declared{id, rect, function});
    }

    // Changes only what the script declares. The window itself stays in the list until a layout
    // pass goes by without it.
    void Undeclare(int id)
    {
        for (size_t i = 0; i < m_Declared.size(); ++i)
            if (m_Declared[i].id == id)
                m_Declared.erase(m_Declared.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Sends one event through the manager. The journals show it arriving as a layout pass followed
    // by a pass of the given type, so with one window still declared its function can run twice.
    void Dispatch(int type, float x = 0.0f, float y = 0.0f)
    {
        GetGUIManager().DispatchEvent(WindowEvent(type, x, y), type != kGUIRepaint);
    }

    // The list as it rests in the manager between dispatches.
    const GUIWindowList* Windows() const { return GetGUIManager().GetKeyboardState().m_Windows; }

    // Window ids front to back.
    std::string Order() const
    {
        std::string text;
        // A manager that has no list yet gives the same empty text as an empty list.
        if (const GUIWindowList* list = Windows())
            for (const GUIWindow* window : list->windows)
                text += (text.empty() ? "" : " ") + std::to_string(window->m_ID);
        return text;
    }

    // Ids of the windows whose functions ran with that event type.
    std::string Ran(int type) const
    {
        // Ids come in the order the functions ran, and a window that ran twice is listed twice.
        // Passes of other types in the same dispatch, such as layout, are left out.
        std::string text;
        for (const Call& call : m_Calls)
            if (call.type == type)
                text += (text.empty() ? "" : " ") + std::to_string(call.id);
        return text;
    }

    // Gives -2 when there is no list at all, to keep that apart from -1, a list in which no window
    // has the focus.
    int Focused() const { return Windows() != nullptr ? Windows()->focusedWindow : -2; }

    // Reading empties the journal, so each check sees only what was added since the last read.
    // Some tests call it just to discard their setup passes.
    std::string Journal()
    {
        std::string text;
        for (const std::string& entry : m_Journal)
            text += (text.empty() ? "" : " ") + entry;
        m_Journal.clear();
        return text;
    }

    // Plays the part of the call into script. It returns false to say that the function ended with
    // an exception, which m_Throws turns on for every window at once.
    static bool CallWindowFunction(MonoObject* function, int id, MonoObject* skin, bool forceRect,
                                   float width, float height, MonoObject* style)
    {
        GUIWindowsTest& test = *gTest;
        GUIState& state = GetGUIState();
        // Leaves before any string or vector is touched, since those would allocate.
        if (test.m_Quiet)
            return true;
        test.m_Journal.push_back("w" + std::to_string(id) + ":" + GUIEventTypeName(state.GetEvent().type));
        EXPECT_EQ(test.Object(1), skin);
        EXPECT_EQ(test.Object(0), style);
        EXPECT_TRUE(forceRect);
        // Recorded before the body runs, so the type is the one that arrived even if the body then
        // marks the event used.
        test.m_Calls.push_back(Call{id, state.GetEvent().type, width, height, state.m_ShowKeyboardFocus,
                                    state.m_ObjectGUIState});
        const auto it = test.m_Bodies.find(function);
        // A window declared without a body is stored with an empty function, which would throw if
        // called.
        if (it != test.m_Bodies.end() && it->second)
            it->second(state, id);
        return !test.m_Throws;
    }

    // Resolves the style object to the native style. The state at the moment of the lookup is kept
    // as the state the background is drawn with, each lookup overwriting the last.
    static const GUIStyle* NativeStyle(MonoObject* style)
    {
        GUIWindowsTest& test = *gTest;
        if (!test.m_Quiet)
        {
            // Counted by event type, so a test can tell in which passes backgrounds were wanted.
            ++test.m_StyleLookups[GetGUIState().GetEvent().type];
            test.m_BackgroundColor = GetGUIState().m_Color;
            test.m_BackgroundEnabled = GetGUIState().m_Enabled;
        }
        return style == test.Object(0) ? &test.m_Style : nullptr;
    }

    // What one window function saw when it was called. objectState is kept for comparing addresses
    // and means something only while its window is still in the list.
    struct Call
    {
        int id;
        int type;
        float width;
        float height;
        int32_t showKeyboardFocus;
        ScriptGUIState* objectState;
    };

    HandleTable m_Handles;
    ScriptingRuntimeInterface* m_PreviousRuntime = nullptr;
    GUIWindowScriptFunctions m_PreviousScripts;
    GUITestReceiver* m_Script = nullptr;
    // Runs at the start of every script pass, before the declarations. Hooks meant for one pass of
    // a dispatch must test the event type themselves.
    std::function<void(GUIState&)> m_BeforeDeclaring;
    std::vector<Declared> m_Declared;
    // Rects answered by DoWindow, by window id and one per pass: index 0 is the layout of the
    // first dispatch, 1 its event pass, 2 the layout of the second.
    std::map<int, std::vector<Rectf>> m_Returned;
    std::map<MonoObject*, WindowBody> m_Bodies;
    std::deque<FakeObject> m_Objects;
    std::vector<std::string> m_Journal;
    std::vector<Call> m_Calls;
    std::map<int, int> m_StyleLookups;
    GUIStyle m_Style;
    // The functions end as a script's that threw.
    bool m_Throws = false;
    // Nothing recorded.
    bool m_Quiet = false;
    GUIContent m_Title;
    // The GUI state as the last background was drawn.
    ColorRGBAf m_BackgroundColor;
    // Starts at a value that is neither enabled nor disabled, so a background that was never
    // looked up cannot pass for either.
    int32_t m_BackgroundEnabled = -1;
};

TEST_F(GUIWindowsTest, AClickFocusesTheFrontWindowUnderThePointerAndAMissFocusesNone)
{
    Declare(1, Rectf(0, 0, 100, 100));
    Declare(2, Rectf(50, 50, 100, 100));
    Dispatch(kGUIRepaint);
    // Made in one pass: both at depth -1, in declaring order.
    EXPECT_EQ("1 2", Order());
    m_BeforeDeclaring = [](GUIState& state)
    {
        if (state.GetEvent().type == kGUILayout)
            GUIWindows::BringWindowToFront(state, 2);
    };
    Dispatch(kGUIRepaint);
    m_BeforeDeclaring = nullptr;
    EXPECT_EQ("2 1", Order());
    Journal();

    // The rows run in sequence and each starts from the order the last one left. That is why the
    // same point, 75,75, hits window 2 in the first row and window 1 in the third: the click at
    // 10,10 has brought window 1 to the front.
    const struct
    {
        float x, y;
        const char* ran;
        int focused;
        const char* order;
    } clicks[] = {
        {75, 75, "2", 2, "2 1"}, // the overlap: the front window, which stays in front
        {10, 10, "1", 1, "1 2"}, // only the back one: it comes to the front
        {75, 75, "1", 1, "1 2"},
        {300, 300, "", -1, "1 2"}, // outside all: no focus, order kept
    };
    for (const auto& click : clicks)
    {
        // Drops the calls of the row before; Ran then picks the mouse-down calls out of this
        // dispatch and ignores its layout calls.
        m_Calls.clear();
        Dispatch(kGUIMouseDown, click.x, click.y);
        EXPECT_EQ(click.ran, Ran(kGUIMouseDown)) << click.x << "," << click.y;
        EXPECT_EQ(click.focused, Focused()) << click.x << "," << click.y;
        EXPECT_EQ(click.order, Order()) << click.x << "," << click.y;
    }
}

TEST_F(GUIWindowsTest, AWindowNotDeclaredInALayoutPassIsGoneWithItsFocus)
{
    Declare(1, Rectf(0, 0, 100, 100));
    Declare(2, Rectf(200, 0, 100, 100));
    // x = 250 lies in window 2, which spans 200 to 300, so the click both focuses it and moves it
    // ahead of window 1.
    Dispatch(kGUIMouseDown, 250, 50);
    EXPECT_EQ(2, Focused());
    EXPECT_EQ("2 1", Order());

    Undeclare(2);
    Dispatch(kGUIRepaint);
    EXPECT_EQ("1", Order());
    EXPECT_EQ(-1, Focused());
    // The window left over is renumbered from 0 instead of keeping the place it had behind window
    // 2.
    EXPECT_EQ(0, Windows()->windows[0]->m_Depth);

    // The focus of a window that stays declared stays too.
    Dispatch(kGUIMouseDown, 50, 50);
    Dispatch(kGUIRepaint);
    EXPECT_EQ(1, Focused());
    // No pass keeps a script object beyond its dispatch.
    EXPECT_EQ(0u, m_Handles.LiveCount());
}

TEST_F(GUIWindowsTest, HandlesLiveFromTheDeclarationToTheEndOfEveryPassButLayout)
{
    GUIState& state = GetGUIState();
    GUIContent title;
    InputEvent& event = state.GetEvent();
    for (int type : {kGUILayout, kGUIRepaint, kGUIMouseDown})
    {
        // The pointer is far outside the 10 by 10 window, so the mouse-down pass has no window to
        // run and must still free the handles.
        event = WindowEvent(type, 500, 500);
        // The passes are driven by hand here, because a dispatch would leave no point between
        // declaring and ending at which to count handles.
        GUIWindows::BeginWindows(state, true);
        GUIWindows::DoWindow(state, 1, Rectf(0, 0, 10, 10), Object(101), title, Object(0), Object(1), true);
        // One handle each for the function, the style and the skin.
        EXPECT_EQ(3u, m_Handles.LiveCount()) << type;
        state.m_Clip.BeginOnGUI(event);
        GUIWindows::EndWindows(state);
        state.m_Clip.EndOnGUI(event);
        // Layout has to keep them: on a mouse event the windows run before the script declares
        // them again, so their functions are reached through what the layout pass stored.
        EXPECT_EQ(type == kGUILayout ? 3u : 0u, m_Handles.LiveCount()) << type;
    }
    // The title is the window's own copy, not the script's string the declaration borrowed.
    const std::u16string text = u"title";
    // The title now points into the storage of text. Owning its characters, as checked below,
    // shows that the window copied them.
    title.m_Text.Borrow(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
    GUIWindows::DoWindow(state, 1, Rectf(0, 0, 10, 10), Object(101), title, Object(0), Object(1), true);
    EXPECT_TRUE(state.m_Windows->Find(1)->m_Title.owns);
    EXPECT_EQ(u"title", state.m_Windows->Find(1)->m_Title.ToU16String());
    // A second declaration drops the handles of the first.
    event = WindowEvent(kGUILayout);
    // The count goes from 3, left by the declaration above, to 2 here with no skin, and to 1 in
    // the next call with the function alone. Handles that were not dropped would add up to 6.
    GUIWindows::DoWindow(state, 1, Rectf(0, 0, 10, 10), Object(101), title, Object(0), nullptr, false);
    GUIWindows::DoWindow(state, 1, Rectf(0, 0, 10, 10), Object(101), title, nullptr, nullptr, false);
    EXPECT_EQ(1u, m_Handles.LiveCount());
}

TEST_F(GUIWindowsTest, EachEventTypeGoesToTheFocusedWindowOrTheOneUnderThePointer)
{
    Declare(1, Rectf(0, 0, 100, 100));
    Declare(2, Rectf(200, 0, 100, 100));
    // Window 1 holds the focus at every event pass; the pointer is over window 2.
    m_BeforeDeclaring = [](GUIState& state)
    {
        // Focus is given back in every layout pass because the mouse-down row moves it to window
        // 2, and the rows after it need window 1 focused again.
        if (state.GetEvent().type == kGUILayout)
            GUIWindows::FocusWindow(state, 1);
    };
    Dispatch(kGUIRepaint);
    const struct
    {
        int type;
        // Id of the one window whose function should run in the event pass: 2 when the pointer
        // decides, 1 when the focus does.
        int runs;
    } cases[] = {{kGUIMouseDown, 2},
                 {kGUIScrollWheel, 2},
                 {kGUIMouseUp, 2},
                 {kGUIMouseMove, 2},
                 {kGUIMouseDrag, 2},
                 {kGUIDragUpdated, 2},
                 {kGUIDragPerform, 2},
                 {15, 2},
                 {kGUIKeyDown, 1},
                 {kGUIKeyUp, 1},
                 {kGUIIgnore, 1},
                 {kGUIUsed, 1},
                 {13, 1},
                 {14, 1},
                 {16, 1}};
    for (const auto& c : cases)
    {
        m_Calls.clear();
        Dispatch(c.type, 250, 50);
        // The layout pass runs both; the event pass one.
        EXPECT_EQ(3u, m_Calls.size()) << c.type;
        EXPECT_EQ(std::to_string(c.runs), Ran(c.type)) << c.type;
    }

    // Repaint draws every window back to front, each over its own background.
    EXPECT_EQ("2 1", Order());
    m_Calls.clear();
    m_StyleLookups.clear();
    Dispatch(kGUIRepaint, 250, 50);
    EXPECT_EQ("1 2", Ran(kGUIRepaint));
    // One lookup for each window. Repaint being the only key in the map shows that the layout pass
    // of the same dispatch asked for no style.
    EXPECT_EQ(2, m_StyleLookups[kGUIRepaint]);
    EXPECT_EQ(1u, m_StyleLookups.size());
    // The pointer over a window uses the mouse.
    EXPECT_TRUE(GUIManager::GetDidGUIUseMouse());
    Dispatch(kGUIRepaint, 500, 500);
    EXPECT_FALSE(GUIManager::GetDidGUIUseMouse());

    // Each function gets its window's size, its own control list, and keyboard focus shown only when
    // its window has the focus.
    for (const Call& call : m_Calls)
    {
        const GUIWindow* window = GetGUIManager().GetKeyboardState().m_Windows->Find(call.id);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(100.0f, call.width);
        EXPECT_EQ(100.0f, call.height);
        // Compares addresses: the control list must be the one inside this very window. The calls
        // come from two dispatches, so the windows must also have survived from one to the next.
        EXPECT_EQ(&window->m_Controls, call.objectState);
        EXPECT_EQ(call.id == 1 ? 1 : 0, call.showKeyboardFocus);
    }
}

TEST_F(GUIWindowsTest, ADraggedWindowKeepsItsRectForOneDeclarationThenTheScriptRules)
{
    const struct
    {
        float scale;
        Vector2f down;
        Vector2f drag;
        Rectf moved;
    } drags[] = {
        {1.0f, Vector2f(20, 15), Vector2f(70, 45), Rectf(60, 40, 100, 80)},
        // Under a GUI matrix scaling by 2 the pointer moves twice as far as the window.
        {2.0f, Vector2f(30, 25), Vector2f(130, 65), Rectf(60, 30, 100, 80)},
    };
    for (const auto& d : drags)
    {
        const float scale = d.scale;
        m_BeforeDeclaring = [scale](GUIState& state)
        {
            Matrix4x4f matrix;
            matrix.SetScale(Vector3f(scale, scale, 1.0f));
            state.m_Clip.SetMatrix(state.GetEvent(), matrix);
        };
        // Cleared so that the second row does not declare window 1 twice, and so that the indexes
        // into m_Returned start from 0 again.
        m_Declared.clear();
        m_Returned.clear();
        Declare(1, Rectf(10, 10, 100, 80),
                [](GUIState& state, int) { GUIWindows::DragWindow(state, Rectf(0, 0, 100, 20)); });
        Dispatch(kGUIMouseDown, d.down.x, d.down.y);
        // The press lands in the 20 high strip passed to DragWindow, which takes the hot control.
        // In the scaled row 30,25 is 15,12.5 in GUI units, or 5,2.5 inside the window.
        EXPECT_NE(0, GetGUIRunState().m_HotControl);
        Dispatch(kGUIMouseDrag, d.drag.x, d.drag.y);
        // The declaration after the drag answers the dragged rect; the next one the script's again.
        ASSERT_EQ(4u, m_Returned[1].size());
        // Index 2 is the layout pass that precedes the drag. Index 3 is the drag pass itself,
        // where the window function has already moved the window by the time the script declares
        // it.
        EXPECT_TRUE(WindowRectIs(m_Returned[1][2], 10, 10, 100, 80)) << scale;
        EXPECT_TRUE(WindowRectIs(m_Returned[1][3], d.moved.x, d.moved.y, d.moved.width, d.moved.height))
            << scale;
        Dispatch(kGUIMouseUp, d.drag.x, d.drag.y);
        EXPECT_EQ(0, GetGUIRunState().m_HotControl);
        // The script still passes 10,10 and never stored the answer it got, so the window is back
        // at the start in the next layout pass.
        EXPECT_TRUE(WindowRectIs(m_Returned[1][4], 10, 10, 100, 80)) << scale;
        Dispatch(kGUIRepaint);
        m_Declared.clear();
        // A pass without declarations removes the window, so the next row begins with a new one.
        Dispatch(kGUIRepaint);
        EXPECT_EQ("", Order());
    }
}

TEST_F(GUIWindowsTest, WithAControlHotInAWindowMovesAndReleasesReachItOutside)
{
    std::vector<std::string> seen;
    int control = 0;
    Declare(1, Rectf(0, 0, 100, 100),
            [&seen, &control](GUIState& state, int)
            {
                // The id is taken in every pass; the hot control has to match it again in later
                // passes for the release to be recognised.
                control = state.GetControlID(7, kFocusNative, nullptr);
                InputEvent& event = state.GetEvent();
                GUIRunState& run = *state.m_EternalGUIState;
                const int type = state.GetEventTypeForControl(event, control);
                // Keeps layout and repaint out of seen, so that it lists mouse events alone.
                if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
                    seen.push_back(GUIEventTypeName(type));
                // Window 1 sits at 0,0, so positions inside it equal those on screen, and the
                // press at 10,10 qualifies.
                if (type == kGUIMouseDown && event.mousePosition.x < 50 && event.mousePosition.y < 50)
                {
                    run.m_HotControl = control;
                    event.type = kGUIUsed;
                }
                else if (type == kGUIMouseUp && run.m_HotControl == control)
                {
                    run.m_HotControl = 0;
                    event.type = kGUIUsed;
                }
            });
    Declare(2, Rectf(250, 250, 100, 100));
    Dispatch(kGUIRepaint);
    Dispatch(kGUIMouseDown, 10, 10);
    EXPECT_EQ(control, GetGUIRunState().m_HotControl);
    // Discards the entries of the repaint and the press, so the journal checked below begins with
    // the drag.
    Journal();

    // Over window 2 and outside window 1, the hot control's window gets them.
    for (int type : {kGUIMouseDrag, kGUIMouseMove, kGUIMouseUp})
        Dispatch(type, 300, 300);
    EXPECT_EQ((std::vector<std::string>{"MouseDown", "MouseDrag", "MouseMove", "MouseUp"}), seen);
    EXPECT_EQ(0, GetGUIRunState().m_HotControl);
    // The script still sees MouseDrag and MouseMove because the control leaves them alone, but it
    // gets Used for the release, which the control consumed before the script ran.
    EXPECT_EQ("script:Layout w1:Layout w2:Layout w1:MouseDrag script:MouseDrag "
              "script:Layout w1:Layout w2:Layout w1:MouseMove script:MouseMove "
              "script:Layout w1:Layout w2:Layout w1:MouseUp script:Used",
              Journal());
    // Nothing hot: the window under the pointer.
    Dispatch(kGUIMouseMove, 300, 300);
    EXPECT_EQ("script:Layout w1:Layout w2:Layout w2:MouseMove script:MouseMove", Journal());
}

TEST_F(GUIWindowsTest, FrontAndBackMoveBeyondZeroAndTheExtremes)
{
    const struct
    {
        int windows;
        bool front;
        int id;
        // Depth right after the call, before any renumbering. Three windows rest at 0, 1 and 2, so
        // going to the front gives 0 - 1 = -1 and going to the back gives 2 + 1 = 3.
        int depth;
        const char* order;
    } cases[] = {
        {1, false, 1, 1, "1"},     {1, true, 1, -1, "1"},    {3, true, 3, -1, "3 1 2"},
        {3, false, 1, 3, "2 3 1"}, {3, true, 9, 0, "1 2 3"}, // no such window: nothing changes
    };
    for (const auto& c : cases)
    {
        m_Declared.clear();
        // With nothing declared, this pass clears out the windows of the previous row.
        Dispatch(kGUIRepaint);
        for (int id = 1; id <= c.windows; ++id)
            Declare(id, Rectf(0, 0, 10, 10));
        Dispatch(kGUIRepaint);
        int seenDepth = 0;
        m_BeforeDeclaring = [&](GUIState& state)
        {
            // Acts in the event pass only, when the layout pass of the same dispatch has already
            // put the depths at 0 upwards.
            if (state.GetEvent().type != kGUIKeyDown)
                return;
            if (c.front)
                GUIWindows::BringWindowToFront(state, c.id);
            else
                GUIWindows::BringWindowToBack(state, c.id);
            const GUIWindow* window = state.m_Windows->Find(c.id);
            seenDepth = window != nullptr ? window->m_Depth : 0;
        };
        Dispatch(kGUIKeyDown);
        // The hook refers to locals of this loop turn and must not run once they are gone.
        m_BeforeDeclaring = nullptr;
        EXPECT_EQ(c.depth, seenDepth) << c.windows << " " << c.front << " " << c.id;
        // The next pass sorts and renumbers from 0.
        Dispatch(kGUIRepaint);
        EXPECT_EQ(c.order, Order()) << c.windows << " " << c.front << " " << c.id;
        EXPECT_EQ(0, Windows()->windows[0]->m_Depth);
        // Depths end at the window count minus one, so moving a window leaves no gap in them.
        EXPECT_EQ(static_cast<int>(c.windows) - 1, Windows()->windows.back()->m_Depth);
    }
}

TEST_F(GUIWindowsTest, DraggingOutsideAWindowFunctionIsRefusedWithAnError)
{
    LogCapture log;
    GUIState& state = GetGUIState();
    state.GetEvent() = WindowEvent(kGUIMouseDown, 5, 5);
    // No window list, then a list but no window function running.
    GUIWindows::DragWindow(state, Rectf(0, 0, 100, 100));
    m_BeforeDeclaring = [](GUIState& inner) { GUIWindows::DragWindow(inner, Rectf(0, 0, 100, 100)); };
    Declare(1, Rectf(200, 200, 10, 10));
    Dispatch(kGUIMouseDown, 5, 5);
    // One from the direct call, and two from the hook, which runs in both the layout and the
    // mouse-down pass.
    EXPECT_EQ(3u, log.CountMessages("Dragwindow can only be called within a window callback"));
    EXPECT_EQ(0, GetGUIRunState().m_HotControl);
    EXPECT_NE(std::string::npos, log.Console().find("Runtime/IMGUI/GUIWindows"));
}

TEST_F(GUIWindowsTest, WindowsDeclaredOrReorderedByAWindowFunctionWaitForTheNextPass)
{
    bool declareMore = true;
    Declare(1, Rectf(0, 0, 10, 10),
            [this, &declareMore](GUIState& state, int)
            {
                // The windows are made once only; declaring them in each layout pass would keep
                // them alive and spoil the final check.
                if (!declareMore || state.GetEvent().type != kGUILayout)
                    return;
                declareMore = false;
                // Enough new windows to move the list's storage, and a reorder, while the pass walks it.
                for (int id = 100; id < 140; ++id)
                    GUIWindows::DoWindow(state, id, Rectf(0, 0, 1, 1), Object(60), GUIContent(), Object(0),
                                         Object(1), true);
                GUIWindows::BringWindowToFront(state, 3);
                GUIWindows::BringWindowToBack(state, 1);
            });
    Declare(2, Rectf(0, 0, 10, 10));
    Declare(3, Rectf(0, 0, 10, 10));
    Dispatch(kGUIRepaint);
    // The layout pass ran the three it started with, once each; the repaint sorted first: 3 to the
    // front, then the new ones, 1 to the back.
    std::string expected = "script:Layout w1:Layout w2:Layout w3:Layout script:Repaint w1:Repaint w2:Repaint";
    // Repaint goes from back to front, so the new windows appear in reverse of their declaring
    // order. Front to back the list is 3, 100 to 139, 2, 1.
    for (int id = 139; id >= 100; --id)
        expected += " w" + std::to_string(id) + ":Repaint";
    expected += " w3:Repaint";
    EXPECT_EQ(expected, Journal());
    // No layout declares the new ones again: the next removes them.
    Dispatch(kGUIRepaint);
    EXPECT_EQ("3 2 1", Order());
}

TEST_F(GUIWindowsTest, AWindowRemovedWhileItsFunctionRunsLivesUntilItReturns)
{
    int idsAfterRemoval = 0;
    Declare(1, Rectf(0, 0, 10, 10));
    Declare(2, Rectf(0, 0, 10, 10),
            [&idsAfterRemoval](GUIState& state, int)
            {
                if (state.GetEvent().type != kGUILayout)
                    return;
                // A nested layout pass inside the function: nothing is declared in it, so every window goes.
                GUIWindows::BeginWindows(state, false);
                GUIWindows::EndWindows(state);
                EXPECT_TRUE(state.m_Windows->windows.empty());
                // The function goes on with its own control list and window.
                idsAfterRemoval = state.GetControlID(5, kFocusKeyboard, nullptr);
                GUIWindows::DragWindow(state, Rectf(0, 0, 10, 10));
            });
    Declare(3, Rectf(0, 0, 10, 10));
    LogCapture log;
    Dispatch(kGUIRepaint);
    EXPECT_GT(idsAfterRemoval, 0);
    // The drag call after the removal was accepted, so the function still counted as running
    // inside a window.
    EXPECT_EQ(0u, log.CountMessages("Dragwindow"));
    // Window 3 was gone before its turn; the repaint's declarations make all three again.
    EXPECT_EQ("script:Layout w1:Layout w2:Layout script:Repaint w3:Repaint w2:Repaint w1:Repaint", Journal());
    // Windows removed in mid-pass are not kept past the dispatch.
    EXPECT_EQ(0u, Windows()->retired.size());
    // Goes through the same removal again, this time on windows that were made by a repaint pass.
    Dispatch(kGUIRepaint);
}

TEST_F(GUIWindowsTest, TabMovesThroughTheFocusedWindowsControlsAndNamesKnowTheirWindow)
{
    std::vector<int> controls;
    Declare(1, Rectf(0, 0, 100, 100),
            [&controls](GUIState& state, int)
            {
                controls.clear();
                // The name goes to the next control that asks for an id, here hint 1, which is why
                // it must match controls[0].
                state.SetNextControlName("first");
                for (int hint = 1; hint <= 3; ++hint)
                    controls.push_back(state.GetControlID(hint, kFocusKeyboard, nullptr));
            });
    int scriptControl = 0;
    // A keyboard control outside any window, there to show that tab does not leave the focused
    // window for it.
    m_BeforeDeclaring = [&scriptControl](GUIState& state)
    { scriptControl = state.GetControlID(42, kFocusKeyboard, nullptr); };
    Dispatch(kGUIMouseDown, 10, 10);
    ASSERT_EQ(1, Focused());
    ASSERT_EQ(3u, controls.size());
    const GUINamedControls* names = GetGUIManager().GetKeyboardState().m_NamedControls;
    ASSERT_NE(nullptr, names);
    ASSERT_EQ(1u, names->count("first"));
    EXPECT_EQ(1, names->at("first").windowID);
    EXPECT_EQ(controls[0], names->at("first").id);

    InputEvent tab = WindowEvent(kGUIKeyDown);
    // Character 9 is the tab. Dispatch cannot carry a character, so the event is built and sent by
    // hand.
    tab.character = 9;
    // Indexes into controls: the first tab takes the first control and the fourth wraps round from
    // the last.
    for (int expected : {0, 1, 2, 0})
    {
        GetGUIManager().DispatchEvent(tab, true);
        EXPECT_EQ(controls[static_cast<size_t>(expected)],
                  GetGUIManager().GetKeyboardState().m_KeyboardControl);
    }
    EXPECT_NE(scriptControl, GetGUIManager().GetKeyboardState().m_KeyboardControl);
}
TEST_F(GUIWindowsTest, AFunctionThatThrowsLeavesNoClipsBehind)
{
    Declare(1, Rectf(0, 0, 100, 100),
            [](GUIState& state, int)
            {
                // Two pushes whose pops the exception skipped.
                for (int i = 0; i < 2; ++i)
                    state.m_Clip.Push(state.GetEvent(), Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0),
                                      false);
            });
    size_t clipsAfter = 0;
    // Layout runs front to back: window 2 after window 1.
    Declare(2, Rectf(0, 0, 100, 100),
            [&clipsAfter](GUIState& state, int)
            {
                // Only layout tells anything here. Repaint runs window 2 first, before window 1
                // has pushed its clips. The count is read before window 2 returns and so shows
                // what window 1 left behind.
                if (state.GetEvent().type == kGUILayout)
                    clipsAfter = state.m_Clip.GetClipCount();
            });
    m_Throws = true;
    LogCapture log;
    Dispatch(kGUIRepaint);
    // The next window starts on the root and its own clip alone; nothing reports unbalanced clips.
    EXPECT_EQ(2u, clipsAfter);
    EXPECT_EQ(0u, log.CountMessages("GUIClip"));
    EXPECT_EQ(0u, GetGUIState().m_Clip.GetClipCount());
}

TEST_F(GUIWindowsTest, WarmWindowPassesDoNotAllocate)
{
    // Window 1 spans x 20 to 50 and window 2 spans 40 to 70, so the pointer at 45 has two
    // candidates. Eight windows with three handles each need 24 slots, well within the 256
    // reserved.
    for (int id = 1; id <= 8; ++id)
        Declare(id, Rectf(20.0f * id, 0, 30, 30));
    // The receiver and the fixture both stop recording, because their strings would be counted as
    // well.
    m_Script->journal = nullptr;
    m_Quiet = true;
    // Lets storage grow to its working size before counting starts.
    for (int type : {kGUIRepaint, kGUIMouseDown, kGUIKeyDown})
        Dispatch(type, 45, 10);
    NewCounter counter;
    for (int frame = 0; frame < 3; ++frame)
        Dispatch(kGUIRepaint, 45, 10);
    EXPECT_EQ(0u, counter.GetCount());
    for (int frame = 0; frame < 3; ++frame)
        Dispatch(kGUIMouseDown, 45, 10);
    // The counter is not reset in between, so this total covers the repaints and the clicks
    // together.
    EXPECT_EQ(0u, counter.GetCount());
    EXPECT_EQ(8u, Windows()->windows.size());
}

TEST_F(GUIWindowsTest, TheBackgroundTakesTheDeclarationsColourAndEnabledAndTheFunctionStartsAfresh)
{
    ColorRGBAf inFunction;
    int32_t enabledInFunction = -1;
    // The script never runs in this test. Declare serves to tie the body to Object(101), the
    // function passed to DoWindow below.
    Declare(1, Rectf(0, 0, 10, 10), [&](GUIState& state, int) {
        inFunction = state.m_Color;
        enabledInFunction = state.m_Enabled;
    });
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetEvent();
    event = WindowEvent(kGUIRepaint);
    state.m_Clip.BeginOnGUI(event);
    const ColorRGBAf red(1, 0, 0, 1);
    state.m_Color = red;
    state.m_Enabled = 0;
    GUIWindows::DoWindow(state, 1, Rectf(0, 0, 10, 10), Object(101), m_Title, Object(0), Object(1), true);
    // Changed after the declaration, so the background can come out red and disabled only if the
    // window kept the state it was declared with. The function should see neither colour, but
    // white and enabled.
    const ColorRGBAf blue(0, 0, 1, 1);
    state.m_Color = blue;
    state.m_Enabled = 1;
    GUIWindows::EndWindows(state);
    state.m_Clip.EndOnGUI(event);

    EXPECT_TRUE(m_BackgroundColor == red);
    EXPECT_EQ(0, m_BackgroundEnabled);
    EXPECT_TRUE(inFunction == ColorRGBAf::white());
    EXPECT_EQ(1, enabledInFunction);
    // The pass puts back what it found.
    EXPECT_TRUE(state.m_Color == blue);
    EXPECT_EQ(1, state.m_Enabled);
}

TEST_F(GUIWindowsTest, WithoutTheScriptCallWindowsSayWhyTheirFunctionsNeverRun)
{
    // Only the style lookup is installed, so backgrounds can be resolved while the functions have
    // no way to be called.
    GUIWindowScriptFunctions none;
    none.nativeStyle = &NativeStyle;
    SetGUIWindowScriptFunctions(none);
    Declare(1, Rectf(0, 0, 10, 10));
    LogCapture log;
    Dispatch(kGUIRepaint);
    Dispatch(kGUIRepaint);
    // Two dispatches make several passes that would each need the call, yet the message is logged
    // once.
    EXPECT_EQ(1u, log.CountMessages("GUI window functions cannot run: no window call was installed"));
    // The window itself stays in the list even though its function cannot run.
    EXPECT_EQ(1u, Windows()->windows.size());
}

} // namespace
