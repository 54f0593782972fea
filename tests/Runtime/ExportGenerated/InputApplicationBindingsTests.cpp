/*
 * Checks the script calls for input and for the application by running static methods of two
 * managed helper classes, InputCalls and ApplicationCalls, and comparing their results with the
 * native state. The fixture builds the input, screen and GUI managers for each test, and the small
 * functions at the top turn managed results into C++ values. Finger events become readable to
 * scripts inside Frame, between the touch step and the end of the input frame. Several tests
 * change state that belongs to the whole process, such as the device profile or the current
 * display link, and put it back themselves.
 */
#include <atomic>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/URLRecorder.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/PlatformDependent/Linux/iPhonePlayer/InputTestSupport.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
// The cast is not checked, so the method that was called must return a string.
std::string Text(MonoObject* string)
{
    return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(string));
}

// A null array gives an empty vector too, so a test that has to tell the two apart looks at the
// pointer itself.
std::vector<std::string> Texts(MonoObject* array)
{
    std::vector<std::string> texts;
    MonoArray* strings = reinterpret_cast<MonoArray*>(array);
    if (strings == nullptr)
        return texts;
    for (uintptr_t i = 0; i < GetScriptingArraySize(strings); ++i)
        texts.push_back(
            ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(strings, i))));
    return texts;
}

// A null result reads as false, so only a true answer shows that a value came back.
bool UnboxBool(MonoObject* boxed)
{
    return boxed != nullptr && *static_cast<uint8_t*>(mono_object_unbox(boxed)) != 0;
}

// The bytes are copied out, so the result does not depend on the managed object staying alive or
// in place. T must have the same layout as the boxed struct, and a null object gives a
// value-initialised T.
template <class T> T Unbox(MonoObject* boxed)
{
    T value{};
    if (boxed != nullptr)
        std::memcpy(static_cast<void*>(&value), mono_object_unbox(boxed), sizeof(value));
    return value;
}

// Compares whole memory blocks, padding included, which suits touches that were copied as blocks
// from the same slot.
bool SameTouch(const Touch& a, const Touch& b)
{
    return std::memcmp(&a, &b, sizeof(Touch)) == 0;
}

// The user's folders (documents, caches) below a root of the test's own while it lives.
class TempUserRoot
{
public:
    TempUserRoot()
    {
        // mkdtemp writes the final name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char root[] = "/tmp/halvo-user-root-XXXXXX";
        if (mkdtemp(root) != nullptr)
            m_Path = root;
        // A gtest ASSERT returns from the function it stands in and cannot be used in a
        // constructor, so a failure is only recorded here.
        EXPECT_FALSE(m_Path.empty());
        SetPlatformUserRoot(m_Path);
    }
    ~TempUserRoot()
    {
        // The root is reset before the folder is deleted, so that no path is handed out below a
        // folder that is gone.
        SetPlatformUserRoot("");
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

class InputApplicationBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The classes are registered before a manager is made from them. PlayerSettings and
        // BuildSettings are only registered here; a test that reads them makes the manager itself.
        RegisterTestClasses({{CLASS_InputManager, &RegisterClass_InputManager},
                             {CLASS_PlayerSettings, &RegisterClass_PlayerSettings},
                             {CLASS_BuildSettings, &RegisterClass_BuildSettings}},
                            ClassStage::kInitialized);
        m_Input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
        // After a fatal failure in SetUp gtest skips the test body, so the tests can use m_Input
        // without checking it.
        ASSERT_NE(m_Input, nullptr);
        InitScreenManager();
        GetScreenManager()->SetCurrentResolution(320, 480);
        InitGUIManager();
        SetTouchViewSize(0.0f, 0.0f);
        InitInputState();
        ResetMouseEmulationState();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: input state, GUI, screen, then the base
        // fixture.
        CleanupInputState();
        CleanupGUIManager();
        ReleaseScreenManager();
        BindingTest::TearDown();
    }

    // The touch step and the end of the player's frame, with what scripts saw in between.
    template <class Seen> void Frame(Seen seen)
    {
        // The order matters. The touch step turns the events since the last frame into this
        // frame's state, the callback reads it, and the end of the frame closes it, so that a
        // press counts as "down" in one frame only.
        EndTouchFrame();
        seen();
        GUIManager::DoGUIEvents();
        m_Input->InputEndFrame();
    }

    MonoObject* Call(const char* className, const char* method, std::initializer_list<void*> args = {})
    {
        // The elements of an initializer_list are const, so they are copied to get an argument
        // array that can be passed on as mutable. No arguments are passed as a null pointer.
        std::vector<void*> list(args);
        return CallStatic(className, method, list.empty() ? nullptr : list.data(),
                          static_cast<int>(list.size()));
    }

    // Hides the base class's Logged, which returns the list, so the list itself is reached as
    // BindingTest::Logged. Message and mode must both match exactly.
    bool Logged(const std::string& message, int mode) const
    {
        for (const LoggedEntry& entry : BindingTest::Logged())
            if (entry.message == message && entry.mode == mode)
                return true;
        return false;
    }

    InputManager* m_Input = nullptr;
    TestFingers m_Fingers;
};

TEST_F(InputApplicationBindingsTest, GroupsHoldTheirNumberOfCalls)
{
    // Fixed numbers, so adding a call to either group or removing one has to be answered by a
    // change here.
    EXPECT_EQ(18u, GetInputInternalCalls().count);
    EXPECT_EQ(45u, GetApplicationInternalCalls().count);
}

TEST_F(InputApplicationBindingsTest, TouchesAreTheCountedSlotsAndIndicesAreChecked)
{
    // The last argument is the tap count; the 2 given to the second finger is read back below.
    m_Fingers.Begin(0, 10.0f, 20.0f, 1.0, 1);
    m_Fingers.Begin(1, 110.0f, 220.0f, 1.0, 2);
    Frame(
        [&]
        {
            EXPECT_EQ(2, UnboxInt(Call("InputCalls", "TouchCount")));
            Touch second;
            // The native slot is the reference, and the managed copy must agree with it byte for
            // byte.
            ASSERT_TRUE(GetTouch(1, second));
            int one = 1;
            EXPECT_TRUE(SameTouch(second, Unbox<Touch>(Call("InputCalls", "GetTouch", {&one}))));
            EXPECT_EQ(2, second.tapCount);

            MonoArray* all = reinterpret_cast<MonoArray*>(Call("InputCalls", "Touches"));
            ASSERT_NE(nullptr, all);
            const std::vector<Touch> counted = CountedTouches();
            ASSERT_EQ(counted.size(), GetScriptingArraySize(all));
            for (size_t i = 0; i < counted.size(); ++i)
                EXPECT_TRUE(SameTouch(counted[i], GetScriptingArrayStart<Touch>(all)[i])) << i;

            // Two touches make 0 and 1 the valid indices, so 2 is the first one refused; the
            // others try a negative index and the ends of the int range.
            for (int index : {2, -1, 16, INT_MIN, INT_MAX})
                EXPECT_EQ("Index out of bounds.", Text(Call("InputCalls", "GetTouchFailure", {&index})))
                    << index;
            int zero = 0;
            EXPECT_EQ("", Text(Call("InputCalls", "GetTouchFailure", {&zero})));
        });
    // With no touch the array is empty.
    m_Fingers.End(0, 2.0);
    m_Fingers.End(1, 2.0);
    // The lifts take effect in this frame, which nobody reads. The array is read in the following
    // one, when no touch is left.
    Frame([] {});
    Frame(
        [&]
        {
            MonoArray* none = reinterpret_cast<MonoArray*>(Call("InputCalls", "Touches"));
            ASSERT_NE(nullptr, none);
            EXPECT_EQ(0u, GetScriptingArraySize(none));
        });
}

TEST_F(InputApplicationBindingsTest, MouseButtonsFollowTheFingersFrameByFrame)
{
    struct Step
    {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so the fingers have to be
        // passed in as a parameter.
        void (*act)(TestFingers&);
        bool held, down, up;
    };
    // The steps run in order on one state. Together the fingers act as a single button: only the
    // first press gives "down", a second finger adds nothing, and lifting the first keeps the
    // button held. "Up" comes with the last finger.
    const Step steps[] = {
        {"first finger down", [](TestFingers& f) { f.Begin(0, 50.0f, 60.0f, 1.0); }, true, true, false},
        {"resting", [](TestFingers& f) { f.Rest(0, 1.1); }, true, false, false},
        {"still resting", [](TestFingers&) {}, true, false, false},
        {"second finger down", [](TestFingers& f) { f.Begin(1, 90.0f, 60.0f, 1.2); }, true, false, false},
        {"first finger lifted", [](TestFingers& f) { f.End(0, 1.3); }, true, false, false},
        {"last finger lifted", [](TestFingers& f) { f.End(1, 1.4); }, false, false, true},
        {"nothing", [](TestFingers&) {}, false, false, false},
    };
    for (const Step& step : steps)
    {
        step.act(m_Fingers);
        Frame(
            [&]
            {
                int button = 0;
                MonoArray* flags = reinterpret_cast<MonoArray*>(Call("InputCalls", "MouseButton", {&button}));
                ASSERT_NE(nullptr, flags);
                // The helper returns three bytes in the order held, gone down, gone up.
                const uint8_t* read = GetScriptingArrayStart<uint8_t>(flags);
                EXPECT_EQ(step.held, read[0] != 0) << step.what;
                EXPECT_EQ(step.down, read[1] != 0) << step.what;
                EXPECT_EQ(step.up, read[2] != 0) << step.what;
            });
    }
}

TEST_F(InputApplicationBindingsTest, ButtonsOutsideTheKeyTableAnswerFalseAndWriteNothing)
{
    // Every key held and gone down: only a button inside the table can see it.
    for (int key = 0; key < kKeyCodeCount; ++key)
        m_Input->SetKeyState(key, true);
    struct Case
    {
        int button;
        bool inTable;
    };
    // The rows fit a table in which button 0 is entry 323: -323 then reaches entry 0 and 246
    // reaches entry 569, while -324 and 247 lie just outside. INT_MAX plus that offset does not
    // fit an int, so a wrapped sum must not pass for a valid entry.
    const Case cases[] = {{6, true},     {-323, true},  {246, true},      {247, false},    {300, false},
                          {-324, false}, {-400, false}, {INT_MAX, false}, {INT_MIN, false}};
    ClearLogged();
    for (const Case& c : cases)
    {
        int button = c.button;
        MonoArray* flags = reinterpret_cast<MonoArray*>(Call("InputCalls", "MouseButton", {&button}));
        ASSERT_NE(nullptr, flags);
        const uint8_t* read = GetScriptingArrayStart<uint8_t>(flags);
        EXPECT_EQ(c.inTable, read[0] != 0) << c.button;
        EXPECT_EQ(c.inTable, read[1] != 0) << c.button;
        EXPECT_FALSE(read[2] != 0) << c.button;
    }
    // A button outside the table is answered quietly, without a log entry.
    EXPECT_TRUE(BindingTest::Logged().empty());
    // The keys were all held before, so a key that now reads as released would betray a write by
    // one of the calls.
    for (int key = 0; key < kKeyCodeCount; ++key)
        EXPECT_TRUE(m_Input->GetKey(key)) << key;
}

TEST_F(InputApplicationBindingsTest, MouseAccelerationCompositionAndMultiTouch)
{
    m_Input->SetMousePosition(Vector2f(12.5f, -3.0f));
    // The position has two coordinates natively and reaches scripts as a vector with z at 0.
    EXPECT_EQ(Vector3f(12.5f, -3.0f, 0.0f), Unbox<Vector3f>(Call("InputCalls", "MousePosition")));

    AccelerometerSampleReceived(0.25, -0.5, 0.75, 3.0);
    // Compared with the native reading instead of the raw sample, so the test does not fix how a
    // sample is converted.
    EXPECT_EQ(GetAcceleration(), Unbox<Vector3f>(Call("InputCalls", "Acceleration")));

    m_Input->SetCompositionString("k\xC3\xA4na");
    float x = 4.0f, y = 7.5f;
    // The two bytes C3 A4 are one character in UTF-8, so the text has to survive the way into a
    // managed string and back. The same helper call hands over the cursor position checked next.
    EXPECT_EQ("k\xC3\xA4na", Text(Call("InputCalls", "Composition", {&x, &y})));
    EXPECT_EQ(Vector2f(4.0f, 7.5f), m_Input->GetCompositionCursorPos());

    // The sequence switches in both directions and ends with multi-touch on.
    for (bool enabled : {false, true, false, true})
    {
        uint8_t word = enabled ? 1 : 0;
        Call("InputCalls", "SetMultiTouch", {&word});
        EXPECT_EQ(enabled, IsMultiTouchEnabled());
        EXPECT_EQ(enabled, UnboxBool(Call("InputCalls", "MultiTouch")));
    }
}

TEST_F(InputApplicationBindingsTest, KeyboardRequestsOpenReadAndDestroy)
{
    // The delegate may already exist from an earlier test, so the answer before the first keyboard
    // is checked only if there is none yet.
    if (GetKeyboardDelegate() == nullptr)
    {
        EXPECT_FALSE(UnboxBool(Call("InputCalls", "Visible")));
    }

    MonoString* text = ScriptingStringNew("hello");
    MonoString* placeholder = ScriptingStringNew("name");
    int type = 3;
    uint8_t no = 0, yes = 1;
    // After the type come autocorrection, multiline, secure and alert. Only the first of these is
    // off, so flags shifted by one place would show in the checks below.
    MonoObject* keyboard = Call("InputCalls", "OpenFull", {text, &type, &no, &yes, &yes, &yes, placeholder});
    ASSERT_NE(nullptr, keyboard);
    // The pinned handle keeps the collector from freeing or moving the keyboard while the native
    // code here holds its plain address. It is released once the checks on this object are done.
    const uint32_t pin = mono_gchandle_new(keyboard, true);
    // The managed object holds the address of its native request, so this pointer may be used only
    // until Destroy is called on the keyboard.
    const OnScreenKeyboard* request = static_cast<const OnScreenKeyboard*>(GetNativePointerField(keyboard));
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(3, request->keyboardType);
    EXPECT_FALSE(request->autocorrection);
    EXPECT_TRUE(request->multiline);
    EXPECT_TRUE(request->secure);
    EXPECT_TRUE(request->alert);
    EXPECT_EQ("name", request->placeholder);

    EXPECT_EQ("hello", Text(Call("InputCalls", "Text", {keyboard})));
    TypeKeyboardText(" world");
    // Compared with what the native side reports for the request, so the test does not say how
    // typed text is joined to the first text.
    EXPECT_EQ(GetKeyboardText(*request), Text(Call("InputCalls", "Text", {keyboard})));
    EXPECT_FALSE(UnboxBool(Call("InputCalls", "Done", {keyboard})));
    // The numbers fit the centre and size of a keyboard along the bottom of the 320 by 480 screen:
    // 320 / 2 = 160 and 480 - 216 / 2 = 372.
    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
    EXPECT_TRUE(UnboxBool(Call("InputCalls", "Visible")));
    GetKeyboardDelegate()->TextViewDone();
    EXPECT_TRUE(UnboxBool(Call("InputCalls", "Done", {keyboard})));

    // Destroyed: the request is gone, the keyboard on screen is left as it is.
    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
    // The keyboard was reported as shown again just before, so the later check of Visible can tell
    // whether destroying the request hid it.
    Call("InputCalls", "Destroy", {keyboard});
    EXPECT_EQ(nullptr, GetNativePointerField(keyboard));
    EXPECT_EQ("", Text(Call("InputCalls", "Text", {keyboard})));
    EXPECT_FALSE(UnboxBool(Call("InputCalls", "Done", {keyboard})));
    EXPECT_TRUE(UnboxBool(Call("InputCalls", "Visible")));
    // The second call finds the pointer already null and must leave it so.
    Call("InputCalls", "Destroy", {keyboard});
    EXPECT_EQ(nullptr, GetNativePointerField(keyboard));
    mono_gchandle_free(pin);

    // The short form: autocorrection on, the rest off, no placeholder; a null text is empty.
    int plain = 0;
    MonoObject* shortForm = Call("InputCalls", "OpenShort", {nullptr, &plain});
    ASSERT_NE(nullptr, shortForm);
    const OnScreenKeyboard* shortRequest =
        static_cast<const OnScreenKeyboard*>(GetNativePointerField(shortForm));
    ASSERT_NE(nullptr, shortRequest);
    EXPECT_TRUE(shortRequest->autocorrection);
    EXPECT_FALSE(shortRequest->multiline || shortRequest->secure || shortRequest->alert);
    EXPECT_EQ("", shortRequest->placeholder);
    EXPECT_EQ("", Text(Call("InputCalls", "Text", {shortForm})));

    // Constructed again in place (only reflection can): the first request is freed, not leaked.
    struct Arguments
    {
        // Passed by value to the native function, so the layout has to match what that function
        // expects: two string references, then five 32-bit words of which the first is the
        // keyboard type.
        MonoString* text;
        MonoString* placeholder;
        uint32_t words[5];
    };
    typedef void (*Helper)(MonoObject*, Arguments);
    Helper helper = nullptr;
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    // The function is looked up in the table of internal calls by its full script name, because
    // the test calls it directly and not through the managed constructor.
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name,
                        "HalvoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper") ==
            0)
            helper = reinterpret_cast<Helper>(const_cast<void*>(entries[i].function));
    // Without this assertion a renamed entry would lead to a call through a null pointer.
    ASSERT_NE(nullptr, helper);
    const uint32_t shortPin = mono_gchandle_new(shortForm, true);
    // The type 99 is not taken over; the check below finds 0 in its place.
    helper(shortForm, Arguments{ScriptingStringNew("again"), nullptr, {99, 0, 0, 0, 0}});
    const OnScreenKeyboard* again = static_cast<const OnScreenKeyboard*>(GetNativePointerField(shortForm));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0, again->keyboardType);
    EXPECT_FALSE(again->autocorrection);
    EXPECT_EQ("again", Text(Call("InputCalls", "Text", {shortForm})));
    // Frees the request made by the second construction, as the first one went when it was
    // replaced.
    Call("InputCalls", "Destroy", {shortForm});
    mono_gchandle_free(shortPin);
    CloseKeyboard();
}

// The finaliser runs on the runtime's own thread: there the request is only queued, and the main thread
// frees it (the sanitizer's leak check sees a request that never is).
TEST_F(InputApplicationBindingsTest, DroppedKeyboardsAreFreedOnTheMainThread)
{
    // Empties the queue first, so that the count below belongs to the keyboards of this test.
    RunQueuedMainThreadReleases();
    MonoString* text = ScriptingStringNew("dropped");
    // A reference left on the stack can keep a dropped object alive through a collection. Eight
    // are therefore dropped, and one that reaches the queue is enough.
    for (int i = 0; i < 8; ++i)
        Call("InputCalls", "OpenAndDrop", {text});
    // Collection is tried up to five times and stops as soon as something is queued.
    for (int i = 0; i < 5 && GetQueuedMainThreadReleaseCount() == 0; ++i)
        Call("InputCalls", "CollectAndFinalize");
    // The count is taken before the queue is run, since running it frees the requests and returns
    // how many there were.
    const size_t queued = GetQueuedMainThreadReleaseCount();
    EXPECT_GT(queued, 0u);
    EXPECT_EQ(queued, RunQueuedMainThreadReleases());
    CloseKeyboard();
}

TEST_F(InputApplicationBindingsTest, GenerationComesFromTheDeviceProfile)
{
    const DeviceProfile saved = GetDeviceProfile();
    struct Case
    {
        const char* model;
        int generation;
    };
    // The list is built before the loop sets a profile, so the expected value of the last case is
    // the generation under the saved profile.
    for (const Case& c : {Case{"iPad2,5", 15}, Case{"iPhone4,1", 11}, Case{"x86_64", GetDeviceGeneration()}})
    {
        // Each case starts from the saved profile, so nothing but the model differs.
        DeviceProfile profile = saved;
        profile.model = c.model;
        SetDeviceProfile(profile);
        EXPECT_EQ(c.generation, UnboxInt(Call("InputCalls", "Generation"))) << c.model;
    }
    SetDeviceProfile(saved);
}

TEST_F(InputApplicationBindingsTest, HostConstantsAndVersions)
{
    PlayerSettings* settings =
        MakeManager<PlayerSettings>(CLASS_PlayerSettings, ManagerTable::kPlayerSettings);
    ASSERT_NE(nullptr, settings);
    settings->SetAbsoluteURL("http://halvo.test/game");
    settings->SetSrcValue("game.halvo3d");
    EXPECT_EQ(8, UnboxInt(Call("ApplicationCalls", "Platform")));
    // The fields are joined by bars. Whether the game is running depends on the state of the
    // process, so that field is worked out here and not written as a constant.
    EXPECT_EQ(std::string("4.0.0f7|False|False|True|False||0|") + (IsGameRunning() ? "True" : "False") +
                  "|game.halvo3d|http://halvo.test/game",
              Text(Call("ApplicationCalls", "HostTexts")));

    BuildSettings* build = MakeManager<BuildSettings>(CLASS_BuildSettings, ManagerTable::kBuildSettings);
    ASSERT_NE(nullptr, build);
    MonoString* version = ScriptingStringNew("4.0.0f7");
    MonoArray* versions = reinterpret_cast<MonoArray*>(Call("ApplicationCalls", "Versions", {version}));
    ASSERT_NE(nullptr, versions);
    EXPECT_EQ(build->GetNumericVersion(), GetScriptingArrayStart<int>(versions)[0]);
    // The first entry is the number of the build settings, the second the number worked out from
    // the text passed in, here "4.0.0f7".
    EXPECT_EQ(0x04008007, GetScriptingArrayStart<int>(versions)[1]);
}

TEST_F(InputApplicationBindingsTest, QuitThenCancelQuitKeepsRunning)
{
    // Quit only leaves a request in the input manager, which is why the test goes on running and
    // the request can still be withdrawn.
    Call("ApplicationCalls", "Quit");
    EXPECT_TRUE(m_Input->GetQuitRequested());
    Call("ApplicationCalls", "CancelQuit");
    EXPECT_FALSE(m_Input->GetQuitRequested());
}

TEST_F(InputApplicationBindingsTest, LevelQueriesReadTheBuildSettings)
{
    BuildSettings* build = MakeManager<BuildSettings>(CLASS_BuildSettings, ManagerTable::kBuildSettings);
    ASSERT_NE(nullptr, build);
    // The build settings are filled by reading serialized data, which gives two levels: index 0 is
    // Menu and index 1 is Forest.
    const std::vector<uint8_t> stored =
        WriteBuildSettingsData({"Assets/Scenes/Menu.scene", "Assets/Levels/Forest.level"});
    dynamic_array<uint8_t> data;
    data.assign(stored.data(), stored.data() + stored.size());
    ASSERT_TRUE(ReadObjectFromVector(*build, data));
    build->PostLoad(1);
    // The index of the loaded level outlives the test, so it is saved here and put back after the
    // query.
    const int savedLoaded = GetLoadedLevelIndex();
    SetLoadedLevelIndex(1);
    // The text starts with the current index, the level's name without folder and extension, and
    // the number of levels.
    EXPECT_EQ("1|Forest|2|False", Text(Call("ApplicationCalls", "Levels")));
    SetLoadedLevelIndex(savedLoaded);

    struct IndexCase
    {
        int index;
        bool loadable;
    };
    // With two levels the indices 0 and 1 can be loaded. The progress by index follows the same
    // line: 1 for those, 0 for the others.
    for (const IndexCase& c : {IndexCase{-1, false}, IndexCase{0, true}, IndexCase{1, true},
                               IndexCase{2, false}, IndexCase{INT_MIN, false}})
    {
        int index = c.index;
        EXPECT_EQ(c.loadable, UnboxBool(Call("ApplicationCalls", "CanLoad", {&index}))) << c.index;
        EXPECT_EQ(c.loadable ? 1.0f : 0.0f, UnboxFloat(Call("ApplicationCalls", "Progress", {&index})))
            << c.index;
    }
    struct NameCase
    {
        const char* name;
        bool loadable;
    };
    // A level is found by its bare name in upper or lower case; a name with the extension or a
    // folder is not accepted.
    for (const NameCase& c : {NameCase{"menu", true}, NameCase{"MENU", true}, NameCase{"Forest", true},
                              NameCase{"Menu.scene", false}, NameCase{"Scenes/Menu", false},
                              NameCase{"x", false}, NameCase{"", false}})
    {
        MonoString* name = ScriptingStringNew(c.name);
        EXPECT_EQ(c.loadable, UnboxBool(Call("ApplicationCalls", "CanLoadByName", {name}))) << c.name;
        // Unlike the query by index, the one by name answers 1 even for a level that cannot be
        // loaded.
        EXPECT_EQ(1.0f, UnboxFloat(Call("ApplicationCalls", "ProgressByName", {name}))) << c.name;
    }

    // A level the build does not have: the loader's error, and no operation.
    ClearLogged();
    MonoString* missing = ScriptingStringNew("Nope");
    EXPECT_EQ(nullptr, Call("ApplicationCalls", "LoadAsync", {missing}));
    bool reported = false;
    // rfind with position 0 tests for a prefix, so the entry may go on after this text. The -1 in
    // it is the index given to an unknown name.
    for (const LoggedEntry& entry : BindingTest::Logged())
        reported =
            reported || entry.message.rfind("Level 'Nope' (-1) couldn't be loaded because it has not been "
                                            "added to the build settings.",
                                            0) == 0;
    EXPECT_TRUE(reported);
    int outside = 7;
    EXPECT_EQ(nullptr, Call("ApplicationCalls", "LoadAsyncIndex", {&outside}));
}

TEST_F(InputApplicationBindingsTest, DontDestroyOnLoadKeepsObjectsAndIgnoresNull)
{
    // The list is shared by the whole process, so it is emptied before its size is checked.
    ClearDontDestroyOnLoadList();
    Call("ApplicationCalls", "DontDestroy", {nullptr});
    EXPECT_EQ(0u, GetDontDestroyOnLoadList().size());

    Halvo::GameObject* kept = CreateGameObject("Kept", "Transform", nullptr);
    ASSERT_NE(nullptr, kept);
    Call("ApplicationCalls", "DontDestroy", {Connect(*kept)});
    ASSERT_EQ(1u, GetDontDestroyOnLoadList().size());
    // The list holds instance IDs and not pointers.
    EXPECT_EQ(kept->GetInstanceID(), GetDontDestroyOnLoadList()[0]);
    // Emptied before the object is destroyed, so the list does not keep the ID of an object that
    // is gone.
    ClearDontDestroyOnLoadList();
    DestroyObjectChecked(kept);
}

TEST_F(InputApplicationBindingsTest, PathsFrameRatePriorityAndBackground)
{
    TempUserRoot temp;
    const std::string root = temp.Path();
    const std::vector<std::string> paths = Texts(Call("ApplicationCalls", "Paths"));
    ASSERT_EQ(4u, paths.size());
    EXPECT_EQ(GetAppDataPath(), paths[0]);
    EXPECT_EQ(AppendPathName(GetAppDataPath(), "Raw"), paths[1]);
    // The last two paths lie in the user's folders. The temporary root started out empty, so the
    // directories exist only because they were created for this query.
    for (size_t i : {2u, 3u})
    {
        // The slash is part of the prefix, so a neighbouring folder whose name merely begins like
        // the root does not pass.
        EXPECT_EQ(0u, paths[i].rfind(root + "/", 0)) << paths[i];
        EXPECT_TRUE(std::filesystem::is_directory(paths[i])) << paths[i];
    }

    ManualFrameClock clock;
    DisplayLink link(
        clock, [](void*) {}, nullptr);
    // The link is a local object, so it must not stay registered after this function; it is taken
    // out again once the rates are checked.
    SetCurrentDisplayLink(&link);
    struct RateCase
    {
        int rate;
        int interval;
    };
    // The interval is 60 divided by the rate: 60 / 30 = 2 and 60 / 20 = 3. The rates 0 and -5 give
    // an interval of 1, yet the rate itself is read back as it was set.
    for (const RateCase& c :
         {RateCase{0, 1}, RateCase{30, 2}, RateCase{20, 3}, RateCase{-5, 1}, RateCase{60, 1}})
    {
        int rate = c.rate;
        EXPECT_EQ(c.rate, UnboxInt(Call("ApplicationCalls", "TargetFrameRate", {&rate})));
        EXPECT_EQ(c.interval, GetDisplayLinkFrameInterval()) << c.rate;
    }
    SetCurrentDisplayLink(nullptr);
    SetTargetFrameRate(-1);

    for (int priority : {4, 0, 2})
        EXPECT_EQ(priority, UnboxInt(Call("ApplicationCalls", "LoadingPriority", {&priority})));
    DestroyPreloadManager();

    PlayerSettings* settings =
        MakeManager<PlayerSettings>(CLASS_PlayerSettings, ManagerTable::kPlayerSettings);
    ASSERT_NE(nullptr, settings);
    // The player pauses only once build settings exist.
    ASSERT_NE(nullptr, MakeManager<BuildSettings>(CLASS_BuildSettings, ManagerTable::kBuildSettings));
    // Starts from a paused player: turning background running off leaves the pause alone, turning
    // it on ends it.
    SetPlayerPause(kPausedByRequest);
    uint8_t no = 0, yes = 1;
    EXPECT_FALSE(UnboxBool(Call("ApplicationCalls", "RunInBackground", {&no})));
    EXPECT_EQ(kPausedByRequest, GetPlayerPause());
    EXPECT_TRUE(UnboxBool(Call("ApplicationCalls", "RunInBackground", {&yes})));
    EXPECT_EQ(kNotPaused, GetPlayerPause());
}

TEST_F(InputApplicationBindingsTest, ScreenshotsUrlsAndExternalCalls)
{
    TempUserRoot temp;
    MonoString* file = ScriptingStringNew("shot.png");
    Call("ApplicationCalls", "Screenshot", {file});
    EXPECT_TRUE(IsScreenshotPending());
    // Only the last part of the path is compared, because the folder depends on the temporary
    // root.
    EXPECT_EQ("shot.png", GetLastPathNameComponent(GetPendingScreenshotPath()));
    EXPECT_EQ(0, GetPendingScreenshotSuperSize());
    // Takes the shot while the temporary root still exists, so the pending request does not reach
    // past this test.
    CaptureScreenshotNow();

    ClearRecordedURLs();
    // The text that is no URL is dropped, and so is the null passed afterwards; neither shows up
    // among the recorded ones.
    for (const char* url : {"http://halvo.test/help", "not a url", "mailto:kitchen@halvo.test"})
        Call("ApplicationCalls", "OpenURL", {ScriptingStringNew(url)});
    Call("ApplicationCalls", "OpenURL", {nullptr});
    EXPECT_EQ((std::vector<std::string>{"http://halvo.test/help", "mailto:kitchen@halvo.test"}),
              GetRecordedURLs());
    ClearRecordedURLs();

    ClearLogged();
    // Quotes and backslashes within a string argument are escaped for the script, so a"b\c is
    // written as "a\"b\\c". An array argument becomes a new Array expression.
    Call("ApplicationCalls", "ExternalCall");
    // A semicolon is added where the script does not end in one: "x = 1" gets it, "y();" stays as
    // it is, and an empty script stays empty.
    for (const char* script : {"x = 1", "y();", ""})
        Call("ApplicationCalls", "ExternalEval", {ScriptingStringNew(script)});
    for (const char* expected :
         {"External Call: f(\"a\\\"b\\\\c\", 3, 1.5, null, new Array(1, 2), \"\\\"\");",
          "External Call: x = 1;", "External Call: y();", "External Call: "})
        EXPECT_TRUE(Logged(expected, kLogModeLog)) << expected;
}

TEST_F(InputApplicationBindingsTest, DeviceLanguageAndReachability)
{
    const DeviceProfile saved = GetDeviceProfile();
    DeviceProfile profile = saved;
    // The first language decides and its region does not matter: "fr-CA" gives 14, and "en" behind
    // it has no effect.
    profile.preferredLanguages = {"fr-CA", "en"};
    profile.reachability = kProfileReachabilityLocalNetwork;
    SetDeviceProfile(profile);
    MonoArray* device = reinterpret_cast<MonoArray*>(Call("ApplicationCalls", "Device"));
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(GetSystemLanguage(), GetScriptingArrayStart<int>(device)[0]);
    // The line above ties the value to the native query; the constant fixes the number that
    // scripts see.
    EXPECT_EQ(14, GetScriptingArrayStart<int>(device)[0]);
    EXPECT_EQ(2, GetScriptingArrayStart<int>(device)[1]);
    SetDeviceProfile(saved);
}

// Holds entries of the attach table from threads of its own until released.
class AttachTableHolders
{
public:
    // Returns only after every thread has tried to attach, so the entries are taken by the time
    // the caller goes on.
    explicit AttachTableHolders(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back(
                [this]
                {
                    // Attaching applies to the calling thread, so it has to happen inside the
                    // thread that is to hold the entry, as does the detaching at its end.
                    const bool attached = AttachThreadToScriptDomain(mono_get_root_domain()) != nullptr;
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    m_Attached += attached ? 1 : 0;
                    ++m_Started;
                    m_Changed.notify_all();
                    // The predicate makes the thread wait again after a spurious wake-up, and lets
                    // it pass at once if the release came first.
                    m_Changed.wait(lock, [this] { return m_Release; });
                    // The lock is given up before detaching, so the threads do not wait for one
                    // another there.
                    lock.unlock();
                    if (attached)
                        DetachThreadFromScriptDomain();
                });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this, count] { return m_Started == count; });
    }
    ~AttachTableHolders()
    {
        {
            // The flag is set under the lock, so a thread between testing it and going to sleep
            // cannot miss the notification.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Release = true;
        }
        m_Changed.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // Read without the lock: the threads change the count only before the constructor returns.
    int Attached() const { return m_Attached; }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // The threads start in the constructor's body, when the members below are initialised, and are
    // joined in the destructor's body, before a member is destroyed.
    std::vector<std::thread> m_Threads;
    int m_Started = 0;
    int m_Attached = 0;
    bool m_Release = false;
};

// Joining before the return means that the message has been dealt with when the caller goes on, so
// the order of the received messages is fixed.
void LogFromThread(const char* message)
{
    std::thread([message] { LogString(message); }).join();
}

TEST_F(InputApplicationBindingsTest, LogCallbackForwardsByThread)
{
    Call("ApplicationCalls", "ClearReceived");
    uint8_t threaded = 0;
    Call("ApplicationCalls", "Register", {&threaded});
    ErrorString("engine error");
    LogFromThread("off the main thread, not threaded");

    threaded = 1;
    Call("ApplicationCalls", "Register", {&threaded});
    LogFromThread("off the main thread, threaded");
    {
        // No free entry in the attach table: the message is dropped, never run unattached.
        AttachTableHolders holders(kMaxAttachedScriptThreads);
        // Shows that the table is really full; with an entry still free the next message would get
        // through.
        EXPECT_EQ(kMaxAttachedScriptThreads, holders.Attached());
        LogFromThread("no free attach entry");
    }
    // The holders went out of scope and detached their threads, so a logging thread finds an entry
    // again.
    LogFromThread("entry free again");
    const std::vector<std::string> received = Texts(Call("ApplicationCalls", "ReceivedMessages"));
    Call("ApplicationCalls", "Unregister");
    // The digit in front is the kind of entry, 0 for the error and 3 for the plain messages.
    // Neither the message from the unthreaded registration nor the one sent while the table was
    // full arrives.
    EXPECT_EQ(
        (std::vector<std::string>{"0:engine error", "3:off the main thread, threaded", "3:entry free again"}),
        received);

    // Removed: nothing more arrives.
    Call("ApplicationCalls", "ClearReceived");
    // The callback is already removed, so this also covers removing it twice.
    Call("ApplicationCalls", "Unregister");
    ErrorString("after removal");
    EXPECT_TRUE(Texts(Call("ApplicationCalls", "ReceivedMessages")).empty());
}

TEST_F(InputApplicationBindingsTest, UserAuthorisationRequestsAndReplies)
{
    // The modes are bits: 3 asks for 1 and 2 together, and 0 asks for nothing and so is granted
    // from the start.
    int none = 0, both = 3, camera = 1, other = 8, wider = 16;
    EXPECT_TRUE(UnboxBool(Call("ApplicationCalls", "Has", {&none})));
    EXPECT_TRUE(UnboxBool(Call("ApplicationCalls", "Has", {&both})));
    EXPECT_FALSE(UnboxBool(Call("ApplicationCalls", "Has", {&other})));

    std::vector<MonoObject*> operations;
    // Returns the native operation of a new request and remembers the managed one, so that the
    // loop at the end can release them all.
    auto request = [&](int* mode)
    {
        MonoObject* operation = Call("ApplicationCalls", "Request", {mode});
        EXPECT_NE(nullptr, operation);
        if (operation != nullptr)
            operations.push_back(operation);
        AsyncOperation* native = static_cast<AsyncOperation*>(GetNativePointerField(operation));
        EXPECT_NE(nullptr, native);
        return native;
    };
    // This mode is already granted, so there is nothing to wait for and the operation is finished
    // when it is returned.
    EXPECT_TRUE(request(&camera)->IsFinished());
    AsyncOperation* pending = request(&other);
    EXPECT_FALSE(pending->IsFinished());
    EXPECT_EQ(8, UnboxInt(Call("ApplicationCalls", "RequestedMode")));
    ClearLogged();
    // A request made while another is pending is turned down: its operation is finished at once
    // and an error is logged, while the first one goes on waiting for its reply.
    EXPECT_TRUE(request(&wider)->IsFinished());
    EXPECT_TRUE(Logged("A RequestUserAuthorization is already pending.", kLogModeError));

    uint8_t no = 0, yes = 1;
    // A refusal finishes the waiting operation and clears the requested mode, but grants nothing.
    Call("ApplicationCalls", "Reply", {&no});
    EXPECT_TRUE(pending->IsFinished());
    EXPECT_EQ(0, UnboxInt(Call("ApplicationCalls", "RequestedMode")));
    EXPECT_FALSE(UnboxBool(Call("ApplicationCalls", "Has", {&other})));

    request(&wider);
    Call("ApplicationCalls", "Reply", {&yes});
    EXPECT_TRUE(UnboxBool(Call("ApplicationCalls", "Has", {&wider})));

    // What the operation's managed release does.
    for (MonoObject* operation : operations)
    {
        // The pointer is cleared after the release, so the managed object no longer refers to the
        // native operation given up here.
        static_cast<AsyncOperation*>(GetNativePointerField(operation))->Release();
        SetNativePointerField(operation, nullptr);
    }
}

TEST_F(InputApplicationBindingsTest, CommitSuicideModes)
{
    ClearLogged();
    int fatal = 1, unknown = 7;
    Call("ApplicationCalls", "Suicide", {&fatal});
    // The mode 7 does nothing at all, so the log holds just the one entry of the fatal error mode.
    Call("ApplicationCalls", "Suicide", {&unknown});
    EXPECT_TRUE(Logged("Intentionally caused fatal error", 32785));
    EXPECT_EQ(1u, BindingTest::Logged().size());

    // In this style gtest starts the test program afresh for each death test instead of going on
    // in a forked copy, which matters because the script runtime has threads of its own.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    int crash = 0, abort = 2;
    // The call runs in a child process, so the signal ends the child and this test goes on.
    EXPECT_EXIT(Call("ApplicationCalls", "Suicide", {&crash}), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(Call("ApplicationCalls", "Suicide", {&abort}), testing::KilledBySignal(SIGABRT), "");
}
} // namespace
