#include "Classes/AppController.h"

#include <cmath>
#include <csignal>

#include "Classes/FirstFrameReport.h"
#include "Classes/PlayerEntryPoints.h"
#include "Classes/TerminationWatchdog.h"
#include "Classes/UI/SplashScreen.h"
#include "PlatformDependent/Linux/Accelerometer.h"
#include "PlatformDependent/Linux/Device/DeviceOrientation.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/FramePacing.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/Services/Notifications.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

bool gPlayerPaused = false;
bool gRunLoopPrepared = false;
bool gViewChanged = false;
int gAccelerometerRetryCountdown = 0;

namespace
{
const char* const kAppControllerFile = "Classes/AppController";
// The drain before a frame serves tracking-mode sources for at most this long per call.
const double kTrackingDrainSeconds = 0.001;
const int kAccelerometerRetryFrames = 90;
// How long the main loop waits for a task when no display link paces it.
const double kIdleWaitSeconds = 0.1;

OSVersionFlags s_OSVersionFlags = {false, false, false};
volatile std::sig_atomic_t s_TerminationRequested = 0;
int s_TerminationStatus = 0;

void OnTerminationSignal(int signalNumber)
{
    s_TerminationRequested = 1;
    // The loop may never get its next turn (a stuck frame): the watchdog bounds the wait.
    NotifyTerminationWatchdog(signalNumber);
}

void NoteViewChanged()
{
    gViewChanged = true;
}

// The views change under a frame that is still drawing otherwise.
void FinishRenderingBeforeRotation()
{
    if (!gRunLoopPrepared)
        return;
    if (GfxDevice* device = GetGraphicsDevice())
        device->FinishRendering();
}

void SetRenderWindowRect(int width, int height, void*)
{
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

// The surface is rebuilt for the view's new size: the layer follows the view's bounds (in pixels) and the
// rendering size the screen manager's; the extra frame renders without presenting.
void RecreateMainSurface()
{
    const ViewRecord& view = GetGameViewRecord();
    const float scale = GetDeviceProfile().scale;
    const int layerWidth = static_cast<int>(std::round(view.boundsWidth) * scale);
    const int layerHeight = static_cast<int>(std::round(view.boundsHeight) * scale);
    // The desktop window turns with the layer, and the pointer is read against its new size.
    ResizePlatformLayer(layerWidth, layerHeight);
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    RecreateSurface(settings != nullptr ? settings->GetTargetResolution() : 0,
                    gRunLoopPrepared ? &PlatformPlayerFrame : nullptr);
}

int GetAccelerometerFrequencySetting()
{
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    return settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
}
} // namespace

const OSVersionFlags& GetOSVersionFlags()
{
    return s_OSVersionFlags;
}

void SetOSVersionFlagsFromSystemVersion(const std::string& systemVersion)
{
    s_OSVersionFlags.atLeast31 = CompareVersionsNumerically(systemVersion, "3.1") >= 0;
    s_OSVersionFlags.atLeast50 = CompareVersionsNumerically(systemVersion, "5.0") >= 0;
    s_OSVersionFlags.atLeast60 = CompareVersionsNumerically(systemVersion, "6.0") >= 0;
}

AppController::AppController(const AppLaunchPaths& paths, FrameClock& clock) : m_Paths(paths), m_Clock(clock)
{
}

AppController::~AppController()
{
    StopRendering();
    if (GetCurrentDisplayLink() == m_DisplayLink)
        SetCurrentDisplayLink(nullptr);
    delete m_DisplayLink;
    m_DisplayLink = nullptr;
    // The delegate's handler points at this host.
    DropAccelerometerDelegate();
    HideActivityIndicator();
    DestroySplashScreen();
}

bool AppController::ApplicationDidFinishLaunching()
{
    ConsolePrintf("-> applicationDidFinishLaunching()\n");
    // Launch notifications come with their own platform part.
    if (!IsGeneratingDeviceOrientationNotifications())
        BeginGeneratingDeviceOrientationNotifications();
    StartHalvo();
    return false;
}

void AppController::StartHalvo()
{
    SetOSVersionFlagsFromSystemVersion(GetSystemVersion());
    // The calendar tables follow the system version.
    BuildCalendarTables();
    SetGlesPlayerPausedFlag(&gPlayerPaused);
    // The window and the game view exist before the drawing surface is made on them.
    CreateGameView();
    CreateSplashScreen();
    SetViewChangedFunction(&NoteViewChanged);
    SetOrientationChangeFunctions(&FinishRenderingBeforeRotation, &HideKeyboardForRotation,
                                  &ShowKeyboardAfterRotation);
    SetScreenOrientationQuery(&GetCurrentOrientation);
    SetKeyboardFocusFunction(&PresentSystemKeyboard);
    PlatformInitApplicationWithDataFolder(m_Paths.dataPath, m_Paths.bundlePath);
    if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
        screen->SetWindowRectCallback(&SetRenderWindowRect, nullptr);
    ShowActivityIndicator(GetSplashScreen());
    // After the launch has returned, on the next turn of the main run loop.
    GetMainRunLoop().Perform([this] { PrepareRunLoop(); });
}

void AppController::PrepareRunLoop()
{
    PlatformStartPlayer();
    // Multisampling follows the quality level from the first present on.
    SetGlesPlayerStarted(true);
    QueryGlesExtensions();
    gRunLoopPrepared = true;
    // The first level is in: the splash is never shown again.
    HideActivityIndicator();
    DestroySplashScreen();
    ShowGameView();

    if (GetCurrentDisplayLink() == m_DisplayLink)
        SetCurrentDisplayLink(nullptr);
    delete m_DisplayLink;
    m_DisplayLink = nullptr;
    if (s_OSVersionFlags.atLeast31)
    {
        const int interval = GetPreparedFrameInterval(GetTargetFrameRate());
        if (interval < 1)
            LogMessage("animationFrameInterval >= 1", 0, kAppControllerFile, __LINE__, kLogModeAssert);
        m_DisplayLink = new DisplayLink(m_Clock, &AppController::DisplayLinkTarget, this);
        m_DisplayLink->SetFrameInterval(interval);
        m_DisplayLink->AddToRunLoop();
        SetCurrentDisplayLink(m_DisplayLink);
    }

    RegisterAccelerometer();
    CreateKeyboardDelegate();

    if (m_DisplayLink == nullptr && !m_RenderingThread.joinable())
    {
        m_StopRendering = false;
        m_RenderingThread = std::thread([this] { StartRendering(); });
    }

    Repaint();
    // The start-up measurement reads this on a pipe: the first frame has been drawn and presented.
    ReportFirstFrame();
    Repaint();
}

void AppController::DisplayLinkTarget(void* userData)
{
    static_cast<AppController*>(userData)->RepaintDisplayLink();
}

void AppController::RepaintDisplayLink()
{
    const double start = m_Clock.Now();
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetPaused(true);
    // Events queued in the tracking mode are served before the frame, a millisecond at most per call.
    while (GetMainRunLoop().RunInMode(kRunLoopTrackingMode, kTrackingDrainSeconds, true, m_Clock) ==
           kRunLoopRunHandledSource)
    {
    }
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetPaused(false);
    Repaint();
    // The interval after the frame is the one its work is measured against (a script may have set it).
    if (m_DisplayLink != nullptr && !gPlayerPaused)
        GetPlayerFramePacing().AddFrame(start, m_Clock.Now(), m_DisplayLink->GetFrameInterval());
}

void AppController::Repaint()
{
    if (gPlayerPaused)
        return;
    if (HasGlesContext() && (GetMainGlesSurface().systemColorRenderbuffer == 0 || gViewChanged))
        RecreateMainSurface();
    gViewChanged = false;

    PlatformUpdateInput();
    PlatformPlayerFrame();
    CheckOrientation();

    // The watchdog: before the first sample arrives, and whenever the system dropped the delegate, the
    // accelerometer is registered again every 90 frames, the first time at once.
    if (GetAccelerometerFrequencySetting() >= 1)
    {
        if (WasAccelerometerSampleSeen() && HasAccelerometerDelegate())
            return;
        if (gAccelerometerRetryCountdown <= 0)
        {
            ConsolePrintf("-> force accelerometer registration\n");
            RegisterAccelerometer();
            gAccelerometerRetryCountdown = kAccelerometerRetryFrames;
        }
        --gAccelerometerRetryCountdown;
    }
}

void AppController::StartRendering()
{
    while (!m_StopRendering)
    {
        int rate = 0;
        const double start = m_Clock.Now();
        // The rate is read on the main thread, where scripts set it.
        GetMainRunLoop().PerformAndWait(
            [this, &rate]
            {
                rate = GetClampedTargetFrameRate(GetTargetFrameRate());
                if (!m_StopRendering)
                    Repaint();
            });
        double remaining = 1.0 / rate - (m_Clock.Now() - start);
        // A frame that overran its slot by more than a millisecond is still followed by a short sleep.
        if (remaining < -0.001)
            remaining = 0.001;
        if (remaining > 0.0)
            m_Clock.SleepUntil(m_Clock.Now() + remaining);
    }
}

void AppController::StopRendering()
{
    if (!m_RenderingThread.joinable())
        return;
    m_StopRendering = true;
    // The thread may be waiting for the main thread to serve its last request.
    std::atomic<bool> exited{false};
    std::thread joiner(
        [this, &exited]
        {
            m_RenderingThread.join();
            exited = true;
            GetMainRunLoop().Wake();
        });
    while (!exited)
    {
        GetMainRunLoop().RunOneTurn(kRunLoopCommonModes);
        GetMainRunLoop().WaitForTask(GetSystemFrameClock().Now() + 0.01, GetSystemFrameClock());
    }
    joiner.join();
}

void AppController::RegisterAccelerometer()
{
    SetAccelerometerDelegate(nullptr, nullptr);
    const int frequency = GetAccelerometerFrequencySetting();
    if (frequency < 1)
        return;
    SetAccelerometerUpdateInterval(1.0 / frequency);
    SetAccelerometerDelegate(&AppController::AccelerometerDelegateTarget, this);
}

void AppController::AccelerometerDelegateTarget(void* userData, double x, double y, double z,
                                                double timestamp)
{
    static_cast<AppController*>(userData)->AccelerometerDidAccelerate(x, y, z, timestamp);
}

void AppController::AccelerometerDidAccelerate(double x, double y, double z, double timestamp)
{
    AccelerometerSampleReceived(x, y, z, timestamp);
    NoteAccelerometerSampleSeen();
}

void AppController::ApplicationWillResignActive()
{
    ConsolePrintf("-> applicationWillResignActive()\n");
    PlatformSetPaused(true);
    gPlayerPaused = true;
}

void AppController::ApplicationDidBecomeActive()
{
    ConsolePrintf("-> applicationDidBecomeActive()\n");
    if (gPlayerPaused)
        PlatformSetPaused(false);
    gPlayerPaused = false;
}

void AppController::ApplicationDidEnterBackground()
{
    ConsolePrintf("-> applicationDidEnterBackground()\n");
}

void AppController::ApplicationWillEnterForeground()
{
    ConsolePrintf("-> applicationWillEnterForeground()\n");
}

void AppController::ApplicationDidReceiveMemoryWarning()
{
    // Only logged: nothing is unloaded.
    ConsolePrintf("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void AppController::ApplicationDidReceiveLocalNotification(const NotificationValue& notification)
{
    AddLocalNotification(notification);
}

void AppController::ApplicationDidReceiveRemoteNotification(const NotificationValue& payload)
{
    AddRemoteNotification(payload);
}

void AppController::ApplicationDidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
{
    StoreDeviceToken(deviceToken);
}

void AppController::ApplicationDidFailToRegisterForRemoteNotifications(const NotificationError& error)
{
    StoreRemoteNotificationError(error);
}

void AppController::ApplicationWillTerminate()
{
    ConsolePrintf("-> applicationWillTerminate()\n");
    PlatformQuit();
}

bool AppController::RunLoopIteration()
{
    if (m_Terminated)
        return false;
    if (IsTerminationRequested())
    {
        m_Terminated = true;
        ApplicationWillTerminate();
        return false;
    }
    MainRunLoop& loop = GetMainRunLoop();
    if (m_DisplayLink != nullptr && m_DisplayLink->IsInRunLoop())
    {
        RunDisplayLinkTurn(loop, *m_DisplayLink, m_Clock);
    }
    else
    {
        loop.RunOneTurn();
        loop.WaitForTask(m_Clock.Now() + kIdleWaitSeconds, m_Clock);
    }
    return true;
}

int AppController::Run()
{
    GetMainRunLoop().SetMainThread();
    ApplicationDidFinishLaunching();
    while (RunLoopIteration())
    {
    }
    return s_TerminationStatus;
}

void InstallTerminationSignalHandlers()
{
    StartTerminationWatchdog(TerminationGraceSecondsFromEnvironment());
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // No restart: a wait in progress ends so the loop sees the flag.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void RequestTermination()
{
    s_TerminationRequested = 1;
}

void RequestTerminationWithStatus(int status)
{
    s_TerminationStatus = status;
    s_TerminationRequested = 1;
}

bool IsTerminationRequested()
{
    return s_TerminationRequested != 0;
}

void ClearTerminationRequest()
{
    s_TerminationRequested = 0;
    s_TerminationStatus = 0;
}
