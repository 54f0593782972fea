/*
 * Launches the player through AppController and compares frame counters, console text and engine
 * globals with what each step should leave. The AppEntryTest fixture supplies the device
 * functions, a manual clock and a temporary folder; a case writes or copies a Data folder,
 * launches, which already runs two frames, then steps with Repaint or RunLoopIteration.
 * InChildProcess turns failed expectations into the child's exit status, while cases about the
 * process ending match a line printed by an exit handler. The last tests run the player executable
 * and parse its options without an engine in the test process.
 */
#include <chrono>
// The player's entry and frame driving: start-up failures, the display link and the rendering thread, the
// life-cycle callbacks, the quit check of the frame function, the accelerometer watchdog and the
// orientation settings, over engines started on sample Data folders. A runtime and an engine start once
// per process, so every case that starts one runs in a child process (the death tests re-run the binary).

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Classes/AppController.h"
#include "Classes/PlayerEntryPoints.h"
#include "Classes/PlayerMain.h"
#include "PlatformDependent/Linux/Accelerometer.h"
#include "PlatformDependent/Linux/Device/DeviceOrientation.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"
#include "PlatformDependent/Linux/Periphery/iPhoneAds.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "core-math/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tests/ServiceCallRecorder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/HttpTestServer/HttpTestServer.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleGUIScript.h"

// What the fixture script imports from "__Internal".
extern "C" int HalvoEntryTestTwice(int value)
{
    return value * 2;
}

namespace
{
// A class id the engine's table leaves free.
const int kQuitProbeClassID = 213;

// Summed over all probes, so one quit heard by the two active ones adds 2.
int gQuitMessages = 0;
// Makes every probe that hears the quit withdraw the request.
bool gCancelQuit = false;
// The player state the last quit message saw.
int gStateDuringQuit = -1;

// Counts OnApplicationQuit; cancels the quit like a script's CancelQuit when asked to.
class QuitProbe : public Behaviour
{
public:
    explicit QuitProbe(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kQuitProbeClassID; }
    // Both manager hooks are empty: the probe joins no update list and is reached by its message
    // callback alone.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Counts the message and notes the player state before cancelling, so a cancelled quit is
    // still recorded.
    static void OnQuit(Object*, int, MessageData&)
    {
        ++gQuitMessages;
        gStateDuringQuit = GetPlayerState();
        if (gCancelQuit)
            GetInputManager<InputManager>()->SetQuitRequested(false);
    }
    // The base is registered first because a record keeps the base it finds when it is made. Used
    // twice: called directly to write the sample folder, and stored as the callback for the
    // engine's start.
    static void RegisterClassRecord()
    {
        RegisterClass_Behaviour();
        Object::RegisterClass(kQuitProbeClassID, CLASS_Behaviour, "QuitProbe", sizeof(QuitProbe),
                              &ProduceObject<QuitProbe>, false);
    }
    // Connects OnQuit to the message. It has to run as a class initializer, which is why WriteData
    // stores it with the class's callbacks.
    static void InitializeClass() { RegisterMessageCallback(kQuitProbeClassID, kApplicationQuit, &OnQuit, 0); }
};

// Owned here: CreateTestDevice makes it and DestroyTestDevice deletes it. It stays null when the
// player's own device is used.
HeadlessGfxDevice* gDevice = nullptr;
bool gRefuseDevice = false;
// The player's own drawing surface and device instead of the headless one.
bool gSurfaceDevice = false;
// The counterpart of gDevice for gSurfaceDevice; a successful creation sets one of the two.
GfxDevice* gPlatformDevice = nullptr;

// The device function the player calls at start-up. Returning false is how a case provokes the
// graphics failure; the two flags must be set before the launch to have an effect.
bool CreateTestDevice()
{
    if (gRefuseDevice)
        return false;
    if (gSurfaceDevice)
    {
        gPlatformDevice = CreatePlatformGfxDevice();
        if (gPlatformDevice == nullptr)
            return false;
        SetGraphicsDevice(gPlatformDevice);
        return true;
    }
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return false;
    // The screen and the headless device get the same 64 x 48 size, which pointer positions and
    // camera rectangles are then measured against.
    screen->SetCurrentResolution(64, 48);
    gDevice = new HeadlessGfxDevice(64, 48);
    SetGraphicsDevice(gDevice);
    return true;
}

// The global device is cleared before the deletes so that it does not point at a deleted object,
// and the context goes last, after the device that drew with it. Deleting the pointer that was not
// used is harmless, since it is null.
void DestroyTestDevice()
{
    SetGraphicsDevice(nullptr);
    delete gDevice;
    gDevice = nullptr;
    delete gPlatformDevice;
    gPlatformDevice = nullptr;
    DestroyContextAndSurface();
}

// What the process looks like when it ends, on standard error for the death test to match.
LogCapture* gCapture = nullptr;

// Puts a console text on one line for the report, so "a\nb" becomes "a|b"; patterns for it must
// therefore quote the bar.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("|") : std::string(1, c);
    return escaped;
}

// Registered with atexit, so it prints when the player ends the process through exit, after any
// clean-up done before that. A case that falls through to _exit(7) skips it and fails on both
// status and text. The fixture's log can still be read here, because exit does not unwind the
// stack or destroy the running test.
void ReportAtExit()
{
    int managers = 0;
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
        managers += GetManagerTable().managers[slot] != nullptr ? 1 : 0;
    std::fprintf(stderr, "console=<%s> frames=%u quits=%d managers=%d persistent=%d\n",
                 gCapture != nullptr ? Escaped(gCapture->Console()).c_str() : "", GetPlayerFrameCounter(),
                 gQuitMessages, managers, GetPersistentManagerPtr() != nullptr ? 1 : 0);
}

// A regular expression that matches the text literally.
std::string Literally(const std::string& text)
{
    std::string pattern;
    for (char c : text)
    {
        // Only characters with a meaning in an extended regular expression get a backslash:
        // "a.b(c)" becomes "a\.b\(c\)".
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The console text literally, with the marker standing for the runtime's line of its search path (or for
// the given pattern).
std::string ConsolePattern(const std::string& console, const std::string& marker,
                           const std::string& markerPattern = "Mono path\\[0\\] = '[^']*/Data/Managed'\\|")
{
    // The first marker splits the text, and each half is escaped before it is quoted; the other
    // way round, the bars standing for newlines would act as alternation. "A\n<mono path>B\n"
    // becomes "A\|", the marker's pattern, then "B\|". Without a marker the whole text is matched
    // literally.
    const size_t at = console.find(marker);
    if (at == std::string::npos)
        return Literally(Escaped(console));
    return Literally(Escaped(console.substr(0, at))) + markerPattern +
           Literally(Escaped(console.substr(at + marker.size())));
}

// The start-up check's error for each missing file of the data folder, in order, as the console shows it.
std::string MissingFilesPattern(const std::vector<std::string>& files)
{
    // One block per file, in the order given, with the folder and the source location left open
    // because they differ between machines. No files give an empty pattern, which matches nothing
    // extra.
    std::string pattern;
    for (const std::string& file : files)
        pattern += "The game file '[^']*/Data/" + Literally(file) +
                   "' is missing \\(No such file or directory\\)\\.\\| \\|\\(Filename: [^)]*\\)\\|\\|";
    return pattern;
}

// Has the form of a delayed call, so a case can place the request inside a frame, at the point
// where a script would make it.
void SetQuitRequest(Object*, void*)
{
    GetInputManager<InputManager>()->SetQuitRequested(true);
}

// Scheduled later in the same frame than SetQuitRequest to show that the request is looked at when
// the frame is over.
void ClearQuitRequest(Object*, void*)
{
    GetInputManager<InputManager>()->SetQuitRequested(false);
}

// Filled by RecordFrame together with gFramesOnMainThread, one entry each per frame, so equal
// indexes mean the same frame.
std::vector<double> gFrameTimes;
std::vector<bool> gFramesOnMainThread;
std::thread::id gMainThread;
// Points at the fixture's clock, since the frame hook is a plain function with no access to the
// fixture.
FrameClock* gFrameClock = nullptr;

// Hook called before each player frame once a case installs it. It notes the manual clock's time
// and whether the frame runs on the thread that ran SetUp.
void RecordFrame(int)
{
    gFrameTimes.push_back(gFrameClock->Now());
    gFramesOnMainThread.push_back(std::this_thread::get_id() == gMainThread);
}

// Counts matches that do not overlap: "aaa" holds "aa" once. The part must not be empty, because
// the search moves on by its length.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Runs the body in a child process that must end with status 0 and no failed expectation; the child's
// failures go to standard error, where the parent shows them.
template <class Body> void InChildProcess(Body body)
{
    // The body's results are intercepted and replayed as text, since a failed expectation in a
    // child does not reach the parent by itself. A failed ASSERT leaves the body only, so the
    // counting below still runs. Objects made in the body, the controller among them, are
    // destroyed before the count.
    EXPECT_EXIT(
        {
            testing::TestPartResultArray results;
            {
                testing::ScopedFakeTestPartResultReporter reporter(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            int failures = 0;
            for (int i = 0; i < results.size(); ++i)
            {
                const testing::TestPartResult& result = results.GetTestPartResult(i);
                if (!result.failed())
                    continue;
                // Each failure is counted and printed, so the parent shows all of them and not
                // just a bad status. The final check adds HasFailure for failures recorded outside
                // the interception, and _exit then ends the child without running exit handlers.
                ++failures;
                std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                             result.line_number(), result.message());
            }
            _exit(failures != 0 || testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// Prepares what a launch reads from globals. Because a death test's child re-runs the binary,
// SetUp runs there too, and the child's launch finds the same preparation with a temporary folder
// of its own.
class AppEntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Lets ReportAtExit, a plain function, read this case's console text.
        gCapture = &m_Log;
        gQuitMessages = 0;
        gCancelQuit = false;
        gStateDuringQuit = -1;
        gRefuseDevice = false;
        gSurfaceDevice = false;
        gFrameTimes.clear();
        gFramesOnMainThread.clear();
        gMainThread = std::this_thread::get_id();
        gFrameClock = &m_Clock;
        // Must be in place before a launch, which creates the graphics device through these
        // functions.
        SetGraphicsDeviceFunctions(&CreateTestDevice, &DestroyTestDevice);
        // The run loop has to know its thread before any source is queued; frames asked for by the
        // rendering thread are expected to run here.
        GetMainRunLoop().SetMainThread();
        // The preferences file of a launch lies in the test's own folder.
        SetPlatformUserRoot(m_Folder / "User");
    }
    void TearDown() override
    {
        // The log is a member and dies with the fixture, so the global must not outlive it.
        gCapture = nullptr;
        SetPlatformUserRoot("");
    }

    std::string DataPath() const { return m_Folder / "Data"; }
    // The temporary folder plays the bundle and its Data folder the player's data.
    AppLaunchPaths Paths() const { return AppLaunchPaths{m_Folder.Path(), DataPath()}; }

    // The sample folder with three quit probes ("Asleep" inactive); the Managed folder is the build's.
    void WriteData(bool managed = true, bool mainData = true)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(DataPath()));
        const std::string managedPath = AppendPathName(DataPath(), "Managed");
        // The build's assemblies are linked instead of copied. Without them an empty Managed
        // folder is left, so the start-up check finds the folder but misses its files.
        if (managed)
            ASSERT_EQ(symlink(ScriptingTestRuntime::ManagedFolder().c_str(), managedPath.c_str()), 0);
        else
            ASSERT_TRUE(CreateDirectoryRecursive(managedPath));
        if (!mainData)
            return;
        // CreateGameObject below looks the probe up by class name, so its record must exist before
        // the sample folder is written.
        QuitProbe::RegisterClassRecord();
        SampleDataOptions options;
        options.addObjects = [](DataFolderWriter& writer, std::vector<Object*>& made)
        {
            for (const char* name : {"First", "Second", "Asleep"})
            {
                // Component 0 is the Transform and component 1 the probe, in the order of the
                // names given here.
                Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "QuitProbe", nullptr);
                ASSERT_NE(gameObject, nullptr);
                // An inactive object hears no quit message, which is why the cases expect 2
                // messages from three probes.
                if (std::string(name) == "Asleep")
                    gameObject->SetActive(false);
                made.push_back(gameObject);
                // The object and its two components are separate entries in the scene file, so
                // each is added by itself.
                writer.AddSceneObject(0, *gameObject);
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(0));
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(1));
            }
        };
        ASSERT_TRUE(WriteSampleDataFolder(DataPath(), options));
        // Stores the callbacks for the engine's own start, whose class initializers connect the
        // quit message; the direct registration above served the writing alone.
        Object::RegisterClassCallbacks(kQuitProbeClassID, &QuitProbe::RegisterClassRecord,
                                       &QuitProbe::InitializeClass, nullptr, nullptr);
    }

    // Launches and prepares the run loop (its two frames included).
    void Launch(AppController& app)
    {
        // Launching only queues the preparation. Serving that one source in the next turn runs the
        // first two frames, so every case that launches starts counting from frame 2.
        EXPECT_FALSE(app.ApplicationDidFinishLaunching());
        EXPECT_FALSE(gRunLoopPrepared) << "the preparation waits for the next turn";
        EXPECT_EQ(GetMainRunLoop().RunOneTurn(), 1);
        EXPECT_TRUE(gRunLoopPrepared);
    }

    static Object* FindGameObject(const char* name)
    {
        // Returns the first loaded game object with the name, or null. Callers cast the result
        // without a check, so the name must belong to a GameObject, which the class filter
        // ensures.
        dynamic_array<Object*> gameObjects;
        Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
        {
            if (std::string(object->GetName()) == name)
                return object;
        }
        return nullptr;
    }

    // Starts away from zero, so a case has to work with differences and cannot mistake an unset
    // time for the start.
    ManualFrameClock m_Clock{100.0};
    TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(AppEntryTest, StartUpFailuresPrintTheirLineAndEndWithStatusOne)
{
    struct Case
    {
        const char* name;
        // False leaves the Managed folder empty, which makes the runtime's start fail.
        bool managed;
        bool mainData;
        // False makes CreateTestDevice refuse, the last of the three steps to fail.
        bool device;
        // Everything printed through the console, and what exists when the process ends.
        const char* console;
        const char* state;
    };
    // The runtime prints its search path when it starts; the data folder's check names each file the
    // runtime would miss before it starts.
    const char* const kMonoPath = "<mono path>";
    // The three rows fail at successive steps. Without a class library or a mainData file the
    // process ends before any manager exists; when the device is refused, five managers and the
    // persistent manager are already there and still stand at exit. The texts are compared letter
    // for letter with the player's console.
    const Case cases[] = {
        {"no class library", false, true, true,
         "-> applicationDidFinishLaunching()\n<mono path>   mono intialization failed\n", "managers=0 persistent=0"},
        {"no mainData", true, false, true,
         "-> applicationDidFinishLaunching()\n<mono path>No mainData file was found, quitting player!\n"
         "   engine intialization failed\n",
         "managers=0 persistent=0"},
        {"no graphics device", true, true, false,
         "-> applicationDidFinishLaunching()\n<mono path>   gfx device intialization failed\n",
         "managers=5 persistent=1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is cleared after the folder is written, so the console text starts with the
        // launch itself. The player has to end the process with status 1 on its own; a launch that
        // returns reaches _exit(7) and fails the case. With no class library, the marker stands
        // for the three missing-file errors instead of the search path line.
        EXPECT_EXIT(
            {
                WriteData(c.managed, c.mainData);
                gRefuseDevice = !c.device;
                m_Log.Clear();
                std::atexit(&ReportAtExit);
                AppController app(Paths(), m_Clock);
                app.ApplicationDidFinishLaunching();
                _exit(7);
            },
            testing::ExitedWithCode(1),
            "console=<" +
                (c.managed ? ConsolePattern(c.console, kMonoPath)
                           : ConsolePattern(c.console, kMonoPath,
                                            MissingFilesPattern({"Managed/mscorlib.dll", "Managed/HalvoEngine.dll",
                                                                 "Managed/Assembly-CSharp.dll"}))) +
                "> frames=0 quits=0 " + c.state);
    }
}

TEST_F(AppEntryTest, TheFirstFramesRunAtPreparationThenOneFramePerDisplayLinkInterval)
{
    InChildProcess([&] {
        // The hook is installed before the launch so that the two frames of the preparation are
        // recorded as well.
        WriteData();
        SetBeforePlayerFrameFunction(&RecordFrame);
        AppController app(Paths(), m_Clock);
        Launch(app);
        ASSERT_NE(app.GetDisplayLink(), nullptr);
        EXPECT_EQ(GetCurrentDisplayLink(), app.GetDisplayLink());
        // Two refreshes per frame: 30 frames per second on a 60 Hz display.
        EXPECT_EQ(app.GetDisplayLink()->GetFrameInterval(), 2);
        EXPECT_EQ(GetPlayerFrameCounter(), 2u);

        // A tracking-mode source is served before the frame of the next firing.
        unsigned framesWhenServed = 0;
        // Queued after frame 2 and served within the first iteration. Reading 2 there shows that
        // the source ran before that iteration's frame.
        GetMainRunLoop().Perform([&] { framesWhenServed = GetPlayerFrameCounter(); }, kRunLoopTrackingMode);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(app.RunLoopIteration());
        EXPECT_EQ(framesWhenServed, 2u);
        // A script's rate reaches the link from the next firing on.
        SetTargetFrameRate(60);
        EXPECT_EQ(app.GetDisplayLink()->GetFrameInterval(), 1);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(app.RunLoopIteration());
        // 2 frames from the launch, 3 at interval 2 and 2 at interval 1.
        EXPECT_EQ(GetPlayerFrameCounter(), 7u);

        const double start = gFrameTimes.front();
        std::vector<int> refreshes;
        // Turns seconds into 60 Hz refreshes, with the added half rounding to the nearest one. The
        // two launch frames share refresh 0, three frames follow two refreshes apart at 2, 4 and
        // 6, and after the change to 60 they come at 7 and 8.
        for (double time : gFrameTimes)
            refreshes.push_back(static_cast<int>((time - start) * 60.0 + 0.5));
        EXPECT_EQ(refreshes, (std::vector<int>{0, 0, 2, 4, 6, 7, 8}));
        SetBeforePlayerFrameFunction(nullptr);
    });
}

TEST_F(AppEntryTest, ThePreparedIntervalClampsTheTargetFrameRateAndTheSetterDoesNot)
{
    struct Case
    {
        int rate;
        int interval;
    };
    // Rates set before the launch, at 60 refreshes per second: -1 falls back to interval 2, 61 is
    // held to 60 and gives 1, and 7 gives 60 / 7 = 8.57, cut to 8.
    const Case prepared[] = {{-1, 2}, {61, 1}, {7, 8}};
    for (const Case& c : prepared)
    {
        SCOPED_TRACE(c.rate);
        InChildProcess([&] {
            WriteData();
            // Set before the controller launches, because the preparation derives the link's first
            // interval from it.
            SetTargetFrameRate(c.rate);
            AppController app(Paths(), m_Clock);
            Launch(app);
            ASSERT_NE(app.GetDisplayLink(), nullptr);
            EXPECT_EQ(app.GetDisplayLink()->GetFrameInterval(), c.interval);
            // The same link is changed while running. Here -1 gives 1 and not the 2 of the
            // preparation; 120 cannot go below one refresh, 25 gives 60 / 25 = 2.4, cut to 2, and
            // 45 gives 1.33, cut to 1.
            const Case set[] = {{0, 1}, {-1, 1}, {120, 1}, {25, 2}, {45, 1}};
            for (const Case& s : set)
            {
                SetTargetFrameRate(s.rate);
                EXPECT_EQ(app.GetDisplayLink()->GetFrameInterval(), s.interval) << s.rate;
            }
        });
    }
}

TEST_F(AppEntryTest, BelowSystemThreeOneARenderingThreadAsksTheMainThreadForFrames)
{
    InChildProcess([&] {
        WriteData();
        // Has to come before the launch, which chooses between the display link and the rendering
        // thread by the system version.
        SetSystemVersion("3.0");
        SetBeforePlayerFrameFunction(&RecordFrame);
        AppController app(Paths(), m_Clock);
        Launch(app);
        EXPECT_FALSE(GetOSVersionFlags().atLeast31);
        EXPECT_EQ(app.GetDisplayLink(), nullptr);
        EXPECT_EQ(GetCurrentDisplayLink(), nullptr);
        EXPECT_TRUE(app.IsRenderingThreadRunning());
        // The rendering thread runs when the scheduler lets it: the bound is a generous limit against a
        // hang, not a measure of speed.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The main thread must keep turning its loop, since the rendering thread only asks and the
        // frames run here. The yield gives that thread a chance to ask again.
        while (GetPlayerFrameCounter() < 6 && std::chrono::steady_clock::now() < limit)
        {
            ASSERT_TRUE(app.RunLoopIteration());
            std::this_thread::yield();
        }
        // Stopped before the counters are read and the hook is removed, so no request arrives in
        // between.
        app.StopRendering();
        EXPECT_FALSE(app.IsRenderingThreadRunning());
        // At least 6 and not exactly 6, as the last turn may have served more than one request.
        EXPECT_GE(GetPlayerFrameCounter(), 6u);
        // Compares with a list of the same length holding only true, so a single frame on another
        // thread fails.
        EXPECT_EQ(gFramesOnMainThread, std::vector<bool>(gFramesOnMainThread.size(), true));
        SetBeforePlayerFrameFunction(nullptr);
        SetSystemVersion("");
    });
}

TEST_F(AppEntryTest, EachLifeCycleCallbackPrintsItsLine)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        // With no system version set, the version checks for 3.1, 5.0 and 6.0 all hold.
        EXPECT_TRUE(GetOSVersionFlags().atLeast31 && GetOSVersionFlags().atLeast50 &&
                    GetOSVersionFlags().atLeast60);
        // Drops the launch's own lines, so the text below is exactly what the six callbacks print,
        // in call order.
        m_Log.Clear();
        app.ApplicationWillResignActive();
        app.ApplicationDidEnterBackground();
        app.ApplicationWillEnterForeground();
        app.ApplicationDidBecomeActive();
        app.ApplicationDidReceiveMemoryWarning();
        app.ApplicationWillTerminate();
        EXPECT_EQ(m_Log.Console(), "-> applicationWillResignActive()\n"
                                   "-> applicationDidEnterBackground()\n"
                                   "-> applicationWillEnterForeground()\n"
                                   "-> applicationDidBecomeActive()\n"
                                   "WARNING -> applicationDidReceiveMemoryWarning()\n"
                                   "-> applicationWillTerminate()\n");
        // 30 is 2 + 4 + 8 + 16, so bits 1 to 4 are set and bit 0 is clear.
        EXPECT_EQ(app.SupportedInterfaceOrientations(), 30);
    });
}

TEST_F(AppEntryTest, PausingStopsFramesAndOnlyAResumeAfterAPauseResumesAndSyncs)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        struct Step
        {
            const char* name;
            void (AppController::*callback)();
            // The state after the callback: the pause level, the flag that says the shell paused
            // the player, and whether the preferences were written.
            PlayerPauseLevel pause;
            bool paused;
            bool synced;
        };
        // The movie player paused the player before the first activation arrived.
        SetPlayerPause(kPausedByRequest);
        // The steps build on each other and must stay in this order. The first activation follows
        // no resign, so it leaves the requested pause alone; a second resign writes the
        // preferences again; the activation after a resign resumes and writes them too. Entering
        // the background or the foreground changes nothing by itself.
        const Step steps[] = {
            {"first activation", &AppController::ApplicationDidBecomeActive, kPausedByRequest, false, false},
            {"resign", &AppController::ApplicationWillResignActive, kPausedWhileInactive, true, true},
            {"resign again", &AppController::ApplicationWillResignActive, kPausedWhileInactive, true, true},
            {"activation", &AppController::ApplicationDidBecomeActive, kNotPaused, false, true},
            {"background", &AppController::ApplicationDidEnterBackground, kNotPaused, false, false},
            {"foreground", &AppController::ApplicationWillEnterForeground, kNotPaused, false, false},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.name);
            // A new recorder for each step, so the count below covers that one callback.
            ServiceCallRecorder recorder;
            (app.*step.callback)();
            const std::vector<std::string> calls = recorder.Stop();
            EXPECT_EQ(GetPlayerPause(), step.pause);
            EXPECT_EQ(gPlayerPaused, step.paused);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayerPrefs::Sync"), step.synced ? 1 : 0);
        }

        // Paused again to test both ways into a frame: neither a direct Repaint nor a turn of the
        // loop may raise the counter.
        app.ApplicationWillResignActive();
        const unsigned frames = GetPlayerFrameCounter();
        for (int i = 0; i < 3; ++i)
        {
            app.Repaint();
            ASSERT_TRUE(app.RunLoopIteration());
        }
        EXPECT_EQ(GetPlayerFrameCounter(), frames);
        app.ApplicationDidBecomeActive();
        app.Repaint();
        // Exactly one more frame: the repaints refused during the pause are not made up for.
        EXPECT_EQ(GetPlayerFrameCounter(), frames + 1);
    });
}

TEST_F(AppEntryTest, AdsPauseAndResumeThroughTheShellsPausePath)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        // The launch puts the shell's function in place. The ad delegate pauses through this hook,
        // so it has the same effects as a resign.
        EXPECT_EQ(GetPlayerPauseFunction(), &PlatformSetPaused);
        iPhoneADBannerViewDelegate banner;
        ADBannerView view;
        {
            ServiceCallRecorder recorder;
            // Beginning the ad's action pauses at the level of an inactive application and writes
            // the preferences once. The recorder's block ends before the action finishes, so the
            // resume is not counted.
            banner.bannerViewActionShouldBegin(view, false);
            const std::vector<std::string> calls = recorder.Stop();
            EXPECT_EQ(GetPlayerPause(), kPausedWhileInactive);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayerPrefs::Sync"), 1);
        }
        banner.bannerViewActionDidFinish(view);
        EXPECT_EQ(GetPlayerPause(), kNotPaused);
    });
}

TEST_F(AppEntryTest, AQuitRequestSetInAFrameEndsTheProcessWithStatusZeroAfterIt)
{
    // The request is made inside frame 3, which still completes; the player then quits by itself
    // with status 0. Both active probes hear the quit and try to cancel it in vain, and no manager
    // is left when the exit handler reports. Reaching _exit(7) would mean that Repaint returned
    // and the player lived on.
    EXPECT_EXIT(
        {
            WriteData();
            AppController app(Paths(), m_Clock);
            Launch(app);
            // Scripts cancelling in OnApplicationQuit do not stop this quit.
            gCancelQuit = true;
            ScheduleDelayedCall(&SetQuitRequest, PPtr<Object>(FindGameObject("First")), 0.0f, nullptr, 0.0f,
                                nullptr, kRunStartupFrame);
            std::atexit(&ReportAtExit);
            m_Log.Clear();
            app.Repaint();
            _exit(7);
        },
        testing::ExitedWithCode(0), "console=<> frames=3 quits=2 managers=0 persistent=0");
}

void ReportDownloadsAtExit()
{
    // Prints how many transfers still run when the exit handlers are called; a worker the quit did
    // not stop would show as 1.
    std::fprintf(stderr, "downloads running=%zu\n", GetRunningWWWTransferCount());
}

// A download abandoned while the server stalls mid-body is still running when a quit request ends the
// player: the quit stops its worker before the process's exit handlers run.
TEST_F(AppEntryTest, TheQuitStopsADownloadStillRunning)
{
    // Exit handlers run in reverse order of registration. The report is registered after the
    // download has started, so it reads the count before the download layer's own handler could
    // change it, and zero can only come from the quit itself.
    EXPECT_EXIT(
        {
            WriteData();
            AppController app(Paths(), m_Clock);
            Launch(app);
            std::atomic<bool> bodyStarted{false};
            HttpTestServer server([&](const HttpTestServer::Request&, const HttpTestServer::Sender& send) {
                // The header promises 100000 bytes and only 1000 follow, so the client has to go
                // on waiting for the rest.
                send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
                send(std::string(1000, 'x'));
                // Set once the first bytes are out, which tells the case that the transfer is in
                // the middle of its body.
                bodyStarted = true;
                // Keeps the connection open longer than the 10 seconds the case waits at most, so
                // the transfer cannot end because the server closed it.
                std::this_thread::sleep_for(std::chrono::seconds(20));
                return false;
            });
            WWW* download = WWW::Create(server.Url("/stalls").c_str(), nullptr, -1, WWWHeaders(), false, 0, 0);
            download->Retain();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!bodyStarted && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Abandoned: only its next chunk, which never comes, would stop it.
            download->Release();
            // After the download layer's own exit handler, so this one runs before it.
            std::atexit(&ReportDownloadsAtExit);
            ScheduleDelayedCall(&SetQuitRequest, PPtr<Object>(FindGameObject("First")), 0.0f, nullptr, 0.0f,
                                nullptr, kRunStartupFrame);
            app.Repaint();
            _exit(7);
        },
        testing::ExitedWithCode(0), "downloads running=0");
}

TEST_F(AppEntryTest, AQuitRequestClearedInTheSameFrameKeepsThePlayerRunning)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        Object* first = FindGameObject("First");
        // The request is set early in the frame and cleared at its end by the call below. The quit
        // check comes after the frame, so it finds nothing to do.
        ScheduleDelayedCall(&SetQuitRequest, PPtr<Object>(first), 0.0f, nullptr, 0.0f, nullptr,
                            kRunStartupFrame);
        ScheduleDelayedCall(&ClearQuitRequest, PPtr<Object>(first), 0.0f, nullptr, 0.0f, nullptr, kEndOfFrame);
        app.Repaint();
        app.Repaint();
        // Two launch frames and two repaints; the second repaint shows that the first one did not
        // end the player.
        EXPECT_EQ(GetPlayerFrameCounter(), 4u);
        EXPECT_EQ(gQuitMessages, 0);
        EXPECT_FALSE(IsPlayerShutDown());
        EXPECT_EQ(GetPlayerState(), 0);
    });
}

TEST_F(AppEntryTest, AnUnforcedQuitThatAScriptCancelsReturnsToRunningATerminateQuitsAnyway)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        gCancelQuit = true;
        // With clean-up asked for but not forced, the quit gives way to a script that withdraws it
        // and returns false.
        EXPECT_FALSE(PlayerQuit(true, false));
        // Both active probes heard it, while the player was quitting; the quit went no further.
        EXPECT_EQ(gQuitMessages, 2);
        // The probes saw state 2 while the player was quitting; the cancelled quit put back state
        // 0, which is the running one.
        EXPECT_EQ(gStateDuringQuit, 2);
        EXPECT_EQ(GetPlayerState(), 0);
        EXPECT_FALSE(IsPlayerShutDown());
        EXPECT_NE(GetPersistentManagerPtr(), nullptr);
        app.Repaint();
        EXPECT_EQ(GetPlayerFrameCounter(), 3u);

        // The terminate callback forces the quit: the two probes hear it again, 2 + 2 = 4, and
        // cancelling has no effect this time.
        app.ApplicationWillTerminate();
        EXPECT_EQ(gQuitMessages, 4);
        EXPECT_TRUE(IsPlayerShutDown());
        EXPECT_EQ(GetPlayerState(), 2);
        EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
        // Full clean-up: the loaded objects, the persistent manager and the scripting runtime are
        // all gone, and the state stays at 2.
        EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
        EXPECT_FALSE(IsMonoInitialized());
        // Nothing runs after the quit.
        app.Repaint();
        EXPECT_EQ(GetPlayerFrameCounter(), 3u);
    });
}

TEST_F(AppEntryTest, AForcedQuitWithoutCleanupLeavesTheEngineAndTheRuntimeStanding)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        // Taken before the quit, to show that skipping the clean-up leaves every loaded object in
        // place.
        const size_t loaded = Object::GetLoadedObjectCount();
        gCancelQuit = true;
        EXPECT_TRUE(PlayerQuit(false, true));
        EXPECT_EQ(gQuitMessages, 2);
        EXPECT_TRUE(IsPlayerShutDown());
        // The persistent manager goes even without clean-up, unlike the objects and the runtime.
        EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), loaded);
        EXPECT_TRUE(IsMonoInitialized());
        // A later quit finds the player gone.
        EXPECT_TRUE(PlayerQuit(true, true));
        // The second quit reports success without sending the message again; the probes are still
        // loaded and would have counted it.
        EXPECT_EQ(gQuitMessages, 2);
    });
}

TEST_F(AppEntryTest, TerminationSignalsRunTheTerminateCallbackFromTheLoop)
{
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signalNumber);
        // A child for each signal, because the quit that follows cannot be undone within a
        // process.
        InChildProcess([&] {
            WriteData();
            // Must come before raise, since the default action of both signals would end the child
            // at once.
            InstallTerminationSignalHandlers();
            AppController app(Paths(), m_Clock);
            Launch(app);
            ASSERT_TRUE(app.RunLoopIteration());
            m_Log.Clear();
            // raise returns after the handler has run on this thread, so the flag can be read
            // straight away.
            raise(signalNumber);
            // The handler only set the flag; the loop runs the callback.
            EXPECT_TRUE(IsTerminationRequested());
            EXPECT_FALSE(IsPlayerShutDown());
            // False tells the caller to leave its loop. The terminate line has appeared once by
            // then, and a further iteration returns false again.
            EXPECT_FALSE(app.RunLoopIteration());
            EXPECT_EQ(m_Log.Console(), "-> applicationWillTerminate()\n");
            EXPECT_TRUE(IsPlayerShutDown());
            EXPECT_FALSE(app.RunLoopIteration());
        });
    }
}

TEST_F(AppEntryTest, TheAccelerometerIsRegisteredAgainEveryNinetyFramesUntilASampleArrives)
{
    InChildProcess([&] {
        WriteData();
        // Forgets any delegate or sample, so the forced registration counted below comes from this
        // launch.
        ResetAccelerometerState();
        AppController app(Paths(), m_Clock);
        Launch(app);
        const std::string kLine = "-> force accelerometer registration\n";
        // The sample's 60 samples per second; the first frame already forced a registration.
        EXPECT_EQ(CountOf(m_Log.Console(), kLine), 1);
        EXPECT_TRUE(HasAccelerometerDelegate());
        EXPECT_DOUBLE_EQ(GetAccelerometerUpdateInterval(), 1.0 / 60.0);
        m_Log.Clear();
        // The launch ran frames 1 and 2 and registered in frame 1, so the next registration is due
        // 90 frames later, in frame 91. Frames 3 to 90 have to stay silent.
        for (int frame = 3; frame <= 91; ++frame)
        {
            app.Repaint();
            EXPECT_EQ(CountOf(m_Log.Console(), kLine), frame < 91 ? 0 : 1) << frame;
        }
        // A sample through the delegate quiets the watchdog.
        PlatformAccelerometerSample(0.0, 0.0, -1.0, 1.0);
        EXPECT_TRUE(WasAccelerometerSampleSeen());
        // In the start-up orientation the sample passes through unturned.
        EXPECT_EQ(GetAcceleration(), Vector3f(0.0f, 0.0f, -1.0f));
        m_Log.Clear();
        // 200 frames span more than two of the 90-frame periods, so a watchdog still at work would
        // show.
        for (int i = 0; i < 200; ++i)
            app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kLine), 0);
        // The system dropped the delegate: repaired within 90 frames, then quiet again.
        DropAccelerometerDelegate();
        m_Log.Clear();
        // The loss is not noticed at once: 89 frames pass silently and the 90th registers the
        // delegate again.
        for (int i = 0; i < 89; ++i)
            app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kLine), 0);
        app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kLine), 1);
        EXPECT_TRUE(HasAccelerometerDelegate());
        // One repair is enough, since a sample was seen earlier and the delegate is back; the
        // count stays at 1.
        for (int i = 0; i < 200; ++i)
            app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kLine), 1);
    });
}

TEST_F(AppEntryTest, FramesReadTheTouchesAndTheQuitResetsThem)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        ASSERT_NE(GetKeyboardDelegate(), nullptr);
        InputManager* input = GetInputManager<InputManager>();
        ASSERT_NE(input, nullptr);
        // The window's pointer acts as a finger: the frame that follows turns it into one touch
        // and into mouse button 0.
        PlatformPointerDown(10.0f, 10.0f, 1.0);
        app.Repaint();
        EXPECT_EQ(GetTouchCount(), 1u);
        EXPECT_TRUE(input->GetMouseButton(0));
        // Paused, the touch frame stands still.
        const uint32_t frame = GetTouchFrameCounter();
        // The touch counter must stand still together with the frames; if it ran on, touches would
        // age while the player is paused.
        app.ApplicationWillResignActive();
        app.Repaint();
        EXPECT_EQ(GetTouchFrameCounter(), frame);
        app.ApplicationDidBecomeActive();
        PlatformPointerUp(10.0f, 10.0f, 1.1);
        app.Repaint();
        // The release reaches the input manager with the first frame after the activation.
        EXPECT_FALSE(input->GetMouseButton(0));
        EXPECT_TRUE(PlayerQuit(true, true));
        // The quit empties the touch records too, so nothing refers to a touch once the player is
        // gone.
        EXPECT_EQ(GetTouchRecord(0)->touch, nullptr);
        EXPECT_EQ(GetTouchCount(), 0u);
    });
}

// The build's sample level with its scripts (the sample GUI texture's button script among them); the
// device profile stays out, so the surface keeps the suite's size.
void CopySampleLevel(const std::string& dataPath)
{
    // Stands in for WriteData where a case needs the real scene: three data files are copied into
    // the test's folder and the assemblies linked. It registers no quit probe.
    ASSERT_TRUE(CreateDirectoryRecursive(dataPath));
    for (const char* name : {"mainData", "sharedassets0.assets", "halvo default resources"})
    {
        std::ifstream from(AppendPathName(HALVO_TEST_SAMPLE_DATA, name), std::ios::binary);
        std::ofstream to(AppendPathName(dataPath, name), std::ios::binary);
        // Checks both streams before copying, so a sample that was not built fails here by name
        // and not later as an empty level.
        ASSERT_TRUE(from && to) << name;
        to << from.rdbuf();
    }
    const std::string managed = AppendPathName(HALVO_TEST_SAMPLE_DATA, "Managed");
    ASSERT_EQ(symlink(managed.c_str(), AppendPathName(dataPath, "Managed").c_str()), 0);
}

TEST_F(AppEntryTest, APressAndAReleaseOverTheSampleGUITextureInTwoFramesLogItsClick)
{
    InChildProcess([&] {
        CopySampleLevel(DataPath());
        AppController app(Paths(), m_Clock);
        Launch(app);
        const char* const kClickLine = "SampleButton: OnMouseClick";
        // The cast comes before the null check, which is fine because casting a null pointer gives
        // null.
        Halvo::GameObject* camera = static_cast<Halvo::GameObject*>(FindGameObject("Main Camera"));
        Halvo::GameObject* button = static_cast<Halvo::GameObject*>(FindGameObject(GetSampleGUITexture().name));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(button, nullptr);
        // On this small screen the sample GUI's box lies over the element and takes the pointer, as GUI over
        // a scene object does: it is put away so that the click reaches the element.
        Halvo::GameObject* gui = static_cast<Halvo::GameObject*>(FindGameObject(kSampleGUIObjectName));
        ASSERT_NE(gui, nullptr);
        gui->SetActive(false);
        Camera* view = camera->QueryComponentExactType<Camera>();
        GUITexture* element = button->QueryComponentExactType<GUITexture>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(element, nullptr);
        ScreenManager* screen = GetScreenManager();
        ASSERT_NE(screen, nullptr);
        // The element's centre on the screen (y up), then as the window's pointer sees it (y down).
        const Rectf pixelRect = view->GetPixelRect();
        // The rectangle is relative to the camera's pixel rectangle, so that offset has to be
        // added back for a position on the screen.
        const Rectf rect = element->GetScreenRect(pixelRect);
        const float x = pixelRect.x + rect.x + rect.width * 0.5f;
        // Scene coordinates count up from the bottom, the pointer's down from the top. On a
        // 48-pixel screen a centre 12 above the bottom becomes 48 - 12 = 36.
        const float y = static_cast<float>(screen->GetHeight()) - (pixelRect.y + rect.y + rect.height * 0.5f);
        // The element must be more than 2 pixels wide and high, so that its centre lies inside it
        // whatever the rounding.
        ASSERT_GT(rect.width, 2.0f);
        ASSERT_GT(rect.height, 2.0f);

        // A press and a release off the element click nothing.
        PlatformPointerDown(1.0f, 1.0f, 1.0);
        app.Repaint();
        PlatformPointerUp(1.0f, 1.0f, 1.1);
        app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 0) << m_Log.Console();

        // Press and release go into separate frames: a click needs the element under the pointer
        // in both, and both must be seen by a frame.
        PlatformPointerDown(x, y, 2.0);
        app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 0) << "a press alone is no click";
        PlatformPointerUp(x, y, 2.1);
        app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 1) << m_Log.Console();
        app.Repaint();
        // One more frame without input must not log the click a second time.
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 1) << m_Log.Console();
    });
}

TEST_F(AppEntryTest, APressAndAReleaseOverTheSampleCubeReachItsScriptThroughThePhysicsRay)
{
    InChildProcess([&] {
        CopySampleLevel(DataPath());
        AppController app(Paths(), m_Clock);
        Launch(app);
        const char* const kClickLine = "SampleCubeClick: OnMouseClick";
        Halvo::GameObject* camera = static_cast<Halvo::GameObject*>(FindGameObject("Main Camera"));
        Halvo::GameObject* cube = static_cast<Halvo::GameObject*>(FindGameObject("Cube"));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(cube, nullptr);
        Camera* view = camera->QueryComponentExactType<Camera>();
        ASSERT_NE(view, nullptr);
        ScreenManager* screen = GetScreenManager();
        ASSERT_NE(screen, nullptr);
        // The cube's centre on the screen (y up), then as the window's pointer sees it (y down).
        const Vector3f centre = view->WorldToScreenPoint(cube->GetTransformPtr()->GetPosition());
        const float x = centre.x;
        const float y = static_cast<float>(screen->GetHeight()) - centre.y;
        PlatformPointerDown(x, y, 2.0);
        app.Repaint();
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 0) << "a press alone is no click";
        PlatformPointerUp(x, y, 2.1);
        app.Repaint();
        // The click has to pass through the whole chain of pointer, input, camera ray, collider
        // and script message; the console is shown on failure because a script error would appear
        // there.
        EXPECT_EQ(CountOf(m_Log.Console(), kClickLine), 1) << m_Log.Console();
    });
}

TEST_F(AppEntryTest, TheRayThroughTheSampleQuadOnTheScreenFindsItsMeshCollider)
{
    InChildProcess([&] {
        CopySampleLevel(DataPath());
        AppController app(Paths(), m_Clock);
        Launch(app);
        Halvo::GameObject* camera = static_cast<Halvo::GameObject*>(FindGameObject("Main Camera"));
        Halvo::GameObject* quad = static_cast<Halvo::GameObject*>(FindGameObject("Checker Quad"));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(quad, nullptr);
        Camera* view = camera->QueryComponentExactType<Camera>();
        ASSERT_NE(view, nullptr);
        MeshCollider* collider = quad->QueryComponentExactType<MeshCollider>();
        ASSERT_NE(collider, nullptr);
        // The shape has to exist before a ray can hit it; the console is attached because it may
        // say why the shape was not made.
        ASSERT_NE(collider->GetShape(), nullptr) << m_Log.Console();
        EXPECT_TRUE(collider->SharesMesh());
        // Goes from world to screen and back into a ray, so an error in either conversion would
        // send the ray past the quad.
        const Ray ray = view->ScreenPointToRay(view->WorldToScreenPoint(quad->GetTransformPtr()->GetPosition()));
        RaycastHitRecord hit = {};
        ASSERT_TRUE(GetPhysicsManagerPtr()->RaycastClosest(ray, 1000.0f, -1, hit));
        // The closest hit must be the quad's own collider, so nothing else in the level may lie in
        // front of it.
        EXPECT_EQ(hit.collider, collider);
    });
}

TEST_F(AppEntryTest, ThePreferencesAreLoadedAtStartAndSyncedOnPause)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        const std::string file = PlayerPrefs::GetStoreFile();
        EXPECT_EQ(file, PlayerPrefs::GetDefaultStoreFile());
        // A search from the end limited to position 0 finds the text only at the start, so this
        // checks that the file lies below the test's user folder.
        EXPECT_EQ(file.rfind(m_Folder / "User", 0), 0u);
        PlayerPrefs::SetString("name", "Ada");
        app.ApplicationWillResignActive();
        // Leaving the store file takes its values out of memory, as the missing key shows. What is
        // read after switching back has therefore been loaded from the file again.
        PlayerPrefs::SetStoreFile("");
        EXPECT_FALSE(PlayerPrefs::HasKey("name"));
        PlayerPrefs::SetStoreFile(file);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
    });
}

TEST_F(AppEntryTest, ScriptImportsFromInternalResolveInTheExecutable)
{
    InChildProcess([&] {
        WriteData();
        // Prepares the runtime for the test assembly before the player starts it, as it starts
        // once per process.
        PrepareScriptingRuntime();
        AppController app(Paths(), m_Clock);
        Launch(app);
        MonoImage* image =
            ScriptingTestRuntime::LoadAssembly(ScriptingTestRuntime::FixtureAssemblyPath("HalvoEntryTestScripts.dll"));
        ASSERT_NE(image, nullptr);
        MonoClass* imports = mono_class_from_name(image, "HalvoEntryTests", "InternalImports");
        ASSERT_NE(imports, nullptr);
        // Looked up by name and by its single parameter.
        MonoMethod* twice = mono_class_get_method_from_name(imports, "Twice", 1);
        ASSERT_NE(twice, nullptr);
        int value = 21;
        // The runtime takes value-type arguments by address, so the array holds a pointer to the
        // int and not the int itself.
        void* arguments[] = {&value};
        MonoObject* exception = nullptr;
        // The null instance means that the method is static. A thrown exception comes back through
        // the last argument, so it is checked before the result is used.
        MonoObject* result = mono_runtime_invoke(twice, nullptr, arguments, &exception);
        ASSERT_EQ(exception, nullptr) << ScriptingTestRuntime::ExceptionMessage(exception);
        ASSERT_NE(result, nullptr);
        // The int comes back boxed and has to be unboxed: 21 passed through HalvoEntryTestTwice
        // gives 42.
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);
    });
}

TEST(OrientationSettingsTest, TheDefaultOrientationBecomesTheRequestedOne)
{
    // Pairs of setting and requested orientation. The mapping is no plain shift by one: 2 and 3
    // become 4 and 3, and both 5 and the invalid -1 become 0.
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRequestedOrientationForDefault(c[0]), c[1]) << c[0];
}

TEST_F(AppEntryTest, TheStartUpAppliesThePlayerSettingsOrientations)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        Launch(app);
        PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
        ScreenManager* screen = GetScreenManager();
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetDefaultOrientation(),
                  GetRequestedOrientationForDefault(settings->GetDefaultScreenOrientation()));
        // Orientation n uses bit n - 1. Setting 2 means orientation 4 and so the value 8, while
        // setting 3 means orientation 3 and the value 4, which is why the last two values are not
        // in ascending order.
        const int expectedMask = (settings->AutorotationAllowed(0) ? 1 : 0) |
                                 (settings->AutorotationAllowed(1) ? 2 : 0) |
                                 (settings->AutorotationAllowed(2) ? 8 : 0) |
                                 (settings->AutorotationAllowed(3) ? 4 : 0);
        EXPECT_EQ(screen->GetEnabledOrientations(), expectedMask);
    });
}

// The player on a drawing surface of its own over a 320 x 480 point phone at scale 1.
class PlayerSurfaceTest : public AppEntryTest
{
protected:
    void LaunchOnSurface(AppController& app, const DeviceProfile& profile = PhoneProfile())
    {
        // The profile, the driver choice and the device flag have to be set before the launch,
        // which creates the drawing surface from them.
        SetDeviceProfile(profile);
        // The scripting runtime's sanitizer settings unwind every allocation slowly, which deadlocks against
        // the JIT of Mesa's llvmpipe registering its frames: the rasteriser without a JIT draws the same.
        setenv("GALLIUM_DRIVER", "softpipe", 1);
        // SetUp clears this flag, so it is set here for each launch.
        gSurfaceDevice = true;
        Launch(app);
        ASSERT_TRUE(HasGlesContext());
    }
    static DeviceProfile PhoneProfile()
    {
        // Portrait proportions, so orientation 1 is 320 wide and a landscape turn swaps the two
        // sizes.
        DeviceProfile profile;
        profile.model = "iPhone2,1";
        profile.screenWidthPoints = 320.0f;
        profile.screenHeightPoints = 480.0f;
        return profile;
    }
    // Valid between a launch and the quit, since it dereferences the engine's screen manager.
    static ScreenManagerIPhone& Screen() { return *GetScreenManagerIPhone(); }
};

// A requested landscape turns the view on the frame's orientation check; the next frame rebuilds the
// surface at the turned size and renders an extra frame that is not presented; the accelerometer reads in
// the new orientation.
TEST_F(PlayerSurfaceTest, ATurnRebuildsTheSurfaceInTheNextFrameWithAnUnpresentedExtraFrame)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        LaunchOnSurface(app);
        EXPECT_EQ(320, GetMainGlesSurface().width);
        EXPECT_EQ(320, Screen().GetNativeWidth());
        EXPECT_EQ(1, GetCurrentOrientation());
        Screen().SetDefaultOrientation(3);
        // Frames run and frames presented are counted apart, because the rebuild runs one frame
        // that is not presented.
        int frames = GetPlayerFramesRun();
        int presented = GetPresentedFrameCount();
        app.Repaint();
        EXPECT_EQ(3, GetCurrentOrientation());
        EXPECT_EQ(480, Screen().GetWidth());
        EXPECT_EQ(320, Screen().GetHeight());
        EXPECT_TRUE(gViewChanged);
        // The turning frame is an ordinary one: it runs and presents once, and the screen already
        // reports 480 x 320 while the surface is still 320 wide.
        EXPECT_EQ(frames + 1, GetPlayerFramesRun());
        EXPECT_EQ(presented + 1, GetPresentedFrameCount());
        EXPECT_EQ(320, GetMainGlesSurface().width) << "rebuilt by the next frame";

        app.Repaint();
        EXPECT_FALSE(gViewChanged);
        // The second repaint ran two frames and presented one of them: 1 + 2 = 3 run and 1 + 1 = 2
        // presented since the start.
        EXPECT_EQ(frames + 3, GetPlayerFramesRun());
        EXPECT_EQ(presented + 2, GetPresentedFrameCount());
        const GlesSurface& surface = GetMainGlesSurface();
        EXPECT_EQ(480, surface.width);
        EXPECT_EQ(320, surface.height);
        EXPECT_EQ(480u, surface.targetWidth);
        EXPECT_EQ(320u, surface.targetHeight);
        // Zero because the target has the surface's own size, so the player draws straight into
        // the system framebuffer.
        EXPECT_EQ(0u, surface.targetFramebuffer);
        EXPECT_EQ(static_cast<int>(surface.systemFramebuffer), GetMainFramebuffer());

        // Frames that keep the size rebuild nothing.
        const unsigned framebuffer = surface.systemFramebuffer;
        app.Repaint();
        EXPECT_EQ(frames + 4, GetPlayerFramesRun());
        // The same framebuffer name as before shows that the buffers were kept.
        EXPECT_EQ(framebuffer, GetMainGlesSurface().systemFramebuffer);

        PlatformAccelerometerSample(1.0, 0.0, 0.0, 5.0);
        // In orientation 3 the device's x axis reads as y. In orientation 4, turned the other way,
        // the same sample reads as -y.
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), GetAcceleration());
        Screen().SetDefaultOrientation(4);
        app.Repaint();
        PlatformAccelerometerSample(1.0, 0.0, 0.0, 5.1);
        EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), GetAcceleration());
    });
}

// A script's resolution request is applied at the frame's end as the device applies it, the cameras'
// window follows, and the next present renders at it; off the native size it is refused without render
// textures of any size.
TEST_F(PlayerSurfaceTest, AResolutionRequestReachesTheWindowAndTheSurfaceThroughTheFrame)
{
    for (bool npot : {true, false})
    {
        // The flag says whether the profile allows render textures whose sides are not powers of
        // two; 160 and 240 are not.
        SCOPED_TRACE(npot);
        InChildProcess([&] {
            WriteData();
            DeviceProfile profile = PhoneProfile();
            profile.npotRenderTextures = npot;
            AppController app(Paths(), m_Clock);
            LaunchOnSurface(app, profile);
            // Asked for in landscape order, turned to the portrait screen.
            Screen().QueueResolutionRequest(240, 160, false, 60);
            // The request waits until the end of a frame, so cameras do not see the size change
            // while they draw.
            ASSERT_TRUE(Screen().HasPendingResolution());
            // Captured around the one frame that handles the request, so the refusal's text must
            // be all that this frame prints.
            testing::internal::CaptureStdout();
            app.Repaint();
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(Screen().HasPendingResolution());
            if (!npot)
            {
                // A refused request is dropped, not kept for later: the width stays 320 and the
                // next frame still draws without a separate target.
                EXPECT_EQ("NPOT RTs are not supported: ignoring SetResolution\n", printed);
                EXPECT_EQ(320, Screen().GetWidth());
                app.Repaint();
                EXPECT_EQ(0u, GetMainGlesSurface().targetFramebuffer);
                return;
            }
            // 240 x 160 was asked for and 160 x 240 applied, because the screen is upright.
            EXPECT_EQ(160, Screen().GetWidth());
            EXPECT_EQ(240, Screen().GetHeight());
            const Rectf window = GetRenderManagerPtr()->GetWindowRect();
            EXPECT_EQ(160.0f, window.width);
            EXPECT_EQ(240.0f, window.height);
            app.Repaint();
            const GlesSurface& surface = GetMainGlesSurface();
            // The surface keeps its native width while the frame is drawn into a smaller target
            // with a framebuffer of its own.
            EXPECT_EQ(320, surface.width);
            EXPECT_EQ(160u, surface.targetWidth);
            EXPECT_EQ(240u, surface.targetHeight);
            EXPECT_NE(0u, surface.targetFramebuffer);
        });
    }
}

// Changing the colour-depth setting while running rebuilds the buffers in the new depth after the next
// present; frames go on presenting.
TEST_F(PlayerSurfaceTest, AChangedColourDepthSettingRebuildsTheBuffersAfterThePresent)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        LaunchOnSurface(app);
        PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(GetMainGlesSurface().use32BitColor);
        // Asks the driver itself how many red bits the display's renderbuffer has. The earlier
        // binding is put back afterwards, so the query leaves the player's drawing state as it
        // was.
        const auto redBits = [] {
            GLint bits = 0;
            GLint previous = 0;
            gGL.glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
            gGL.glBindRenderbuffer(GL_RENDERBUFFER, GetMainGlesSurface().systemColorRenderbuffer);
            gGL.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &bits);
            gGL.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
            return bits;
        };
        EXPECT_EQ(8, redBits());
        // The launch starts at 32 bits, so false and then true are both real changes, one in each
        // direction.
        for (bool use32Bit : {false, true})
        {
            SCOPED_TRACE(use32Bit);
            settings->SetUse32BitDisplayBuffer(use32Bit);
            const int presented = GetPresentedFrameCount();
            // This frame presents with the old buffers and rebuilds them afterwards, so the new
            // depth can be checked as soon as it returns.
            app.Repaint();
            const GlesSurface& surface = GetMainGlesSurface();
            EXPECT_EQ(use32Bit, surface.use32BitColor);
            // 0x8058 is GL_RGBA8 and 0x8D62 is GL_RGB565, which is why 8 and 5 red bits are
            // expected.
            EXPECT_EQ(use32Bit ? 0x8058u : 0x8D62u, surface.colorFormat);
            EXPECT_NE(0u, surface.systemColorRenderbuffer);
            EXPECT_EQ(static_cast<int>(surface.systemFramebuffer), GetMainFramebuffer());
            EXPECT_EQ(use32Bit ? 8 : 5, redBits());
            app.Repaint();
            // Neither the rebuilding frame nor the one after it loses its present.
            EXPECT_EQ(presented + 2, GetPresentedFrameCount());
        }
    });
}

// Filled by the view-changed hook in the middle of a turn. The hook captures nothing, so it needs
// a global to write to, and seen tells a hook that did not run from a toolbar that was not hidden.
struct KeyboardDuringLayout
{
    bool seen = false;
    bool toolbarHidden = false;
};
KeyboardDuringLayout gKeyboardDuringLayout;

// The keyboard comes up at the profile's height for the orientation; a turn hides its controls while the
// view is laid out again and brings them back laid out for the turned view.
TEST_F(PlayerSurfaceTest, AnOpenKeyboardIsHiddenDuringATurnAndComesBackLaidOutForIt)
{
    InChildProcess([&] {
        WriteData();
        AppController app(Paths(), m_Clock);
        LaunchOnSurface(app);
        OnScreenKeyboard request;
        OpenKeyboard(request, "name", 0, true, false, false, false, "");
        KeyboardDelegate* keyboard = GetKeyboardDelegate();
        ASSERT_NE(keyboard, nullptr);
        EXPECT_TRUE(IsKeyboardVisible());
        // 320 wide, 216 high at the bottom of a 480-point view: its top at 264.
        EXPECT_EQ(Rectf(0.0f, 216.0f, 320.0f, 48.0f), keyboard->fieldToolbar.frame);
        // The field leaves 154 points of the bar to the other controls: 320 - 154 = 166 here, and
        // 480 - 154 = 326 after the turn. The bar is 48 high and sits on the keyboard: 264 - 48 =
        // 216.
        EXPECT_EQ(166.0f, keyboard->textField.frame.width);
        EXPECT_EQ(Rectf(0.0f, 264.0f, 320.0f, 216.0f), GetKeyboardArea());

        // Looks at the toolbar while the view is being laid out. It also sets gViewChanged, on
        // which the rebuild of the surface in the next frame depends.
        SetViewChangedFunction([] {
            gKeyboardDuringLayout.seen = true;
            gKeyboardDuringLayout.toolbarHidden = GetKeyboardDelegate()->fieldToolbar.hidden;
            gViewChanged = true;
        });
        Screen().SetDefaultOrientation(3);
        app.Repaint();
        EXPECT_TRUE(gKeyboardDuringLayout.seen);
        EXPECT_TRUE(gKeyboardDuringLayout.toolbarHidden);
        // By the end of the same repaint the controls are visible again, so they are hidden during
        // the layout alone.
        EXPECT_FALSE(keyboard->fieldToolbar.hidden);
        EXPECT_TRUE(IsKeyboardVisible());
        EXPECT_EQ(3, GetKeyboardScreenMetrics().deviceOrientation);
        // 480 wide, the landscape height 162 at the bottom of a 320-point view.
        EXPECT_EQ(Rectf(0.0f, 110.0f, 480.0f, 48.0f), keyboard->fieldToolbar.frame);
        // The bar above sits at 320 - 162 - 48 = 110 in the turned view.
        EXPECT_EQ(326.0f, keyboard->textField.frame.width);
        app.Repaint();
        EXPECT_EQ(480, GetMainGlesSurface().width);
        keyboard->TextFieldCancel();
        // Cancelling counts as finishing too, so both questions are answered with yes.
        EXPECT_TRUE(IsKeyboardDone());
        EXPECT_TRUE(IsKeyboardCanceled());
    });
}

// Under automatic rotation the device turns the player only to orientations its profile lists; the launch
// starts the orientation notifications and the quit ends them.
TEST_F(PlayerSurfaceTest, TheDeviceTurnsThePlayerToTheProfilesOrientationsUntilTheQuit)
{
    InChildProcess([&] {
        WriteData();
        DeviceProfile profile = PhoneProfile();
        // Orientation n is bit n - 1, so 1 | 4 allows orientations 1 and 3; orientation 4 would
        // need 8.
        profile.supportedOrientationMask = 1 | 4;
        AppController app(Paths(), m_Clock);
        LaunchOnSurface(app, profile);
        EXPECT_TRUE(IsGeneratingDeviceOrientationNotifications());
        // Setting 5 selects automatic rotation, under which the device's turns decide instead of a
        // requested orientation.
        Screen().SetDefaultOrientation(5);
        app.Repaint();
        DeviceOrientationDidChange(4);
        EXPECT_EQ(1, GetCurrentOrientation()) << "landscape right is not in the profile";
        // An allowed turn takes effect at once, without waiting for a frame; the surface follows
        // in the next repaint.
        DeviceOrientationDidChange(3);
        EXPECT_EQ(3, GetCurrentOrientation());
        EXPECT_EQ(3, GetControllerInterfaceOrientation());
        EXPECT_EQ(480, Screen().GetWidth());
        app.Repaint();
        EXPECT_EQ(480, GetMainGlesSurface().width);
        EXPECT_EQ(3, GetCurrentOrientation()) << "the frame's check leaves automatic rotation alone";
        EXPECT_TRUE(PlayerQuit(true, true));
        EXPECT_FALSE(IsGeneratingDeviceOrientationNotifications());
    });
}

// The gyroscope starts only with the start-up switch on and a gyroscope in the profile; each frame then
// reads it in the screen orientation.
TEST_F(AppEntryTest, TheGyroscopeSwitchAndTheProfileDecideWhetherFramesReadTheGyroscope)
{
    const struct
    {
        bool enabled;
        bool gyroscope;
        // Expected to hold only when both other flags do. The case with both off is not run.
        bool running;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.gyroscope));
        InChildProcess([&] {
            WriteData();
            DeviceProfile profile;
            // Profile and switch are both read during the launch, so they are set before it.
            profile.gyroscope = c.gyroscope;
            SetDeviceProfile(profile);
            SetGyroscopeEnabled(c.enabled);
            AppController app(Paths(), m_Clock);
            Launch(app);
            EXPECT_EQ(c.running, HasMotionManager());
            // Reported as unavailable when the switch asks for a gyroscope the profile does not
            // have; with the switch off, nothing is reported.
            EXPECT_EQ(c.enabled && !c.gyroscope, IsGyroscopeUnavailable());
            GetScreenManager()->SetDefaultOrientation(3);
            // The first repaint performs the turn to orientation 3, and the one after the sample
            // reads it in that orientation, so x arrives as y. Without a running gyroscope the
            // rate stays zero.
            app.Repaint();
            PlatformGyroSample(Vector3f(1.0f, 0.0f, 0.0f));
            app.Repaint();
            EXPECT_EQ(c.running ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(), GetMotionState().rotationRate);
        });
    }
}

// The player executable on the build's sample Data folder.
struct PlayerRun
{
    // The exit status, or -1 when the player could not be started or did not exit normally, for
    // instance when a signal ended it.
    int status;
    std::string output;
};

// Runs the player through the shell and collects its standard output; standard error is discarded.
// The arguments are one text that the shell splits at spaces.
PlayerRun RunPlayer(const std::string& arguments)
{
    // Headless whatever display the run has.
    const std::string command = "HALVO_HEADLESS=1 " + std::string(HALVO_TEST_PLAYER) + " --data " + HALVO_TEST_SAMPLE_DATA + " " +
                                arguments + " 2>/dev/null";
    PlayerRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t read = 0;
    // Reads until the player closes its end, before pclose waits for it; a player with a lot to
    // print would otherwise block on a full pipe.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PlayerExecutableTest, FramesRunsExactlyThatManyPlayerLoops)
{
    // More than one count, so a fixed number of frames in the player could not pass.
    for (int frames : {1, 2, 5})
    {
        SCOPED_TRACE(frames);
        // A fresh folder for each run, so no preferences carry over from the one before.
        TempFolder userRoot;
        const PlayerRun run =
            RunPlayer("--frames " + std::to_string(frames) + " --user-root " + userRoot.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Ran " + std::to_string(frames) + " frames; screenshot "), std::string::npos)
            << run.output;
        // The runtime starts before the engine, which prints its version line once.
        EXPECT_EQ(CountOf(run.output, "Initialize engine version: 4.0.0f7\n"), 1) << run.output;
    }
}

TEST(PlayerExecutableTest, WrongUsageEndsWithStatusTwo)
{
    // An invalid count, a count that is no number, an option used wrongly and an unknown option
    // must all end with 2, apart from the 0 of a good run.
    for (const char* arguments : {"--frames 0", "--frames x", "--load-builtin Mesh", "--unknown"})
    {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunPlayer(arguments).status, 2);
    }
}
} // namespace

namespace
{
// The data folder and the bundle the options give, as the player resolves them.
TEST(PlayerOptionsTest, TheBundleHoldsTheDataFolderUnlessEachIsNamed)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    char executable[4096];
    // readlink writes no terminating zero, so the length it returns is what bounds the path below.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    const std::string exeFolder = std::string(executable, static_cast<size_t>(length)).substr(
        0, std::string(executable, static_cast<size_t>(length)).rfind('/'));
    // One level above the executable's folder: for /b/bin/tests the folder is /b/bin and the
    // default bundle /b, with its data in /b/Data.
    const std::string besideExe = exeFolder.substr(0, exeFolder.rfind('/'));
    struct Case
    {
        std::vector<std::string> args;
        std::string dataFolder;
        std::string bundle;
    };
    // A data folder alone makes its parent the bundle, a bundle alone gets its Data subfolder, and
    // with both named each stands as given. Relative paths are resolved against the working
    // directory.
    const std::vector<Case> cases = {
        {{}, besideExe + "/Data", besideExe},
        {{"--data", "/games/Probe/Data"}, "/games/Probe/Data", "/games/Probe"},
        {{"--data", "/games/Probe/Content"}, "/games/Probe/Content", "/games/Probe"},
        {{"--data", "rel/Content"}, std::string(cwd) + "/rel/Content", std::string(cwd) + "/rel"},
        {{"--bundle", "/apps/Game.app"}, "/apps/Game.app/Data", "/apps/Game.app"},
        {{"--bundle", "Game.app"}, std::string(cwd) + "/Game.app/Data", std::string(cwd) + "/Game.app"},
        {{"--bundle", "/apps/Game.app", "--data", "/games/Probe/Content"}, "/games/Probe/Content", "/apps/Game.app"},
    };
    for (const Case& c : cases)
    {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> words = {"HalvoPlayer"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // The parser takes writable char pointers, so they point into the strings of words; that
        // list must not change once the pointers are taken.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        PlayerOptions options;
        ASSERT_TRUE(ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options));
        EXPECT_EQ(options.dataFolder, c.dataFolder);
        EXPECT_EQ(options.bundle, c.bundle);
    }
}
} // namespace
