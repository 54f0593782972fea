#pragma once
// Full-screen movie playback without decoding: MoviePlayerContext pauses the player for the whole
// playback, starts the movie on the next run-loop turn through HalvoVideoViewController, optionally covers
// the window with a CancelMovieView that stops the movie on a touch, and resumes the player when the movie
// ends or is stopped. The platform's movie player is the MPMoviePlayer record; MovieServiceProfile says
// whether a controller and a player can be made. Main thread only; the start spans two run-loop turns.

#include <memory>
#include <string>
#include <vector>

#include "core-math/Color.h"

struct MovieServiceProfile
{
    // Whether the controller can be made for a URL, and whether it then has a movie player.
    bool controllerAvailable = true;
    bool moviePlayerAvailable = true;
};
void SetMovieServiceProfile(const MovieServiceProfile& profile);
void ResetMovieServiceProfile();

// The platform's movie player of a controller.
struct MPMoviePlayer
{
    std::string contentURL;
    ColorRGBAf backgroundColor;
    int controlStyle = 0;
    int scalingMode = 0;
    bool paused = false;
    bool stopped = false;
    // Observed for the playback-did-finish and the did-exit-full-screen notifications.
    bool observed = false;
};

// A gesture recognizer attached to a touch; exactPinchClass is whether it is exactly the pinch class.
struct GestureRecognizerRecord
{
    bool enabled = true;
    bool exactPinchClass = false;
};
struct TouchRecord
{
    std::vector<GestureRecognizerRecord*> gestureRecognizers;
};

class HalvoVideoViewController
{
public:
    // Once per process: before system 6.0 the older rotation question is added to the class.
    static void Initialize();
    // Whether the older question was added, and its type encoding (empty when not).
    static bool HasShouldAutorotateToInterfaceOrientation();
    static const char* GetAddedMethodTypeEncoding();
    // Tests: the class set-up runs again on the next Initialize.
    static void ResetClassState();

    // initWithContentURL:; null when the system cannot make one.
    static HalvoVideoViewController* Create(const std::string& url);

    // Null when the system made none.
    MPMoviePlayer* moviePlayer() { return m_HasPlayer ? &m_Player : nullptr; }
    bool IsPresented() const { return m_Presented; }
    void Present() { m_Presented = true; }

    bool shouldAutorotate() const;
    int supportedInterfaceOrientations() const;
    bool shouldAutorotateToInterfaceOrientation(int interfaceOrientation) const;
    void didRotateFromInterfaceOrientation(int interfaceOrientation);
    void touchesBegan(const std::vector<TouchRecord>& touches);

    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }

private:
    HalvoVideoViewController() = default;

    MPMoviePlayer m_Player;
    bool m_HasPlayer = false;
    bool m_Presented = false;
    int m_InterfaceOrientation = 1;
};

class MoviePlayerContext;

// The transparent overlay over the application's first window.
class CancelMovieView
{
public:
    CancelMovieView(MoviePlayerContext* context, double movieStartTime);
    // Ignored within half a second of the start; otherwise the overlay leaves the window and stops the movie.
    void touchesEnded();

    bool IsInWindow() const { return m_InWindow; }
    void RemoveFromSuperview() { m_InWindow = false; }
    double GetMovieStartTime() const { return m_MovieStartTime; }

private:
    MoviePlayerContext* m_MoviePlayerContext;
    double m_MovieStartTime;
    bool m_InWindow = true;
};

class MoviePlayerContext
{
public:
    // initAndPlay:backgroundColor:movieControlMode:scalingMode:cancelOnTouch:. Pauses the player at once;
    // the movie starts on a later turn of the main run loop.
    MoviePlayerContext(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode,
                       int scalingMode, bool cancelOnTouch);
    // Finishes first when a controller is still set or the start has not run yet.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    static bool isPlaying();

    void stop() { finish(); }
    void finish();
    // The platform's notifications; both end playback.
    void moviePlayBackDidFinish() { finish(); }
    void moviePreloadDidFinish() {}
    // A start whose controller or movie player cannot be made finishes at once, so the player resumes.
    void actuallyStartTheMovie(const std::string& url);

    MPMoviePlayer* GetMoviePlayer() const { return m_MoviePlayer; }
    HalvoVideoViewController* GetMovieController() const { return m_MovieController; }
    CancelMovieView* GetAuxView() const { return m_AuxView; }

private:
    MPMoviePlayer* m_MoviePlayer = nullptr;
    HalvoVideoViewController* m_MovieController = nullptr;
    CancelMovieView* m_AuxView = nullptr;
    int m_MovieControlMode = 0;
    ColorRGBAf m_BackgroundColor;
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    // Cleared when the context ends before its scheduled start runs.
    std::shared_ptr<bool> m_Alive;
    bool m_StartPending = false;
};

// The clock the overlay measures its half second with; null restores GetTimeSinceStartup (tests).
typedef double (*MovieClockFunction)();
void SetMovieClockFunction(MovieClockFunction function);
