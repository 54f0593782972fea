/*
 * Drives one full-screen movie from pausing the player to resuming it. Constructing a context
 * pauses the player and queues the start on the main run loop; the start builds the controller,
 * configures its player and may add a touch overlay. Stopping, the platform's end notification, a
 * failed start and the destructor lead to finish, which tears everything down and resumes the
 * player. The playing flag, service profile and clock are shared by the whole process.
 */
#include "PlatformDependent/Linux/Periphery/MoviePlayer.h"

#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
MovieServiceProfile gMovieProfile;
bool gMoviePlaying = false;
bool gControllerInitialized = false;
bool gShouldAutorotateAdded = false;
MovieClockFunction gMovieClock = nullptr;

const char kShouldAutorotateTypeEncoding[] = "c12@0:4i8";
// In seconds, on the clock that MovieNow reads.
const double kCancelTouchDelay = 0.5;

double MovieNow()
{
    return gMovieClock != nullptr ? gMovieClock() : GetTimeSinceStartup();
}
} // namespace

void SetMovieServiceProfile(const MovieServiceProfile& profile)
{
    // Read when a controller is created, so a change made between constructing a context and its
    // start still counts.
    gMovieProfile = profile;
}

void ResetMovieServiceProfile()
{
    gMovieProfile = MovieServiceProfile();
}

void SetMovieClockFunction(MovieClockFunction function)
{
    gMovieClock = function;
}

void HalvoVideoViewController::Initialize()
{
    if (gControllerInitialized)
        return;
    // Decided on the first call and then kept until ResetClassState, even if the system version
    // reads differently later.
    if (CompareVersionsNumerically(GetSystemVersion(), "6.0") < 0)
        gShouldAutorotateAdded = true;
    gControllerInitialized = true;
}

bool HalvoVideoViewController::HasShouldAutorotateToInterfaceOrientation()
{
    return gShouldAutorotateAdded;
}

const char* HalvoVideoViewController::GetAddedMethodTypeEncoding()
{
    return gShouldAutorotateAdded ? kShouldAutorotateTypeEncoding : "";
}

void HalvoVideoViewController::ResetClassState()
{
    gControllerInitialized = false;
    gShouldAutorotateAdded = false;
}

// The caller owns the result; MoviePlayerContext deletes it in finish. A controller can exist
// without a player, in which case moviePlayer returns null, so both need checking.
HalvoVideoViewController* HalvoVideoViewController::Create(const std::string& url)
{
    if (!gMovieProfile.controllerAvailable)
        return nullptr;
    HalvoVideoViewController* controller = new HalvoVideoViewController();
    controller->m_HasPlayer = gMovieProfile.moviePlayerAvailable;
    controller->m_Player.contentURL = url;
    return controller;
}

bool HalvoVideoViewController::shouldAutorotate() const
{
    return ControllerShouldAutorotate();
}

int HalvoVideoViewController::supportedInterfaceOrientations() const
{
    const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    return screen != nullptr ? screen->GetSupportedInterfaceOrientations() : 2;
}

bool HalvoVideoViewController::shouldAutorotateToInterfaceOrientation(int interfaceOrientation) const
{
    return ControllerShouldAutorotateToInterfaceOrientation(interfaceOrientation);
}

void HalvoVideoViewController::didRotateFromInterfaceOrientation(int)
{
    int bit = 0;
    // The argument is the orientation being left, so the new one is taken from the controller's
    // own field. The bit is a required output that is not used here.
    SetPendingOrientation(ConvertInterfaceOrientation(m_InterfaceOrientation, &bit));
}

void HalvoVideoViewController::touchesBegan(const std::vector<TouchRecord>& touches)
{
    // Pinching would zoom the movie out of its full-screen frame.
    for (const TouchRecord& touch : touches)
        for (GestureRecognizerRecord* recognizer : touch.gestureRecognizers)
            if (recognizer != nullptr && recognizer->enabled && recognizer->exactPinchClass)
                recognizer->enabled = false;
}

CancelMovieView::CancelMovieView(MoviePlayerContext* context, double movieStartTime)
    : m_MoviePlayerContext(context), m_MovieStartTime(movieStartTime)
{
}

// The limit itself counts as late enough: for a start at 10.0, a touch at 10.3 is ignored and one
// at 10.5 stops the movie. Stopping makes the context delete this overlay, so no member may be
// used after that call.
void CancelMovieView::touchesEnded()
{
    if (MovieNow() - m_MovieStartTime < kCancelTouchDelay)
        return;
    RemoveFromSuperview();
    if (m_MoviePlayerContext != nullptr)
        m_MoviePlayerContext->stop();
}

MoviePlayerContext::MoviePlayerContext(const std::string& url, const ColorRGBAf& backgroundColor,
                                       int movieControlMode, int scalingMode, bool cancelOnTouch)
    : m_MovieControlMode(movieControlMode), m_BackgroundColor(backgroundColor), m_ScalingMode(scalingMode),
      m_CancelOnTouch(cancelOnTouch), m_Alive(std::make_shared<bool>(true)), m_StartPending(true)
{
    // Set before the pause, and cleared in finish after the resume, so isPlaying is true during
    // both calls to the pause function.
    gMoviePlaying = true;
    PausePlayerForPeriphery(true);
    // After the current event has been handled.
    std::weak_ptr<bool> alive = m_Alive;
    // The context may be destroyed before this runs. Only m_Alive owns the token, so the weak
    // pointer expires with the context and this is not used then. The URL is captured by value
    // because the caller's string may be gone.
    GetMainRunLoop().Perform(
        [this, alive, url]()
        {
            if (alive.lock())
                actuallyStartTheMovie(url);
        });
}

MoviePlayerContext::~MoviePlayerContext()
{
    // Also a context ended before its start ran: nothing else would give the player back.
    if (m_MovieController != nullptr || m_StartPending)
        finish();
}

bool MoviePlayerContext::isPlaying()
{
    return gMoviePlaying;
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    // Cleared first, so that after a failed start, which finishes here, the destructor does not
    // resume the player a second time.
    m_StartPending = false;
    HalvoVideoViewController::Initialize();
    m_MovieController = HalvoVideoViewController::Create(url);
    // Points into the controller object, so it is valid only as long as the controller lives.
    m_MoviePlayer = m_MovieController != nullptr ? m_MovieController->moviePlayer() : nullptr;
    if (m_MoviePlayer == nullptr)
    {
        // Nothing will ever end this playback: give the player back now.
        finish();
        return;
    }
    m_MoviePlayer->backgroundColor = m_BackgroundColor;
    m_MoviePlayer->controlStyle = m_MovieControlMode;
    m_MoviePlayer->scalingMode = m_ScalingMode;
    m_MoviePlayer->observed = true;
    m_MovieController->Present();
    if (m_CancelOnTouch)
        m_AuxView = new CancelMovieView(this, MovieNow());
}

// Each part is checked on its own because a failed start may have built only some of them, and
// each pointer is nulled so a repeated call does not delete twice.
void MoviePlayerContext::finish()
{
    if (m_AuxView != nullptr)
    {
        m_AuxView->RemoveFromSuperview();
        delete m_AuxView;
        m_AuxView = nullptr;
    }
    // Must come before the controller is deleted, since the player is a member of it.
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->paused = true;
        m_MoviePlayer->stopped = true;
        m_MoviePlayer->observed = false;
        m_MoviePlayer = nullptr;
    }
    if (m_MovieController != nullptr)
    {
        delete m_MovieController;
        m_MovieController = nullptr;
    }
    PausePlayerForPeriphery(false);
    gMoviePlaying = false;
}
