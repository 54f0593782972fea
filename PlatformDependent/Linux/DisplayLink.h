#pragma once
// The display link of the Linux player: a 60 Hz refresh on CLOCK_MONOTONIC (through a FrameClock) that
// calls its target on every frame-interval-th refresh. Headless there is no vertical sync: the link waits on
// the clock for the refresh it fires on. Only a target that overran its slot loses the refreshes it covered;
// a refresh whose time passed while the caller waited for it is fired at once. The link stays in phase
// with the refreshes it fires on.
//
// The frame-interval rules of the frame driver live here too: the preparation clamps the target frame rate,
// the script-visible setter does not. The setter reaches the current link (SetCurrentDisplayLink); without
// one it does nothing.
//
// Threading: a link is used by the thread that runs its target (the main thread). The current-link
// pointer is set and read on that thread.

#include <cstdint>

enum
{
    kDisplayLinkRefreshRate = 60,
};

// 30 for a rate below 1, 60 for a rate above 60, the rate itself otherwise.
int GetClampedTargetFrameRate(int targetFrameRate);
// The interval the run-loop preparation uses: integer part of 60 / clamped rate.
int GetPreparedFrameInterval(int targetFrameRate);
// The interval the target-frame-rate setter uses: integer part of 60 / rate (60 for a rate below 1), at
// least 1.
int GetFrameIntervalForTargetFrameRate(int targetFrameRate);

class FrameClock;
class MainRunLoop;

// Refreshes the link let pass without firing, by cause.
struct DisplayLinkPacing
{
    // Passed while the target was still running (the frame's work overran its interval).
    uint64_t refreshesLostToOverrun = 0;
    // Passed a whole interval or more before the caller came back to wait (the run loop's own tasks).
    uint64_t refreshesLostToLateCaller = 0;
};

class DisplayLink
{
public:
    typedef void (*Target)(void* userData);

    // The target is called by WaitAndFire; the clock must outlive the link.
    DisplayLink(FrameClock& clock, Target target, void* userData);
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // An interval below 1 becomes 1; takes effect from the next firing.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }

    // A paused link lets its refreshes pass without calling the target.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }

    // Starts the refreshes at the clock's present time (refresh 0); the first firing is one interval later.
    void AddToRunLoop();
    bool IsInRunLoop() const { return m_InRunLoop; }

    // The clock time of the next refresh the link fires on; valid once it is in a run loop.
    double GetNextFireTime() const;
    // Waits for the next firing refresh and calls the target there (unless paused). False, with nothing
    // fired, when the link is not in a run loop or the wait ended early (a signal); call again.
    bool WaitAndFire();
    // Targets called so far.
    uint64_t GetFireCount() const { return m_FireCount; }
    // The refresh index of the last firing (0 before the first).
    uint64_t GetLastFiredRefresh() const { return m_LastRefresh; }
    // Since AddToRunLoop.
    const DisplayLinkPacing& GetPacing() const { return m_Pacing; }

private:
    double RefreshTime(uint64_t refresh) const;
    // The refresh itself when its time is not before the given time, else the first firing refresh after.
    uint64_t FirstFiringRefreshAfter(uint64_t refresh, double time) const;

    FrameClock& m_Clock;
    Target m_Target;
    void* m_UserData;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    bool m_InRunLoop = false;
    double m_Start = 0.0;
    uint64_t m_LastRefresh = 0;
    uint64_t m_FireCount = 0;
    // When the last target returned (or the last paused refresh passed).
    double m_LastTargetEnd = 0.0;
    DisplayLinkPacing m_Pacing;
};

// One turn of a run loop paced by the link: the loop's default-mode tasks, then a wait for a new task or
// the link's due time, and the firing when the wait reached it (or nothing else waits).
void RunDisplayLinkTurn(MainRunLoop& loop, DisplayLink& link, FrameClock& clock);

// The link the target-frame-rate setter reconfigures; null (the default) for none. Not owned.
void SetCurrentDisplayLink(DisplayLink* link);
DisplayLink* GetCurrentDisplayLink();
// Called by the player's target-frame-rate setter: the current link gets the setter's interval; without a
// link nothing happens.
void SetDisplayLinkFrameInterval(int targetFrameRate);
// The current link's interval; 0 without a link.
int GetDisplayLinkFrameInterval();
