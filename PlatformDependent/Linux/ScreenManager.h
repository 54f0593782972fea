#pragma once
// The screen manager of the Linux player: the drawing surface's size in pixels, a pending resolution
// request, whether the mouse is inside the window, the cursor lock and whether the cursor is shown. Requests
// are only recorded when made; the per-frame Update applies them, so a frame never sees its surface change
// half-way. A resolution request is handed to the surface callback (the platform rebuilds its surface there)
// and the size follows the request.
//
// Ownership: one instance, made by InitScreenManager and deleted by ReleaseScreenManager; GetScreenManager
// answers null outside that span, and its pointer is valid until ReleaseScreenManager. Threading: main thread
// only, no lock.

class ScreenManager
{
public:
    enum
    {
        // Widths and heights above this are refused: no surface of that size can be made.
        kMaxScreenSize = 16384,
    };

    // Called when a resolution request is applied, before the size changes; userData as installed.
    typedef void (*SurfaceRebuildCallback)(int width, int height, bool fullScreen, int refreshRate,
                                           void* userData);

    // A size that is not positive or is above kMaxScreenSize is taken as 1.
    ScreenManager(int width, int height);
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsFullScreen() const { return m_FullScreen; }
    int GetRefreshRate() const { return m_RefreshRate; }
    // The platform's own surface change (not a request): takes effect at once. False (nothing changed) for a
    // size that is not positive or is above kMaxScreenSize.
    bool SetSurfaceSize(int width, int height);

    // Records a request for the next Update; a later request replaces an earlier one. False (nothing
    // recorded) for a size that is not positive or is above kMaxScreenSize, or a negative refresh rate
    // (0 keeps the current rate).
    bool RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    // The pending request's values; -1 for width and height when none is pending.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    bool GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    bool HasPendingResolution() const { return m_RequestedWidth != -1; }

    void SetCursorInsideWindow(bool inside) { m_CursorInsideWindow = inside; }
    bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }

    // Recorded for the next Update; false releases the lock.
    void SetLockCursor(bool lock);
    // The lock as last applied by Update.
    bool GetLockCursor() const { return m_CursorLocked; }
    bool HasPendingCursorLock() const { return m_CursorLockPending; }

    // Once per frame at its end: applies a pending resolution request, then a pending cursor-lock change.
    void Update();

    // The orientations the player may turn to, as mask bits 1, 2, 4 and 8 for portrait, portrait upside
    // down, landscape left and landscape right; all enabled at start.
    void SetOrientationEnabled(int orientationBit, bool enabled);
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    // The orientation asked for: 0 none, 1 to 4 as above, 5 automatic rotation. 0 at start.
    void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }

    // Whether a cursor is drawn; always on this platform.
    virtual bool GetShowCursor() const { return true; }

    // Null removes the callback; the request is then applied to the size alone.
    void SetSurfaceRebuildCallback(SurfaceRebuildCallback callback, void* userData);

protected:
    // What Update does with a pending request: hands it to the surface callback, then takes its size,
    // full-screen flag and refresh rate.
    virtual void ApplyRequestedResolution(int width, int height, bool fullScreen, int refreshRate);

private:
    static bool IsValidSize(int width, int height)
    {
        return width > 0 && height > 0 && width <= kMaxScreenSize && height <= kMaxScreenSize;
    }

    int m_Width;
    int m_Height;
    bool m_FullScreen;
    int m_RefreshRate;
    int m_RequestedWidth;
    int m_RequestedHeight;
    bool m_RequestedFullScreen;
    int m_RequestedRefreshRate;
    bool m_CursorInsideWindow;
    bool m_CursorLocked;
    bool m_CursorLockPending;
    bool m_CursorLockRequested;
    SurfaceRebuildCallback m_SurfaceCallback;
    void* m_SurfaceCallbackData;
    int m_EnabledOrientations = 15;
    int m_RequestedOrientation = 0;
};

// Makes the one instance (a ScreenManagerIPhone) with the surface's size in pixels; an existing one is
// kept (answers false).
bool InitScreenManager(int width, int height);
// Deletes it; nothing when there is none.
void ReleaseScreenManager();
// Null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();
