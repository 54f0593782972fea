/*
 * Runs the IMGUI script bindings from managed code and checks both ends. A test calls a static
 * method of the managed class GUICalls by name, unboxes the result and compares it with expected
 * values or with the native GUI state that the call changed. The fixture builds the GUI manager
 * and a fresh GUI state around a test and makes the master event current, so managed code has an
 * event to read and change. Tests that depend on clipping begin the clip stack themselves, and
 * tests that need control ids or names put their calls between BeginOnGUI and EndOnGUI.
 */
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

namespace
{
std::string Text(MonoObject* string)
{
    return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(string));
}

// T must have the size and layout of the managed value, because its bytes are copied straight out
// of the box. A null box gives zeros, so a result of zero alone does not prove that the call
// returned something.
template <class T> T Unbox(MonoObject* boxed)
{
    T value{};
    if (boxed != nullptr)
        std::memcpy(static_cast<void*>(&value), mono_object_unbox(boxed), sizeof(value));
    return value;
}

// Copies the elements out, so the result no longer depends on the managed array when later calls
// allocate. A null array gives an empty vector, which is why callers assert the size before they
// index. T must have the element size of the managed array.
template <class T> std::vector<T> Values(MonoObject* array)
{
    std::vector<T> values;
    MonoArray* items = reinterpret_cast<MonoArray*>(array);
    if (items == nullptr)
        return values;
    for (uintptr_t i = 0; i < GetScriptingArraySize(items); ++i)
        values.push_back(GetScriptingArrayStart<T>(items)[i]);
    return values;
}

// The boxed elements of an object[].
std::vector<MonoObject*> Objects(MonoObject* array)
{
    // A null array ends the loop before its first pass and gives an empty list, so a size
    // assertion catches it.
    std::vector<MonoObject*> objects;
    MonoArray* items = reinterpret_cast<MonoArray*>(array);
    for (uintptr_t i = 0; items != nullptr && i < GetScriptingArraySize(items); ++i)
        objects.push_back(GetScriptingArrayObjectElement(items, i));
    return objects;
}

// Exact comparison works because the tests use whole numbers, which floats hold without rounding.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

::testing::AssertionResult RectIs(const Rectf& actual, float x, float y, float width, float height)
{
    if (SameRect(actual, Rectf(x, y, width, height)))
        return ::testing::AssertionSuccess();
    // Prints the actual numbers alone; the expected ones already stand in the expression text that
    // gtest prints for a failed EXPECT_TRUE.
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                         << actual.height << ")";
}

// Matches on the full "HalvoEngine.<class>::" prefix. The closing "::" matters: without it "GUI"
// would also count the calls of GUIClip and GUIUtility, and "GUIStyle" those of GUIStyleState.
size_t CountOfClass(InternalCallGroup group, const std::string& klass)
{
    const std::string prefix = "HalvoEngine." + klass + "::";
    size_t count = 0;
    for (size_t i = 0; i < group.count; ++i)
        if (std::strncmp(group.entries[i].name, prefix.c_str(), prefix.size()) == 0)
            ++count;
    return count;
}

class GUIBindingsTest : public BindingTest
{
protected:
    // The managed call comes last because it works on the GUI manager and the GUI state that the
    // lines before it set up.
    void SetUp() override
    {
        BindingTest::SetUp();
        InitGUIManager();
        ResetGUIState();
        // Scripts see the master event as the current one, as during a GUI pass.
        Call("MakeMasterEventCurrent");
        // The run-long state outlives every GUI state.
        GetGUIRunState().m_HotControl = 0;
    }

    // The clip stack begun for the current event, the pointer inside its top clip or not.
    void SetMouseInside(bool inside)
    {
        // With inside true, the stack holds just what BeginOnGUI puts there. With inside false, a
        // 1 x 1 clip at (100000, 100000) goes on top, far from the pointer positions used here.
        // Nothing is popped, so clearing the stack is left to the caller or to the state reset.
        GUIState& state = GetGUIState();
        state.m_Clip.BeginOnGUI(state.GetEvent());
        if (!inside)
            state.m_Clip.Push(state.GetEvent(), Rectf(100000, 100000, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    }

    // The order matters: the collection lets finalisers queue the native records of dropped
    // handles, and the queue is then run while the GUI state and manager still exist. Both are
    // torn down after that, and the runtime fixture goes last.
    void TearDown() override
    {
        Call("CollectHandles");
        RunQueuedMainThreadReleases();
        ResetGUIState();
        CleanupGUIManager();
        BindingTest::TearDown();
    }

    // Arguments follow Mono's invoke convention: the address of a value for a value type, the
    // object pointer itself for a string. An empty list is passed as null with a count of 0.
    MonoObject* Call(const char* method, std::initializer_list<void*> args = {})
    {
        std::vector<void*> list(args);
        return CallStatic("GUICalls", method, list.empty() ? nullptr : list.data(), static_cast<int>(list.size()));
    }

    MonoString* String(const char* text) { return ScriptingStringNew(text); }
};

// The class counts add up to the group sizes, 34 + 2 + 18 + 7 + 1 = 62 and 4 + 14 + 26 + 28 = 72.
// So an entry filed under some other class would break a total even if the class counts held.
// Adding a binding means changing both its class count and its group total.
TEST_F(GUIBindingsTest, GroupsHoldTheirClassesCalls)
{
    const InternalCallGroup gui = GetGUIInternalCalls();
    EXPECT_EQ(62u, gui.count);
    const InternalCallGroup style = GetGUIStyleInternalCalls();
    EXPECT_EQ(72u, style.count);
    const struct
    {
        InternalCallGroup group;
        const char* klass;
        size_t count;
    } cases[] = {{gui, "GUI", 34},          {gui, "GUILayoutUtility", 2}, {gui, "GUIUtility", 18},
                 {gui, "GUIClip", 7},       {gui, "GUISettings", 1},      {style, "GUIStyleState", 4},
                 {style, "RectOffset", 14}, {style, "GUIStyle", 26},      {style, "Event", 28}};
    for (const auto& entry : cases)
        EXPECT_EQ(entry.count, CountOfClass(entry.group, entry.klass)) << entry.klass;
}

TEST_F(GUIBindingsTest, PermanentIDsCountUpAndControlIDsShareTheCounter)
{
    const std::vector<int> ids = Values<int>(Call("PermanentIDs"));
    ASSERT_EQ(2u, ids.size());
    // If the first id is n, the second is n + 1 and the counter then stands at n + 2, the number
    // the next control would get.
    EXPECT_EQ(ids[0] + 1, ids[1]);
    EXPECT_EQ(ids[1] + 1, GetGUIRunState().m_NextControlID);
}

TEST_F(GUIBindingsTest, WindowsAreFoundByIdAndMoveOnlyWhenKnown)
{
    int unknown = 77;
    // Asking for a window that does not exist gives the zero rectangle and raises nothing.
    EXPECT_TRUE(RectIs(Unbox<Rectf>(Call("WindowRect", {&unknown})), 0, 0, 0, 0));

    int id = 3;
    Rectf first(10, 20, 100, 50);
    Rectf moved(30, 40, 120, 60);
    // The window ends up with the second rectangle, and the list that holds it exists afterwards,
    // although the test never created one natively.
    EXPECT_TRUE(RectIs(Unbox<Rectf>(Call("MoveWindow", {&id, &first, &moved})), 30, 40, 120, 60));
    ASSERT_NE(nullptr, GetGUIState().m_Windows);
    const GUIWindow* window = GetGUIState().m_Windows->Find(3);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->m_Moved);

    // Moving a window nobody made leaves the list as it was.
    GUIWindows::MoveWindow(GetGUIState(), unknown, moved);
    EXPECT_EQ(nullptr, GetGUIState().m_Windows->Find(unknown));
}

// A lower depth is nearer the front. Bringing a window to the front puts it one below the lowest
// of the others, and sending it to the back puts it above all of them.
TEST_F(GUIBindingsTest, WindowsGoToFrontAndBackByDepth)
{
    GUIState& state = GetGUIState();
    for (int id : {1, 2, 3})
        GUIWindows::DoWindow(state, id, Rectf(0, 0, 10, 10), nullptr, GUIContent(), nullptr, nullptr, false);
    GUIWindows::BringWindowToFront(state, 1);
    // Starting from 0 means that when the other windows have depths of 0 or more, window 1 is
    // expected at -1; if one of them had -2, it would be -3.
    int lowest = 0;
    for (const GUIWindow* window : state.m_Windows->windows)
        if (window->m_ID != 1)
            lowest = std::min(lowest, window->m_Depth);
    EXPECT_EQ(lowest - 1, state.m_Windows->Find(1)->m_Depth);
    GUIWindows::BringWindowToBack(state, 1);
    // Just the order is checked here, not an exact depth, so the step used for the back may change
    // without breaking the test.
    for (const GUIWindow* window : state.m_Windows->windows)
    {
        if (window->m_ID != 1)
        {
            EXPECT_LT(window->m_Depth, state.m_Windows->Find(1)->m_Depth);
        }
    }
}

// The accented letter takes two bytes in UTF-8 but one unit in UTF-16, so a conversion that copied
// bytes would show up in the comparison.
TEST_F(GUIBindingsTest, TooltipsPreferTheMouseTooltipAndEmptyReadsAsNull)
{
    EXPECT_EQ(nullptr, Call("Tooltip"));
    Call("SetTooltip", {String("")});
    EXPECT_EQ(nullptr, Call("Tooltip"));

    Call("SetTooltip", {String("both \xC3\xA9")});
    EXPECT_EQ("both \xC3\xA9", Text(Call("Tooltip")));
    EXPECT_EQ("both \xC3\xA9", Text(Call("MouseTooltip")));

    // Writing the two fields natively gives them different texts, which shows the preference: the
    // mouse text wins while it is set, and after the reset the keyboard text is returned.
    // MouseTooltip has no such fallback and gives null.
    GetGUIState().m_MouseTooltip = u"mouse";
    GetGUIState().m_KeyboardTooltip = u"plain";
    EXPECT_EQ("mouse", Text(Call("Tooltip")));
    GetGUIState().m_MouseTooltip.reset();
    EXPECT_EQ("plain", Text(Call("Tooltip")));
    EXPECT_EQ(nullptr, Call("MouseTooltip"));
}

TEST_F(GUIBindingsTest, ClipConversionsWithAnEmptyStackAndWithAnEntry)
{
    Rectf rect(5, 6, 70, 80);
    // With no clip begun there is nothing to convert against, so both conversions answer with
    // zeros and not with their input.
    EXPECT_TRUE(RectIs(Unbox<Rectf>(Call("UnclipRect", {&rect})), 0, 0, 0, 0));
    Vector2f point(3, 4);
    EXPECT_EQ(0.0f, Unbox<Vector2f>(Call("UnclipPoint", {&point})).x);

    GUIState& state = GetGUIState();
    state.m_Clip.BeginOnGUI(state.GetEvent());
    Rectf area(100, 200, 50, 50);
    Vector2f scroll(-10, -20);
    Call("PushClip", {&area, &scroll});
    // Unclipping adds the clip's position and its scroll: 5 + 100 - 10 = 95 and 6 + 200 - 20 =
    // 186, with the size unchanged. The point goes the same way, 3 + 90 = 93 and 4 + 180 = 184,
    // and ClipPoint below takes the 90 and 180 off again.
    EXPECT_TRUE(RectIs(Unbox<Rectf>(Call("UnclipRect", {&rect})), 95, 186, 70, 80));
    const Vector2f unclipped = Unbox<Vector2f>(Call("UnclipPoint", {&point}));
    EXPECT_EQ(93.0f, unclipped.x);
    EXPECT_EQ(184.0f, unclipped.y);
    Vector2f screen(93, 184);
    const Vector2f clipped = Unbox<Vector2f>(Call("ClipPoint", {&screen}));
    EXPECT_EQ(3.0f, clipped.x);
    EXPECT_EQ(4.0f, clipped.y);
    Call("PopClip");
    // The one clip left is the one from BeginOnGUI; the pop took away just the pushed one.
    EXPECT_EQ(1u, state.m_Clip.GetClipCount());

    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    // Raising the diagonal makes each diagonal entry larger than the sum of the others in its row
    // (41 against 27, for instance), so the matrix has an inverse and is accepted. Without this
    // step it would be the singular matrix used below.
    for (int i = 0; i < 4; ++i)
        matrix.Get(i, i) += 40.0f;
    const Matrix4x4f back = Unbox<Matrix4x4f>(Call("RoundTripMatrix", {&matrix}));
    EXPECT_EQ(0, std::memcmp(matrix.GetPtr(), back.GetPtr(), sizeof(float) * 16));
    // A matrix without an inverse is refused and the last one kept.
    Matrix4x4f singular;
    // The numbers 1 to 16 in order have no inverse: the first and third rows add up to twice the
    // second, as in 1 + 9 = 2 x 5.
    for (int i = 0; i < 16; ++i)
        singular[i] = static_cast<float>(i + 1);
    const Matrix4x4f kept = Unbox<Matrix4x4f>(Call("RoundTripMatrix", {&singular}));
    EXPECT_EQ(0, std::memcmp(matrix.GetPtr(), kept.GetPtr(), sizeof(float) * 16));
}

// Runs three passes over one stack: a pop too many, a push too many, and a push too many under an
// ignored event. The first two log one message each and the third none, so the order of the passes
// fixes the order of the expected messages.
TEST_F(GUIBindingsTest, ClipStackImbalanceIsLogged)
{
    GUIState& state = GetGUIState();
    // The type has to be set because a default event counts as ignored, and the imbalance would
    // then go unreported.
    InputEvent repaint;
    repaint.type = kGUIRepaint;
    state.m_Clip.BeginOnGUI(repaint);
    state.m_Clip.Pop(repaint);
    state.m_Clip.EndOnGUI(repaint);
    state.m_Clip.BeginOnGUI(repaint);
    state.m_Clip.Push(repaint, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    state.m_Clip.EndOnGUI(repaint);
    // An ignored event reports nothing.
    InputEvent ignored;
    state.m_Clip.BeginOnGUI(ignored);
    state.m_Clip.Push(ignored, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    state.m_Clip.EndOnGUI(ignored);

    std::vector<std::string> messages;
    for (const LoggedEntry& entry : Logged())
        messages.push_back(entry.message);
    // A refused pop leaves the stack balanced: nothing more at the end.
    const std::vector<std::string> expected = {
        "Invalid GUIClip stack popping",
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"};
    EXPECT_EQ(expected, messages);
}

TEST_F(GUIBindingsTest, FocusByNameAndAnUnknownNameClearsFocus)
{
    // A window is focused first so that the last check means something: the -1 at the end must
    // come from the unknown name and cannot be a value that was there all along.
    GetGUIState().GetOrCreateWindows().focusedWindow = 9;
    // Names go to controls of an OnGUI call; an id asked for outside one is a bare permanent id.
    ScriptGUIState list;
    GetGUIState().BeginOnGUI(list);
    const std::vector<MonoObject*> result = Objects(Call("FocusByName", {String("field"), String("nobody")}));
    GetGUIState().EndOnGUI();
    ASSERT_EQ(5u, result.size());
    const int id = Unbox<int>(result[0]);
    // The first two numbers must agree and go with the name "field". After "nobody" the number is
    // 0 and the name is empty, so an unknown name drops the earlier focus instead of keeping it.
    EXPECT_EQ(id, Unbox<int>(result[1]));
    EXPECT_EQ("field", Text(result[2]));
    EXPECT_EQ(0, Unbox<int>(result[3]));
    EXPECT_EQ("", Text(result[4]));
    EXPECT_EQ(-1, GetGUIState().m_Windows->focusedWindow);
}

TEST_F(GUIBindingsTest, CopyBufferRoundTrips)
{
    // The euro sign takes three UTF-8 bytes, which tests the conversion both ways; the empty
    // string checks that a buffer can be emptied.
    for (const char* text : {"copied \xE2\x82\xAC", ""})
        EXPECT_EQ(text, Text(Call("CopyBuffer", {String(text)})));
}

TEST_F(GUIBindingsTest, SkinsOutsideTheTableAreNull)
{
    // The small numbers read as null here too; -1 and 1000000 show that a number off either end is
    // answered with null and not with an error.
    for (int number : {0, 1, 2, 3, -1, 1000000})
        EXPECT_TRUE(Unbox<bool>(Call("SkinIsNull", {&number}))) << number;
}

TEST_F(GUIBindingsTest, ColoursAndFlagsReachTheState)
{
    ColorRGBAf colour(0.1f, 0.2f, 0.3f, 0.4f), background(0.5f, 0.6f, 0.7f, 0.8f), content(0.9f, 1.0f, 0.25f, 0.5f);
    // The result mixes the three colours so that each has to arrive in its own place: red and
    // alpha come from the first (0.1, 0.4), green from the second (0.6) and blue from the third
    // (0.25). Two swapped colours would change at least one channel.
    const ColorRGBAf mixed = Unbox<ColorRGBAf>(Call("RoundTripColors", {&colour, &background, &content}));
    EXPECT_EQ(0.1f, mixed.r);
    EXPECT_EQ(0.6f, mixed.g);
    EXPECT_EQ(0.25f, mixed.b);
    EXPECT_EQ(0.4f, mixed.a);
    EXPECT_EQ(0.6f, GetGUIState().m_BackgroundColor.g);

    bool enabled = false, changed = true, mouseUsed = true;
    int depth = 5, hot = 42;
    // The first four results repeat the arguments. The sixth, 2.0, matches no argument, so it
    // comes from the managed method or the state.
    const std::vector<MonoObject*> flags = Objects(Call("Flags", {&enabled, &changed, &depth, &hot, &mouseUsed}));
    ASSERT_EQ(7u, flags.size());
    EXPECT_FALSE(Unbox<bool>(flags[0]));
    EXPECT_TRUE(Unbox<bool>(flags[1]));
    EXPECT_EQ(5, Unbox<int>(flags[2]));
    EXPECT_EQ(42, Unbox<int>(flags[3]));
    EXPECT_TRUE(Unbox<bool>(flags[4]));
    EXPECT_EQ(2.0f, Unbox<float>(flags[5]));
    EXPECT_TRUE(Unbox<bool>(flags[6]));
    EXPECT_EQ(42, GetGUIRunState().m_HotControl);
    // The hot control is in the run state, which outlives a GUI state, so the test puts it back
    // itself.
    GetGUIRunState().m_HotControl = 0;
}

// Plays a mouse press and a release as two separate GUI passes over one button that spans x 10 to
// 110 and y 10 to 40. Each pass returns whether the button was clicked and whether it used the
// event.
TEST_F(GUIBindingsTest, ButtonKeepsItsIdAcrossPassesAndClicksInside)
{
    Rectf rect(10, 10, 100, 30);
    // down point, up point, clicked, events used
    const struct
    {
        Vector2f down;
        Vector2f up;
        bool clicked;
        bool downUsed;
        bool upUsed;
    } cases[] = {{Vector2f(20, 20), Vector2f(30, 25), true, true, true},
                 {Vector2f(20, 20), Vector2f(300, 25), false, true, true},
                 {Vector2f(200, 200), Vector2f(20, 20), false, false, false}};
    // Shared by all six passes, so the button is matched with its earlier entry; the single
    // control counted at the end proves that no pass added another.
    ScriptGUIState objectState;
    GUIState& state = GetGUIState();
    for (const auto& entry : cases)
    {
        int down = kGUIMouseDown, up = kGUIMouseUp;
        Vector2f downAt = entry.down, upAt = entry.up;
        SetMouseInside(true);
        state.BeginOnGUI(objectState);
        const std::vector<bool> pressed = Values<bool>(Call("Button", {&down, &rect, &downAt}));
        state.EndOnGUI();
        // Each pass begins its own clip stack for a new event, so the old stack is cleared first.
        state.m_Clip.Clear();
        SetMouseInside(true);
        state.BeginOnGUI(objectState);
        const std::vector<bool> released = Values<bool>(Call("Button", {&up, &rect, &upAt}));
        state.EndOnGUI();
        state.m_Clip.Clear();
        EXPECT_EQ((std::vector<bool>{false, entry.downUsed}), pressed);
        EXPECT_EQ((std::vector<bool>{entry.clicked, entry.upUsed}), released);
        // The release must let go of the hot control even when it misses the button; otherwise the
        // next case would start with a control still hot.
        EXPECT_EQ(0, GetGUIRunState().m_HotControl);
    }
    EXPECT_EQ(1u, objectState.m_Controls.size());
}

TEST_F(GUIBindingsTest, RectOffsetsGrowAndShrinkRectangles)
{
    int left = 1, right = 2, top = 3, bottom = 4;
    Rectf rect(10, 10, 100, 50);
    const std::vector<Rectf> both = Values<Rectf>(Call("AddRemove", {&left, &right, &top, &bottom, &rect}));
    ASSERT_EQ(2u, both.size());
    // Adding moves the corner out by left and top and grows the size by both sides: 10 - 1 = 9, 10
    // - 3 = 7, 100 + 1 + 2 = 103, 50 + 3 + 4 = 57. Removing does the reverse: 11, 13, 97, 43.
    EXPECT_TRUE(RectIs(both[0], 9, 7, 103, 57));
    EXPECT_TRUE(RectIs(both[1], 11, 13, 97, 43));

    int l = 3, r = 4, t = 0, b = 0;
    // The horizontal sum 3 + 4 = 7 and the vertical sum 0 come first, then the four sides one by
    // one.
    EXPECT_EQ((std::vector<int>{7, 0, 3, 4, 0, 0}), Values<int>(Call("Sums", {&l, &r, &t, &b})));
}

// The managed helpers return "type:message" for a caught exception and an empty string for none. A
// style has eight states and four offsets, so the cases take the first and last valid index and
// then the nearest ones outside.
TEST_F(GUIBindingsTest, StyleRecordsAreReachedOnlyInsideTheStyle)
{
    for (int index : {0, 7})
        EXPECT_EQ("", Text(Call("StyleStateFailure", {&index}))) << index;
    for (int index : {8, -1, 1000})
        EXPECT_EQ("System.IndexOutOfRangeException:Style state index " + std::to_string(index) +
                      " is outside 0 to 7.",
                  Text(Call("StyleStateFailure", {&index})));
    for (int index : {0, 3})
        EXPECT_EQ("", Text(Call("RectOffsetFailure", {&index}))) << index;
    for (int index : {4, -1})
        EXPECT_EQ("System.IndexOutOfRangeException:Rect offset index " + std::to_string(index) +
                      " is outside 0 to 3.",
                  Text(Call("RectOffsetFailure", {&index})));

    EXPECT_EQ((std::vector<int>{5, 9, 0}), Values<int>(Call("PaddingThroughStyle")));
}

// A managed object without a native record must raise a managed exception before the record is
// touched. The text ends at the colon because the exception carries an empty message.
TEST_F(GUIBindingsTest, NullHandlesRaiseAnEmptyNullReference)
{
    EXPECT_EQ("System.NullReferenceException:", Text(Call("NullStyleNameFailure")));
    EXPECT_EQ("System.NullReferenceException:", Text(Call("NullEventFailure")));
    EXPECT_EQ("System.NullReferenceException:", Text(Call("CopyOfNullEventFailure")));
}

TEST_F(GUIBindingsTest, NewRecordsHaveTheirDefaults)
{
    MonoObject* style = Call("NewStyle");
    const GUIStyle* record = static_cast<const GUIStyle*>(GetNativePointerField(style));
    ASSERT_NE(nullptr, record);
    // The managed handle owns the record, so the checks read a copy that stays valid whatever
    // happens to the handle.
    GUIStyle copy(*record);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        const GUIStyleState* state = copy.GetStyleState(i);
        EXPECT_EQ(0, state->m_Background);
        EXPECT_EQ(0.0f, state->m_TextColor.r);
        EXPECT_EQ(0.0f, state->m_TextColor.g);
        EXPECT_EQ(0.0f, state->m_TextColor.b);
        EXPECT_EQ(1.0f, state->m_TextColor.a);
    }
    EXPECT_TRUE(copy.m_Name.empty());
    Call("Release", {style});
    // Releasing also clears the pointer held in the managed object, which is what makes a repeated
    // release harmless.
    EXPECT_EQ(nullptr, GetNativePointerField(style));

    MonoObject* handle = Call("NewEvent");
    const InputEvent* event = static_cast<const InputEvent*>(GetNativePointerField(handle));
    ASSERT_NE(nullptr, event);
    // Type 11 is the one that filtered events turn into in the type tests below, so a new event
    // does nothing until it is given a type.
    EXPECT_EQ(11, event->type);
    EXPECT_EQ(0, event->keyCode);
    EXPECT_EQ(nullptr, event->commandName);
    Call("Release", {handle});
    // A second release finds nothing to free.
    Call("Release", {handle});
}

TEST_F(GUIBindingsTest, FinalisedHandlesFreeTheirOwnRecordsOnTheMainThread)
{
    // Empties the queue first, so that the count taken below covers just the handles dropped by
    // this test.
    RunQueuedMainThreadReleases();
    int count = 10;
    Call("DropHandles", {&count});
    // The finalisers run on the runtime's own thread: they only queue. Borrowed states and offsets queue
    // nothing; the collector scans stacks conservatively, so a stray reference may keep a handle or two.
    Call("CollectHandles");
    const size_t queued = GetQueuedMainThreadReleaseCount();
    // Ten rounds with four owning handles each should queue 40 records; 38 to 41 are accepted.
    EXPECT_GE(queued, 4u * 10u - 2u);
    EXPECT_LE(queued, 4u * 10u + 1u);
    // The run reports how many records it released, which must be all that were queued.
    EXPECT_EQ(queued, RunQueuedMainThreadReleases());
    Call("ForgetKeptStyle");
}

TEST_F(GUIBindingsTest, StyleFieldsRoundTrip)
{
    const std::vector<MonoObject*> fields = Objects(Call("StyleFields", {String("Box")}));
    ASSERT_EQ(6u, fields.size());
    EXPECT_EQ("Box", Text(fields[0]));
    EXPECT_FALSE(Unbox<bool>(fields[1]));
    EXPECT_TRUE(Unbox<bool>(fields[2]));
    EXPECT_EQ(3.0f, Unbox<float>(fields[3]));
    EXPECT_EQ(4.0f, Unbox<float>(fields[4]));
    EXPECT_EQ(0.0f, Unbox<float>(fields[5]));

    // Measuring sees the converted content through the text layout: on a font whose characters advance
    // 10 and whose lines are 20 apart, "abcd" is 40 x 20; padding adds to it.
    RegisterTestClasses({&RegisterClass_Font});
    Font* font = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(font, nullptr);
    font->Reset();
    font->SetFontSize(16);
    font->SetLineSpacing(20.0f);
    font->PostLoad(1);
    for (char c : std::string("abcd"))
        font->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 10, 10), 10.0f, static_cast<uint16_t>(c), false, 0, 0);
    // The font becomes the default so that the style being measured picks it up without naming a
    // font.
    GUIStyle::SetDefaultFont(font->GetInstanceID());
    int none = 0, ten = 10;
    // Two characters at 10 each give 20, four give 40, and the ten units of padding make that 50;
    // one line gives the height of 20.
    const Vector2f shortText = Unbox<Vector2f>(Call("CalcSize", {&none, String("ab")}));
    const Vector2f longText = Unbox<Vector2f>(Call("CalcSize", {&none, String("abcd")}));
    const Vector2f padded = Unbox<Vector2f>(Call("CalcSize", {&ten, String("abcd")}));
    EXPECT_EQ(20.0f, shortText.x);
    EXPECT_EQ(40.0f, longText.x);
    EXPECT_EQ(20.0f, longText.y);
    EXPECT_EQ(longText.x + 10.0f, padded.x);
    // The order protects the font's users: the default is cleared and the cached text layouts are
    // flushed before the font is destroyed, so neither still refers to it.
    GUIStyle::SetDefaultFont(0);
    TextMeshGenerator2::Flush();
    DestroySingleObject(font);
}

TEST_F(GUIBindingsTest, EventFieldsRoundTripAndKeyCodesAreCut)
{
    Vector2f position(12, 34), delta(-1, 2);
    const std::vector<Vector2f> fields = Values<Vector2f>(Call("MouseFields", {&position, &delta}));
    ASSERT_EQ(4u, fields.size());
    EXPECT_EQ(12.0f, fields[0].x);
    EXPECT_EQ(34.0f, fields[0].y);
    EXPECT_EQ(-1.0f, fields[1].x);
    EXPECT_EQ(2.0f, fields[1].y);
    EXPECT_EQ(2.0f, fields[2].x);
    EXPECT_EQ(3.0f, fields[2].y);
    EXPECT_EQ(0.5f, fields[3].x);
    // The last vector carries plain numbers and not a position: 0.5 and the character code of 'x'
    // as a float.
    EXPECT_EQ(static_cast<float>('x'), fields[3].y);

    // The key code is kept in 16 bits, so a larger value loses its upper part: 65537 - 65536 = 1,
    // and -1 becomes 65535.
    const struct
    {
        int value;
        int stored;
    } keys[] = {{65, 65}, {65537, 1}, {65535, 65535}, {-1, 65535}};
    for (const auto& key : keys)
    {
        int value = key.value;
        EXPECT_EQ(key.stored, Unbox<int>(Call("KeyCodeAfter", {&value}))) << key.value;
    }

    const std::vector<MonoObject*> names = Objects(Call("CommandNames", {String("Copy")}));
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("", Text(names[0]));
    EXPECT_EQ("Copy", Text(names[1]));
    EXPECT_EQ("", Text(names[2]));
}

// With the GUI disabled, types 0 and 4 turn into 11 while 7, 8 and 12 pass. With the pointer
// outside the clip, types 0, 1, 9 and 10 turn into 11 and the rest of the listed ones pass.
TEST_F(GUIBindingsTest, EventTypesAreFilteredByTheGUIState)
{
    // raw type, GUI enabled, pointer inside the clip, expected type; hot control 0, so the type for a control
    // is the same.
    const struct
    {
        int raw;
        bool enabled;
        bool passAll;
        int type;
    } cases[] = {{0, false, true, 11}, {4, false, true, 11}, {7, false, true, 7},   {8, false, true, 8},
                 {12, false, true, 12}, {0, true, true, 0},   {9, true, true, 9},    {0, true, false, 11},
                 {1, true, false, 11},  {9, true, false, 11}, {10, true, false, 11}, {2, true, false, 2},
                 {4, true, false, 4},   {7, true, false, 7},  {11, true, false, 11}, {12, true, false, 12},
                 {20, true, false, 20}};
    for (const auto& entry : cases)
    {
        SetMouseInside(entry.passAll);
        int raw = entry.raw;
        bool enabled = entry.enabled;
        int control = 5;
        const std::vector<int> types = Values<int>(Call("Types", {&raw, &enabled, &control}));
        ASSERT_EQ(3u, types.size());
        EXPECT_EQ(entry.raw, types[0]);
        EXPECT_EQ(entry.type, types[1]) << entry.raw << " " << entry.enabled << " " << entry.passAll;
        EXPECT_EQ(entry.type, types[2]) << entry.raw << " " << entry.enabled << " " << entry.passAll;
    }

    // Both types read 12 afterwards, a type that the table above shows passing through a disabled
    // GUI unchanged.
    EXPECT_EQ((std::vector<int>{12, 12}), Values<int>(Call("UseWhileDisabled")));
}

// With control 5 hot and control 6 holding the keyboard, the same event reads differently for
// different controls. The pointer stays outside the clip, so a mouse event that gets through does
// so because of the hot control.
TEST_F(GUIBindingsTest, TypesForAControlFollowTheHotAndKeyboardControls)
{
    GUIState& state = GetGUIState();
    GetGUIRunState().m_HotControl = 5;
    state.m_KeyboardControl = 6;
    SetMouseInside(false);
    // raw type, control, enabled, expected
    const struct
    {
        int raw;
        int control;
        bool enabled;
        // Mouse type 0 reaches control 5 but not 7, and disabling the GUI takes it from 5 as well.
        // Key type 4 reaches both the hot and the keyboard control, not 7. Type 9 passes even for
        // control 7, although the previous test filters it outside the clip when nothing is hot.
        int type;
    } cases[] = {{0, 5, true, 0},  {0, 7, true, 11}, {3, 5, true, 3},  {0, 5, false, 11}, {4, 5, true, 4},
                 {4, 6, true, 4},  {4, 7, true, 11}, {6, 7, false, 11}, {7, 7, true, 7},  {9, 7, true, 9}};
    for (const auto& entry : cases)
    {
        int raw = entry.raw;
        bool enabled = entry.enabled;
        int control = entry.control;
        const std::vector<int> types = Values<int>(Call("Types", {&raw, &enabled, &control}));
        ASSERT_EQ(3u, types.size());
        EXPECT_EQ(entry.type, types[2]) << entry.raw << " " << entry.control << " " << entry.enabled;
    }
    GetGUIRunState().m_HotControl = 0;
}
} // namespace
