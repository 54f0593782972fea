/*
 * Drives the input manager through whole frames by hand and checks what its getters, axes and
 * stored bytes show. Tests feed raw state through the setters, call ProcessInput to turn it into
 * axis values, read the results and then, where edges matter, call InputEndFrame. Key axes also
 * depend on the game clock, so their tests create a time manager and set the frame length before
 * ProcessInput. Settings data is built as bytes with button names in it, read into the manager and
 * written back, which ties the name table, the axis fields and the type tree to one layout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// An axis as the settings file stores it: button names, not codes.
struct StoredAxis
{
    // The seven strings are stored in exactly this order, negative button before positive. The
    // brace initializers in the tests rely on it too.
    std::string name;
    std::string descriptive;
    std::string descriptiveNegative;
    std::string negative;
    std::string positive;
    std::string altNegative;
    std::string altPositive;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    // The axis tests use 0 for keys and buttons, 1 for the mouse and 2 for a joystick axis.
    int type;
    int axis;
    // Row 0 reads the combined joysticks, and rows 1 to 11 read a single one.
    int joyNum;
};

// Builds the bytes of a manager that holds these axes: a count, then for each axis seven strings,
// three floats, two bools and three integers. The order and the alignment must match the manager's
// own transfer, because one test compares these bytes with what the manager writes.
dynamic_array<uint8_t> AxesData(const std::vector<StoredAxis>& axes)
{
    ObjectDataWriter writer;
    writer.WriteCount(axes.size());
    for (const StoredAxis& a : axes)
    {
        // Walking pointers to the members keeps the stored order in one place. Each string is
        // followed by an alignment, since its length can leave the position uneven.
        for (const std::string* text : {&a.name, &a.descriptive, &a.descriptiveNegative, &a.negative,
                                        &a.positive, &a.altNegative, &a.altPositive})
        {
            writer.WriteString(*text);
            writer.Align();
        }
        writer.WriteFloat(a.gravity);
        writer.WriteFloat(a.dead);
        writer.WriteFloat(a.sensitivity);
        writer.WriteBool(a.snap);
        writer.WriteBool(a.invert);
        // The two bools sit side by side and only the second is followed by padding. The type tree
        // test expects the same: invert aligns, snap does not.
        writer.Align();
        writer.WriteSInt32(a.type);
        writer.WriteSInt32(a.axis);
        writer.WriteSInt32(a.joyNum);
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    dynamic_array<uint8_t> data;
    // The writer finishes into a std::vector while the object reader takes a dynamic_array, so the
    // bytes are copied over.
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

// Copies into a std::vector so that EXPECT_EQ can compare two byte buffers and print them when
// they differ.
std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Registers both manager classes but creates only the input manager in SetUp. A test that needs
// frame times calls CreateTimeManager first, which leaves room for a test of the case without a
// clock.
class InputManagerTest : public ManagerTest
{
protected:
    InputManagerTest() : ManagerTest({&RegisterClass_InputManager, &RegisterClass_TimeManager}) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_Input
        // without checking it.
        ASSERT_NE(m_Input, nullptr);
    }

    void CreateTimeManager()
    {
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        ASSERT_NE(m_Time, nullptr);
    }

    // Drives the game clock so that the current frame lasts exactly deltaTime seconds.
    void SetDeltaTime(float deltaTime)
    {
        // The first call gives a known starting time and the second moves on by the wanted step. A
        // double holds 10 plus a float step such as 0.1f without rounding, which is why the check
        // below can ask for exact equality.
        m_Time->SetTime(10.0);
        m_Time->SetTime(10.0 + static_cast<double>(deltaTime));
        ASSERT_EQ(m_Time->GetDeltaTime(), deltaTime);
    }

    // The only axis of the manager.
    InputAxis& OnlyAxis(const InputAxis& axis)
    {
        // Replaces the whole axis list with one copy of the argument. The returned reference
        // points into the manager's vector, so the next call, or anything else that refills the
        // list, may leave it dangling; tests take a new one for each case.
        m_Input->GetAxes().assign(1, axis);
        return m_Input->GetAxes()[0];
    }

    InputManager* m_Input = nullptr;
    // Null until CreateTimeManager has run, and SetDeltaTime uses it without a check.
    TimeManager* m_Time = nullptr;
};

TEST_F(InputManagerTest, RegisteredInSlotOneAndStartsAtRest)
{
    ExpectRegisteredManager(*m_Input, 13, "InputManager", CLASS_GlobalGameManager);
    EXPECT_EQ(GetInputManager(), m_Input);

    // A new manager already carries the 15 default axes, which DefaultAxes compares one by one.
    EXPECT_EQ(m_Input->GetAxes().size(), 15u);
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_FALSE(m_Input->GetTextFieldInput());
    for (int code = 0; code < kKeyCodeCount; ++code)
        ASSERT_FALSE(m_Input->GetKey(code) || m_Input->GetKeyDown(code) || m_Input->GetKeyUp(code)) << code;
    for (int row = 0; row < kJoystickRowCount; ++row)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            ASSERT_EQ(m_Input->GetJoystickPosition(row, axis), 0.0f);
}

// Checks the name table in both directions. Joystick button codes follow 330 + 20 * row + button,
// so "joystick 2 button 1" is 330 + 40 + 1 = 371, and row 11 button 19 ends the table at 569.
TEST_F(InputManagerTest, KeyNames)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {8, "backspace"},
        {13, "return"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {92, "\\"},
        {96, "`"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {270, "[+]"},
        {271, "enter"},
        {272, "equals"},
        {273, "up"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        // Joystick buttons: row 0 is any joystick, rows 1 to 11 name row and button.
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {371, "joystick 2 button 1"},
        {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
    }
    // Codes without a name give an empty string, whether they are gaps inside the table, negative
    // or far past its end. 65 and 90 are among them because letters are named in lower case only.
    for (int unnamed :
         {0, 7, 10, 11, 14, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570, 100000, -1, INT_MIN})
        EXPECT_EQ(KeyToString(unnamed), "") << unnamed;
    // Lookup is case sensitive and code 0 means no key. The numbered names fail just past their
    // last valid number, and row 0 is written without a number, so "joystick 0 button 0" is
    // unknown too.
    for (const char* unknown : {"", "Space", "LEFT CTRL", "A", "joystick button 20", "joystick 12 button 0",
                                "joystick 0 button 0", "mouse 7", "f16", "%"})
        EXPECT_EQ(StringToKey(unknown), 0) << unknown;

    // 238 fixed names and 240 joystick buttons, each unique and read back to its code.
    std::set<std::string> names;
    // Counting the named codes apart from the set exposes duplicates: two codes with one name
    // would leave the set smaller than the count.
    int named = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string& name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        names.insert(name);
        EXPECT_EQ(StringToKey(name), code) << name;
    }
    EXPECT_EQ(named, 478);
    EXPECT_EQ(names.size(), 478u);
}

// The steps run in order on one key, and each starts from the held state the previous one left. An
// edge is reported only when the held state changes, so repeating a press or a release gives none.
TEST_F(InputManagerTest, KeyStateThroughFrames)
{
    const int space = StringToKey("space");
    struct Step
    {
        const char* what;
        // An empty list means the frame passes without any key event.
        std::vector<bool> changes; // SetKeyState calls within the frame
        bool key, down, up;
    };
    const Step steps[] = {
        {"pressed and released in one frame still reads as held", {true, false}, true, true, true},
        {"nothing happens", {}, false, false, false},
        {"pressed", {true}, true, true, false},
        {"still held, no new edge", {true}, true, false, false},
        {"held, untouched", {}, true, false, false},
        {"released", {false}, false, false, true},
        {"released again: no edge", {false}, false, false, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (bool down : step.changes)
            m_Input->SetKeyState(space, down);
        // The getters are read before InputEndFrame because that call drops the edges and the held
        // reading of a tap.
        EXPECT_EQ(m_Input->GetKey(space), step.key);
        EXPECT_EQ(m_Input->GetKeyDown(space), step.down);
        EXPECT_EQ(m_Input->GetKeyUp(space), step.up);
        m_Input->InputEndFrame();
    }
}

// A press and release between two ProcessInput calls must not be lost. The key still counts as
// held for that frame, so the axis moves by sensitivity times delta, 2 * 0.25 = 0.5, with a raw
// value of 1.
TEST_F(InputManagerTest, KeyTappedInsideOneFrameMovesTheAxisForThatFrame)
{
    CreateTimeManager();
    SetDeltaTime(0.25f);
    InputAxis jump("Jump");
    jump.positiveButton = StringToKey("space");
    jump.sensitivity = 2.0f;
    jump.gravity = 2.0f;
    InputAxis& axis = OnlyAxis(jump);

    m_Input->SetKeyState(jump.positiveButton, true);
    m_Input->SetKeyState(jump.positiveButton, false);
    m_Input->ProcessInput();
    EXPECT_FLOAT_EQ(axis.value, 0.5f);
    EXPECT_EQ(axis.rawValue, 1.0f);
    m_Input->InputEndFrame();

    // The tap is gone after the frame end, so gravity takes over: 2 * 0.25 = 0.5 brings the value
    // back to exactly 0.
    m_Input->ProcessInput();
    EXPECT_EQ(axis.value, 0.0f);
    EXPECT_EQ(axis.rawValue, 0.0f);
}

TEST_F(InputManagerTest, KeyCodesAndMouseButtonsOutsideTheTableAreRefused)
{
    // Joystick button 0 and the last code are held: neither may be reached by a bad mouse button.
    m_Input->SetKeyState(kJoystickButtonFirstKey, true);
    m_Input->SetKeyState(kKeyCodeCount - 1, true);
    const Vector3f delta(1.0f, 2.0f, 3.0f);
    // A delta that is not zero lets the check after the loops notice a stray write into it.
    m_Input->SetMouseDelta(delta);
    for (int code : {-1, -32, 570, 571, 576, 1000, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(code);
        LogCapture log;
        m_Input->SetKeyState(code, true);
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKey(code));
        EXPECT_FALSE(m_Input->GetKeyDown(code));
        EXPECT_FALSE(m_Input->GetKeyUp(code));
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // Two entries for two SetKeyState calls: each refused set logs an error, while the three
        // getters return false without logging.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message,
                  "Key code " + std::to_string(code) + " is outside 0 to 569 and was ignored.");
        EXPECT_EQ(entries[0].type, kLogTypeError);
    }
    // Mouse button n is key code 323 + n, so button 7 would land on 330, the joystick button held
    // above. Without a range check on the button itself, GetMouseButton(7) would return true.
    for (int button : {-1, 7, 8, INT_MAX, INT_MIN})
    {
        EXPECT_FALSE(m_Input->GetMouseButton(button)) << button;
        EXPECT_FALSE(m_Input->GetMouseButtonDown(button)) << button;
        EXPECT_FALSE(m_Input->GetMouseButtonUp(button)) << button;
    }
    // Nothing around the bit sets was touched, and no valid code changed.
    EXPECT_EQ(m_Input->GetMouseDelta(), delta);
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        // Only the two keys pressed at the start may read as held. Neither was released, so no
        // code may show an up edge either.
        const bool held = code == kJoystickButtonFirstKey || code == kKeyCodeCount - 1;
        ASSERT_EQ(m_Input->GetKey(code), held) << code;
        ASSERT_FALSE(m_Input->GetKeyUp(code)) << code;
    }

    // Button 6 is code 329, the last one before the joystick buttons, so it checks the upper end
    // of the accepted range.
    m_Input->SetKeyState(kMouseButtonFirstKey + 6, true);
    EXPECT_TRUE(m_Input->GetMouseButton(6));
    EXPECT_TRUE(m_Input->GetMouseButtonDown(6));
    m_Input->SetKeyState(kMouseButtonFirstKey + 6, false);
    EXPECT_TRUE(m_Input->GetMouseButtonUp(6));
}

// Fixes the default axis list, including its order. Horizontal, Vertical, Fire1 to Fire3 and Jump
// each occur twice, once for keyboard or mouse buttons and once for the joystick, so a name alone
// does not identify an axis.
TEST_F(InputManagerTest, DefaultAxes)
{
    struct Expected
    {
        const char* name;
        int type;
        // Buttons are listed by name and compared through KeyToString, so an empty string here
        // means that no key is assigned.
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    };
    const Expected expected[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    };

    // Whatever was loaded or changed before, Reset leaves exactly the defaults.
    ASSERT_TRUE(ReadObjectFromVector(
        *m_Input, AxesData({{"Custom", "", "", "", "q", "", "", 1, 0.5f, 2, false, false, 0, 0, 3}})));
    // Confirms that the loaded list replaced the defaults; otherwise the Reset below would have
    // nothing to restore.
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    m_Input->SetCompositionString("ka");
    m_Input->Reset();
    EXPECT_EQ(m_Input->GetCompositionString(), "");

    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    // This has to be fatal, because the loop uses the same index for the manager's list and the
    // expected table.
    ASSERT_EQ(axes.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const InputAxis& a = axes[i];
        EXPECT_EQ(a.m_Name, e.name);
        EXPECT_EQ(a.descriptiveName, "");
        EXPECT_EQ(a.descriptiveNegativeName, "");
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(KeyToString(a.positiveButton), e.positive);
        EXPECT_EQ(KeyToString(a.negativeButton), e.negative);
        EXPECT_EQ(KeyToString(a.altPositiveButton), e.altPositive);
        EXPECT_EQ(KeyToString(a.altNegativeButton), e.altNegative);
        EXPECT_EQ(a.gravity, e.gravity);
        EXPECT_EQ(a.dead, e.dead);
        EXPECT_EQ(a.sensitivity, e.sensitivity);
        EXPECT_EQ(a.snap, e.snap);
        EXPECT_EQ(a.invert, e.invert);
        EXPECT_EQ(a.axis, e.axis);
        // Row 0 lets the default joystick axes follow the combined row instead of one particular
        // joystick.
        EXPECT_EQ(a.joyNum, 0);
        EXPECT_EQ(a.value, 0.0f);
        EXPECT_EQ(a.rawValue, 0.0f);
    }
}

// The stored form holds button names and the axis in memory holds codes, so reading and writing
// both go through the name table. The test covers known names, unknown names and codes that have
// no name.
TEST_F(InputManagerTest, AxesMoveAsNamesInTheSettingsData)
{
    const StoredAxis stored[] = {
        {"Steer", "Right", "Left", "left", "right", "a", "d", 3, 0.25f, 3, true, false, 0, 0, 0},
        {"Stick", "", "", "", "joystick 3 button 7", "", "mouse 6", 0, 0.19f, 1, false, true, 2, 4, 2},
    };
    const dynamic_array<uint8_t> data = AxesData({stored[0], stored[1]});
    ASSERT_TRUE(ReadObjectFromVector(*m_Input, data));
    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].m_Name, "Steer");
    EXPECT_EQ(axes[0].descriptiveName, "Right");
    EXPECT_EQ(axes[0].descriptiveNegativeName, "Left");
    // Each button has its own code, so a swap of the positive and negative strings or of their
    // alternates would show here.
    EXPECT_EQ(axes[0].negativeButton, 276);
    EXPECT_EQ(axes[0].positiveButton, 275);
    EXPECT_EQ(axes[0].altNegativeButton, 97);
    EXPECT_EQ(axes[0].altPositiveButton, 100);
    EXPECT_EQ(axes[0].dead, 0.25f);
    EXPECT_TRUE(axes[0].snap);
    // Row 3, button 7 gives 330 + 60 + 7 = 397.
    EXPECT_EQ(axes[1].positiveButton, 330 + 20 * 3 + 7);
    EXPECT_EQ(axes[1].altPositiveButton, 329);
    EXPECT_TRUE(axes[1].invert);
    EXPECT_EQ(axes[1].type, 2);
    EXPECT_EQ(axes[1].axis, 4);
    EXPECT_EQ(axes[1].joyNum, 2);

    // Known names write back byte for byte.
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Input, written));
    EXPECT_EQ(ToVector(written), ToVector(data));

    // Names that differ in case, or name nothing, read as no key; unnamed codes write as "".
    StoredAxis odd = stored[0];
    // "Left" differs from the valid "left" only in its first letter and still reads as no key.
    odd.negative = "Left";
    odd.positive = "RIGHT";
    odd.altNegative = "%";
    odd.altPositive = "no such key";
    ASSERT_TRUE(ReadObjectFromVector(*m_Input, AxesData({odd})));
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    const InputAxis& read = m_Input->GetAxes()[0];
    EXPECT_EQ(read.negativeButton, 0);
    EXPECT_EQ(read.positiveButton, 0);
    EXPECT_EQ(read.altNegativeButton, 0);
    EXPECT_EQ(read.altPositiveButton, 0);

    // Codes 37 and 65 lie inside the table without a name and 100000 lies outside it. The fourth
    // button keeps the 0 it got from the unknown name, so every button must be written as an empty
    // string.
    m_Input->GetAxes()[0].negativeButton = 37;
    m_Input->GetAxes()[0].positiveButton = 65;
    m_Input->GetAxes()[0].altPositiveButton = 100000;
    StoredAxis expected = odd;
    expected.negative = expected.positive = expected.altNegative = expected.altPositive = "";
    ASSERT_TRUE(WriteObjectToVector(*m_Input, written));
    EXPECT_EQ(ToVector(written), ToVector(AxesData({expected})));
}

// Checks the layout description that goes with the bytes from AxesData. The axis is examined
// twice, inside the manager's vector and on its own, because the vector hides which flags the
// fields set themselves.
TEST_F(InputManagerTest, TypeTreeOfTheAxes)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "InputManager");
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& axes = tree.m_Children.front();
    EXPECT_EQ(axes.m_Name, "m_Axes");
    EXPECT_EQ(axes.m_Type, "vector");
    EXPECT_EQ(axes.m_MetaFlag & 2048u, 2048u);
    const TypeTree* inManager = tree.FindChildByPath("m_Axes.Array.data");
    ASSERT_NE(inManager, nullptr);
    EXPECT_EQ(inManager->m_Type, "InputAxis");
    EXPECT_EQ(inManager->m_Version, 3);
    // Inside the vector every field inherits its 2048.
    for (const TypeTree& child : inManager->m_Children)
        EXPECT_EQ(child.m_MetaFlag & 2048u, 2048u) << child.m_Name;

    // The axis on its own shows its fields' own flags.
    TypeTree axisTree;
    TypeTreeTransfer transfer(axisTree, 0, nullptr, 0);
    InputAxis axis;
    transfer.Transfer(axis, "Base");
    EXPECT_EQ(axisTree.m_Type, "InputAxis");
    EXPECT_EQ(axisTree.m_Version, 3);
    // These two nodes differ in their 2048 flag, inherited in one and absent in the other, and
    // still compare equal, so the comparison does not depend on that flag.
    EXPECT_TRUE(CompareTypeTrees(axisTree.m_Children.front(), inManager->m_Children.front()));

    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlag;
        // True where the field is followed by padding: the seven strings and invert, at the same
        // places where AxesData calls Align.
        bool aligns;
    };
    const Field fields[] = {
        {"m_Name", "string", 0, true},
        {"descriptiveName", "string", 0, true},
        {"descriptiveNegativeName", "string", 0, true},
        {"negativeButton", "string", 2048, true},
        {"positiveButton", "string", 2048, true},
        {"altNegativeButton", "string", 0, true},
        {"altPositiveButton", "string", 0, true},
        {"gravity", "float", 0, false},
        {"dead", "float", 0, false},
        {"sensitivity", "float", 2048, false},
        {"snap", "bool", 0, false},
        {"invert", "bool", 0, true},
        {"type", "SInt32", 2048, false},
        {"axis", "SInt32", 0, false},
        {"joyNum", "SInt32", 0, false},
    };
    ASSERT_EQ(axisTree.m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    ASSERT_EQ(inManager->m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    // The alignment bits are masked out of the flag comparison and the align flag is checked
    // separately, so the metaFlag column holds only the remaining bits.
    const uint32_t alignBits = TypeTree::kAlignBytesFlag | TypeTree::kAnyChildUsesAlignBytesFlag;
    // The index advances in step with the children, so the order of the fields is checked along
    // with their names.
    size_t i = 0;
    for (const TypeTree& child : axisTree.m_Children)
    {
        const Field& f = fields[i++];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(child.m_Name, f.name);
        EXPECT_EQ(child.m_Type, f.type);
        EXPECT_EQ(child.m_MetaFlag & ~alignBits, f.metaFlag);
        EXPECT_EQ((child.m_MetaFlag & TypeTree::kAlignBytesFlag) != 0, f.aligns);
    }
}

// Runs single frames of key smoothing from a chosen starting value, then four linked frames. The
// raw value is the direction of the held keys, while the value approaches it by sensitivity and
// falls back to 0 by gravity, both scaled by the frame time.
TEST_F(InputManagerTest, KeyAxisWithDrivenClock)
{
    CreateTimeManager();
    const int pos = StringToKey("right");
    const int neg = StringToKey("left");
    const int altPos = StringToKey("d");
    struct Case
    {
        const char* what;
        float sensitivity, gravity;
        bool snap, invert;
        // The value left over from an earlier frame, in stored form: for an inverted axis it is
        // already negated.
        float start;
        bool posHeld, negHeld, altPosHeld;
        float dt;
        float value, rawValue;
    };
    // Reversing without snap, for example: -0.5 plus 1 * 0.25 gives -0.25, and as that is still
    // negative, gravity adds 0.5 * 0.25 for -0.125. From -0.125 the first step already reaches
    // 0.125, so gravity adds nothing. Snap instead stops at 0 for the frame. Inverted, a stored
    // -0.25 is smoothed as 0.25 to 0.5 and stored as -0.5.
    const Case cases[] = {
        {"positive rises by sensitivity x dt", 3, 3, false, false, 0, true, false, false, 0.25f, 0.75f, 1},
        {"alternate key counts as positive", 3, 3, false, false, 0, false, false, true, 0.25f, 0.75f, 1},
        {"positive clamps at 1", 3, 3, false, false, 0.5f, true, false, false, 0.25f, 1, 1},
        {"negative falls and clamps at -1", 3, 3, false, false, -0.5f, false, true, false, 0.25f, -1, -1},
        {"snap jumps to 0 when reversing", 3, 3, true, false, -0.5f, true, false, false, 0.25f, 0, 1},
        {"snap mirrored", 3, 3, true, false, 0.5f, false, true, false, 0.25f, 0, -1},
        {"no snap: sensitivity, then gravity while still negative", 1, 0.5f, false, false, -0.5f, true, false,
         false, 0.25f, -0.125f, 1},
        {"no snap: gravity not added once past 0", 1, 4, false, false, -0.125f, true, false, false, 0.25f,
         0.125f, 1},
        {"no snap mirrored", 1, 0.5f, false, false, 0.5f, false, true, false, 0.25f, 0.125f, -1},
        {"both held: value stays, raw 0", 3, 3, false, false, 0.3f, true, true, false, 0.25f, 0.3f, 0},
        {"released: gravity toward 0", 1, 1, false, false, 0.75f, false, false, false, 0.25f, 0.5f, 0},
        {"released: gravity stops at 0", 1, 2, false, false, 0.3f, false, false, false, 0.25f, 0, 0},
        {"released negative: gravity stops at 0", 1, 2, false, false, -0.3f, false, false, false, 0.25f, 0,
         0},
        {"released without gravity: stays", 1, 0, false, false, 0.3f, false, false, false, 0.25f, 0.3f, 0},
        // Inverted: smoothing runs on the uninverted value, stored negated.
        {"inverted positive", 1, 1, false, true, -0.25f, true, false, false, 0.25f, -0.5f, -1},
        {"inverted released", 1, 1, false, true, -0.5f, false, false, false, 0.25f, -0.25f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetDeltaTime(c.dt);
        InputAxis config("Test");
        config.positiveButton = pos;
        config.negativeButton = neg;
        config.altPositiveButton = altPos;
        config.sensitivity = c.sensitivity;
        config.gravity = c.gravity;
        config.snap = c.snap;
        config.invert = c.invert;
        config.value = c.start;
        InputAxis& axis = OnlyAxis(config);
        // Each case sets the three keys explicitly, which also releases those still held from the
        // case before.
        m_Input->SetKeyState(pos, c.posHeld);
        m_Input->SetKeyState(neg, c.negHeld);
        m_Input->SetKeyState(altPos, c.altPosHeld);
        m_Input->ProcessInput();
        EXPECT_FLOAT_EQ(axis.value, c.value);
        EXPECT_EQ(axis.rawValue, c.rawValue);
        // Needed between cases: without it, a key pressed in one case and released in the next
        // would look like a tap inside one frame and still read as held.
        m_Input->InputEndFrame();
    }

    // Frame after frame, the clock's delta drives the value.
    InputAxis& horizontal = OnlyAxis(InputAxis("Horizontal"));
    horizontal.positiveButton = pos;
    horizontal.sensitivity = 2;
    m_Input->SetKeyState(pos, true);
    // With sensitivity 2 the steps are 0.2, 0.2, 0.5 and 1.0, so the sums are 0.2, 0.4, 0.9 and
    // then 1.9, clamped to 1.
    const float expected[] = {0.2f, 0.4f, 0.9f, 1.0f};
    const float deltas[] = {0.1f, 0.1f, 0.25f, 0.5f};
    for (int frame = 0; frame < 4; ++frame)
    {
        SetDeltaTime(deltas[frame]);
        m_Input->ProcessInput();
        EXPECT_FLOAT_EQ(horizontal.value, expected[frame]) << frame;
    }
}

// Without a clock the frame time counts as 0, so the value stays put while the raw value still
// follows the key. The high sensitivity would make even a frame of one millisecond visible, as
// 1000 * 0.001 is already 1.
TEST_F(InputManagerTest, WithoutTimeManagerKeyAxesDoNotMove)
{
    InputAxis& axis = OnlyAxis(InputAxis("Jump"));
    axis.positiveButton = StringToKey("space");
    axis.sensitivity = 1000;
    m_Input->SetKeyState(axis.positiveButton, true);
    m_Input->ProcessInput();
    EXPECT_EQ(axis.value, 0.0f);
    EXPECT_EQ(axis.rawValue, 1.0f);
}

TEST_F(InputManagerTest, MouseAndJoystickAxes)
{
    CreateTimeManager();
    // The frame lasts 0.25 seconds, yet none of the expected values contain that factor: mouse and
    // joystick axes are not scaled by time.
    SetDeltaTime(0.25f);
    m_Input->SetMouseDelta(Vector3f(2.0f, -4.0f, 1.0f));
    m_Input->SetJoystickPosition(1, 0, 0.5f);
    m_Input->SetJoystickPosition(1, 1, -0.5f);
    m_Input->SetJoystickPosition(1, 2, 0.1f);
    // A position beyond 1 is stored as it is; only the computed axis value is clamped, so the raw
    // value still reads 2.
    m_Input->SetJoystickPosition(1, 3, 2.0f);
    m_Input->SetJoystickPosition(1, 4, -0.9f);
    m_Input->SetJoystickPosition(1, 5, 1.0f);
    struct Case
    {
        const char* what;
        int type, axis, joyNum;
        float dead, sensitivity;
        bool invert;
        float value, rawValue;
    };
    // A stick value is rescaled from the edge of the dead zone: 0.5 becomes (0.5 - 0.19) / (1 -
    // 0.19), about 0.38. Sensitivity comes next and the clamp last, so -0.9 gives about -0.88,
    // doubled to -1.75 and clamped to -1. The raw value skips dead zone, sensitivity and clamp but
    // is negated by invert.
    const Case cases[] = {
        {"mouse x", 1, 0, 0, 0, 0.1f, false, 0.2f, 2},
        {"mouse y", 1, 1, 0, 0, 0.1f, false, -0.4f, -4},
        {"scroll wheel", 1, 2, 0, 0, 0.1f, false, 0.1f, 1},
        {"mouse: no clamp, no dead zone", 1, 1, 0, 0.5f, 1, false, -4, -4},
        {"inverted mouse", 1, 0, 0, 0, 0.1f, true, -0.2f, -2},
        {"stick outside the dead zone", 2, 0, 1, 0.19f, 1, false, (0.5f - 0.19f) / 0.81f, 0.5f},
        {"stick negative", 2, 1, 1, 0.19f, 1, false, (-0.5f + 0.19f) / 0.81f, -0.5f},
        {"stick inside the dead zone", 2, 2, 1, 0.19f, 1, false, 0, 0.1f},
        {"stick clamps at 1", 2, 3, 1, 0.19f, 1, false, 1, 2},
        {"sensitivity scales before the clamp", 2, 4, 1, 0.19f, 2, false, -1, -0.9f},
        {"row 0 combines the joysticks", 2, 0, 0, 0.19f, 1, false, (0.5f - 0.19f) / 0.81f, 0.5f},
        {"inverted default vertical", 2, 5, 1, 0.19f, 1, true, -1, -1},
        {"row outside the table reads 0", 2, 0, 12, 0.19f, 1, false, 0, 0},
        {"axis outside the table reads 0", 2, 20, 1, 0.19f, 1, false, 0, 0},
        {"negative row reads 0", 2, 0, -1, 0.19f, 1, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InputAxis config("Test");
        config.type = c.type;
        config.axis = c.axis;
        config.joyNum = c.joyNum;
        config.dead = c.dead;
        config.sensitivity = c.sensitivity;
        config.invert = c.invert;
        InputAxis& axis = OnlyAxis(config);
        // The frame is not ended between cases, because InputEndFrame would zero the mouse delta
        // that the mouse cases share.
        m_Input->ProcessInput();
        EXPECT_FLOAT_EQ(axis.value, c.value);
        EXPECT_FLOAT_EQ(axis.rawValue, c.rawValue);
    }

    // An unknown axis type leaves the axis alone.
    InputAxis odd("Odd");
    // Both values start away from 0 so that a reset would be noticed as well as a recalculation.
    odd.type = 7;
    odd.value = 0.4f;
    odd.rawValue = 0.3f;
    InputAxis& unchanged = OnlyAxis(odd);
    m_Input->ProcessInput();
    EXPECT_EQ(unchanged.value, 0.4f);
    EXPECT_EQ(unchanged.rawValue, 0.3f);
}

// ProcessInput rebuilds row 0 axis by axis from the single joysticks. It compares magnitudes but
// keeps the sign, so -0.7 on joystick 11 beats 0.2 on joystick 1 and is stored as -0.7.
TEST_F(InputManagerTest, JoystickRowZeroTakesTheStrictlyLargestMagnitude)
{
    m_Input->SetJoystickPosition(0, 0, 0.9f); // recomputed, not kept
    m_Input->SetJoystickPosition(2, 0, -0.5f);
    m_Input->SetJoystickPosition(3, 0, 0.5f); // tie: the earlier joystick stays
    m_Input->SetJoystickPosition(1, 1, 0.2f);
    m_Input->SetJoystickPosition(11, 1, -0.7f);
    m_Input->SetJoystickPosition(5, 19, 0.3f);
    // Row 0 is combined even when no axis is there to read it.
    m_Input->GetAxes().clear();
    m_Input->ProcessInput();
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), -0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 1), -0.7f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 19), 0.3f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 2), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(11, 1), -0.7f);

    for (int row : {-1, 12, INT_MAX})
    {
        LogCapture log;
        m_Input->SetJoystickPosition(row, 0, 1.0f);
        // 12 is a bad row but a valid axis, since a row has 20 axes, so that case uses 20 instead.
        // Both calls are then refused, which gives the two log entries expected below.
        m_Input->SetJoystickPosition(1, row == 12 ? 20 : row, 1.0f);
        EXPECT_EQ(log.Entries().size(), 2u) << row;
        EXPECT_TRUE(log.HasMessage("was ignored.")) << row;
        EXPECT_EQ(m_Input->GetJoystickPosition(row, 0), 0.0f);
        // For 12 this reads a valid axis that was not moved; for the other two it reads outside
        // the table. Both give 0.
        EXPECT_EQ(m_Input->GetJoystickPosition(1, row), 0.0f);
    }
}

// Separates the two ways of clearing state: the end of a frame removes only what belongs to that
// frame, while a reset also releases held keys and returns joysticks and axis values to 0.
TEST_F(InputManagerTest, EndFrameAndResetInputState)
{
    const int a = StringToKey("a");
    const int b = StringToKey("b");
    m_Input->SetKeyState(a, true);
    m_Input->SetKeyState(b, true);
    m_Input->SetKeyState(b, false);
    m_Input->SetMousePosition(Vector2f(10.0f, 20.0f));
    m_Input->SetMouseDelta(Vector3f(1.0f, 1.0f, 1.0f));
    m_Input->SetInputString("ab");
    m_Input->SetCompositionString("ka");
    m_Input->SetJoystickPosition(4, 4, 0.5f);

    // The end of a frame drops the edges, the delta and the typed text; held keys and position persist.
    m_Input->InputEndFrame();
    EXPECT_TRUE(m_Input->GetKey(a));
    EXPECT_FALSE(m_Input->GetKeyDown(a));
    EXPECT_FALSE(m_Input->GetKey(b));
    EXPECT_FALSE(m_Input->GetKeyUp(b));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(10.0f, 20.0f));
    EXPECT_EQ(m_Input->GetInputString(), "");
    // The composition string survives the frame end, unlike the typed text cleared just above.
    EXPECT_EQ(m_Input->GetCompositionString(), "ka");

    // Resetting the input state (also the consistency check after loading) brings everything to rest.
    for (int viaConsistencyCheck = 0; viaConsistencyCheck < 2; ++viaConsistencyCheck)
    {
        SCOPED_TRACE(viaConsistencyCheck);
        // The state is filled again in each pass, as the previous reset emptied it. In the first
        // pass key a is still held from before, so only the second pass gives it a fresh down edge
        // to clear.
        m_Input->SetKeyState(a, true);
        m_Input->SetKeyState(b, true);
        m_Input->SetKeyState(b, false);
        m_Input->SetMouseDelta(Vector3f(1.0f, 1.0f, 1.0f));
        m_Input->SetJoystickPosition(4, 4, 0.5f);
        for (InputAxis& axis : m_Input->GetAxes())
            axis.value = axis.rawValue = 0.5f;
        if (viaConsistencyCheck != 0)
            m_Input->CheckConsistency();
        else
            m_Input->ResetInputState();
        EXPECT_FALSE(m_Input->GetKey(a));
        EXPECT_FALSE(m_Input->GetKeyDown(a));
        EXPECT_FALSE(m_Input->GetKeyUp(b));
        EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_Input->GetJoystickPosition(4, 4), 0.0f);
        for (const InputAxis& axis : m_Input->GetAxes())
        {
            EXPECT_EQ(axis.value, 0.0f);
            EXPECT_EQ(axis.rawValue, 0.0f);
        }
        // Only the axis values are reset. The list keeps its 15 entries, whereas Reset restores
        // the default list.
        EXPECT_EQ(m_Input->GetAxes().size(), 15u);
    }
}
} // namespace
