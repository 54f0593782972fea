#pragma once
// The engine's one screen manager: the current size, the resolution and orientation asked for, the
// orientations the screen may turn to, the sleep timeout and the mouse cursor's state. This base holds the
// platform-neutral rules; the platform's subclass (ScreenManagerIPhone) supplies the real size, resolution
// and orientation changes, the sleep timeout and the density.
//
// Resolution requests are only queued when made (QueueResolutionRequest); the player loop applies them at
// the end of its frame (ApplyPendingRequests), so a frame never sees its screen change half-way.
//
// Ownership: one instance, made by InitScreenManager at engine start-up and freed by ReleaseScreenManager
// at the last step of shutdown; GetScreenManager answers null outside that span. Main thread only, no lock.
//
// The base has no virtual destructor: the instance is freed as the type InitScreenManager made, never
// through this class.

#include <vector>

// A screen mode: size in pixels and refresh rate in Hz.
struct Resolution
{
    int width;
    int height;
    int refreshRate;
};

class ScreenManager
{
public:
    // Orientation codes: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 automatic
    // rotation (requests only), 0 none of these. The enabled-orientation bit of code o (1 to 4) is
    // 1 << (o - 1).

    ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Once per frame at its end: a request whose width and height are both set goes to RequestResolution;
    // both are then -1 again (the refresh rate and full-screen flag keep their values). A request queued
    // while RequestResolution runs waits for the next call.
    virtual void ApplyPendingRequests();
    // Changes the resolution at once; the base changes nothing and answers false.
    virtual bool RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // The base knows no modes: empty.
    virtual std::vector<Resolution> GetResolutionList() const;
    // The base: {GetWidth(), GetHeight(), 0}.
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    // While true the GUI sees the mouse at (-10000, -10000). The base never locks.
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    virtual bool GetOptionA() const;
    virtual void SetOptionA(bool value);
    // -1: never sleep.
    virtual int GetSleepTimeout() const;
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetOptionB() const;
    virtual void SetOptionB(bool value);
    virtual bool GetCursorInWindow() const;
    // Stores the state, then sets the cursor visibility again so that the platform re-applies it.
    virtual void SetCursorInWindow(bool inside);
    // Inline, so that a reader through a final subclass reads the stored size without a call.
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    // The queued request's size; -1 where none was asked for.
    virtual int GetRequestedWidth() const;
    virtual int GetRequestedHeight() const;
    // 0: unknown.
    virtual float GetDPI() const;
    // Stays false on this platform.
    virtual bool IsFullscreen() const;
    // The orientation asked for, which the platform turns the screen to; 1 after construction.
    virtual int GetRequestedOrientation() const;
    // The base stores the value unchecked.
    virtual void SetRequestedOrientation(int orientation);
    // Stores the current size.
    virtual void SetCurrentResolution(int width, int height);

    // Queues a request for the next ApplyPendingRequests; a later request replaces an earlier one.
    void QueueResolutionRequest(int width, int height, bool fullscreen, int refreshRate);
    // A request is pending while its width and its height are both not -1.
    bool HasPendingResolution() const { return m_RequestedWidth != -1 && m_RequestedHeight != -1; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    bool GetRequestedFullscreen() const { return m_RequestedFullscreen; }

    // Sets (enabled) or clears the given bits of the enabled orientations, after telling the app shell the
    // rotation permissions changed.
    void SetOrientationEnabled(int bits, bool enabled);
    // The bits of the orientations the screen may turn to by itself; 0 after construction.
    int GetEnabledOrientations() const { return m_EnabledOrientations; }

    // False also releases the lock (SetLockCursor(false)), locked or not.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    // The orientation the app shell keeps the screen in at every repaint (5: turn within the enabled
    // orientations); written once at start-up from the player settings. 0 after construction.
    void SetDefaultOrientation(int orientation) { m_DefaultOrientation = orientation; }
    int GetDefaultOrientation() const { return m_DefaultOrientation; }

protected:
    ~ScreenManager() = default;

private:
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedRefreshRate;
    bool m_RequestedFullscreen;
    bool m_AllowCursorLock;
    bool m_CursorInWindow;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    int m_EnabledOrientations;
    int m_RequestedOrientation;
    int m_DefaultOrientation;
};

// Makes the one instance, the platform's (ScreenManagerIPhone); an existing one is kept (answers false).
bool InitScreenManager();
// Null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();
// Frees the instance and clears the pointer; nothing when there is none.
void ReleaseScreenManager();
