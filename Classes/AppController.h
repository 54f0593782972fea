#pragma once
// The application host of the Linux player, standing in for the platform's application delegate: the
// launch (startHalvo), the one-time preparation of the run loop, the frame function and its display-link
// callback, the rendering thread for systems without a display link, and the life-cycle callbacks. Run is
// the platform's application main: it launches, then turns the main run loop and fires the display link
// until the process ends. Tests call the callbacks and step frames on a manual clock instead.
//
// The shell's state is process-wide, as the callbacks and the frame function share it. SIGTERM and SIGINT
// set a flag (InstallTerminationSignalHandlers); the loop reads it and runs applicationWillTerminate. A
// loop that does not end within the grace period (TerminationWatchdog.h) is ended by the watchdog.
//
// Threading: main thread, except the rendering thread's loop (StartRendering), which only asks the main
// thread to run the frame function and waits for it.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class DisplayLink;
class FrameClock;
struct NotificationError;
struct NotificationValue;

// Which system features exist, from the system version (SystemVersion.h); all false until the launch.
struct OSVersionFlags
{
    bool atLeast31;
    bool atLeast50;
    bool atLeast60;
};
const OSVersionFlags& GetOSVersionFlags();
// Sets each flag when the version does not compare below "3.1", "5.0" or "6.0" numerically.
void SetOSVersionFlagsFromSystemVersion(const std::string& systemVersion);

// True between applicationWillResignActive and the next applicationDidBecomeActive.
extern bool gPlayerPaused;
// False until the run loop is prepared.
extern bool gRunLoopPrepared;
// Set when the view changed size; the next frame rebuilds the surface and clears it.
extern bool gViewChanged;
// Frames left until the watchdog registers the accelerometer again.
extern int gAccelerometerRetryCountdown;

// Where the launch finds its data: the bundle path and its Data folder (the Linux player's --data).
struct AppLaunchPaths
{
    std::string bundlePath;
    std::string dataPath;
};

class AppController
{
public:
    // The clock paces the display link and the rendering thread; it must outlive the host.
    AppController(const AppLaunchPaths& paths, FrameClock& clock);
    // The teardown: stops the rendering thread and drops the display link.
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // application:didFinishLaunchingWithOptions: prints its line, starts the engine; answers false.
    bool ApplicationDidFinishLaunching();
    // Version flags, engine start-up, then the run-loop preparation queued for the next turn.
    void StartHalvo();
    // Loads the first level, installs the display link (or starts the rendering thread), registers the
    // accelerometer and runs the frame function twice.
    void PrepareRunLoop();
    // The display link's action: the tracking-mode drain, then the frame function.
    void RepaintDisplayLink();
    // The frame function.
    void Repaint();
    // The rendering thread's loop: asks the main thread to run the frame function at the target rate until
    // StopRendering.
    void StartRendering();
    void StopRendering();
    // Makes the host the shared accelerometer's delegate at the player settings' frequency (none below 1).
    void RegisterAccelerometer();
    // The accelerometer delegate's handler: the sample is stored (re-expressed in the screen orientation) and
    // the watchdog learns that samples arrive.
    void AccelerometerDidAccelerate(double x, double y, double z, double timestamp);

    void ApplicationWillResignActive();
    void ApplicationDidBecomeActive();
    void ApplicationDidEnterBackground();
    void ApplicationWillEnterForeground();
    void ApplicationDidReceiveMemoryWarning();
    void ApplicationWillTerminate();
    // The notification callbacks: each hands its argument unchanged to the notification stores
    // (PlatformDependent/Linux/Services/Notifications.h).
    void ApplicationDidReceiveLocalNotification(const NotificationValue& notification);
    void ApplicationDidReceiveRemoteNotification(const NotificationValue& payload);
    void ApplicationDidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken);
    void ApplicationDidFailToRegisterForRemoteNotifications(const NotificationError& error);
    // The orientations the application supports: all four (30).
    int SupportedInterfaceOrientations() const { return 30; }

    // One turn of the main loop: a pending termination first, the run loop's tasks, then a wait for the
    // next display-link firing (or a task) and the firing. False once terminated.
    bool RunLoopIteration();
    // Launches, then runs loop iterations until the process ends; answers 0 after a termination (or the
    // status it was requested with).
    int Run();

    // Null before the preparation and on the rendering-thread path.
    DisplayLink* GetDisplayLink() const { return m_DisplayLink; }
    bool IsRenderingThreadRunning() const { return m_RenderingThread.joinable(); }

private:
    static void DisplayLinkTarget(void* userData);
    static void AccelerometerDelegateTarget(void* userData, double x, double y, double z, double timestamp);

    AppLaunchPaths m_Paths;
    FrameClock& m_Clock;
    DisplayLink* m_DisplayLink = nullptr;
    std::thread m_RenderingThread;
    std::atomic<bool> m_StopRendering{false};
    bool m_Terminated = false;
};

// SIGTERM and SIGINT set the termination flag and wake the termination watchdog, which this starts.
void InstallTerminationSignalHandlers();
// What the handlers set; tests set it themselves.
void RequestTermination();
// A termination that ends the process with the status (the display went away): the same quit, then Run
// answers the status instead of 0.
void RequestTerminationWithStatus(int status);
bool IsTerminationRequested();
void ClearTerminationRequest();
