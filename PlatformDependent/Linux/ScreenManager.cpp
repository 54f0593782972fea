/*
 * Keeps the surface size, full-screen state, refresh rate and cursor lock, and owns the single
 * screen manager instance. Resolution and cursor requests are only stored when made, and Update
 * applies them later. InitScreenManager has to run before GetScreenManager answers anything but
 * null.
 */
#include "PlatformDependent/Linux/ScreenManager.h"

#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;

const int kDefaultRefreshRate = 60;
} // namespace

// Each side is checked alone, paired with a 1, so a bad width falls back to 1 without losing a
// good height. The requested size starts at -1, the value Update puts back once it has taken a
// request.
ScreenManager::ScreenManager(int width, int height)
    : m_Width(IsValidSize(width, 1) ? width : 1), m_Height(IsValidSize(1, height) ? height : 1),
      m_FullScreen(true), m_RefreshRate(kDefaultRefreshRate), m_RequestedWidth(-1), m_RequestedHeight(-1),
      m_RequestedFullScreen(false), m_RequestedRefreshRate(0), m_CursorInsideWindow(false),
      m_CursorLocked(false), m_CursorLockPending(false), m_CursorLockRequested(false),
      m_SurfaceCallback(nullptr), m_SurfaceCallbackData(nullptr)
{
}

// Takes effect at once and does not call the surface callback, unlike a size that goes through
// RequestResolution.
bool ScreenManager::SetSurfaceSize(int width, int height)
{
    if (!IsValidSize(width, height))
        return false;
    m_Width = width;
    m_Height = height;
    return true;
}

bool ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    // A rejected request leaves an earlier pending one untouched; an accepted one replaces it, so
    // the last before Update wins.
    if (!IsValidSize(width, height) || refreshRate < 0)
        return false;
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
    return true;
}

void ScreenManager::SetLockCursor(bool lock)
{
    m_CursorLockRequested = lock;
    // Compared with the state in force, so locking and then unlocking before the next Update
    // cancels out and leaves nothing pending.
    m_CursorLockPending = lock != m_CursorLocked;
}

void ScreenManager::Update()
{
    if (HasPendingResolution())
    {
        const int width = m_RequestedWidth;
        const int height = m_RequestedHeight;
        const bool fullScreen = m_RequestedFullScreen;
        // A requested rate of 0 keeps the current one, which is 60 until a request changes it.
        const int refreshRate = m_RequestedRefreshRate != 0 ? m_RequestedRefreshRate : m_RefreshRate;
        // Cleared first: the callback may make a new request, which then waits for the next frame.
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        m_RequestedFullScreen = false;
        m_RequestedRefreshRate = 0;
        ApplyRequestedResolution(width, height, fullScreen, refreshRate);
    }
    if (m_CursorLockPending)
    {
        m_CursorLockPending = false;
        m_CursorLocked = m_CursorLockRequested;
    }
}

void ScreenManager::ApplyRequestedResolution(int width, int height, bool fullScreen, int refreshRate)
{
    // Runs before the members change, so a callback that asks this object for its size still gets
    // the old one.
    if (m_SurfaceCallback != nullptr)
        m_SurfaceCallback(width, height, fullScreen, refreshRate, m_SurfaceCallbackData);
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    m_RefreshRate = refreshRate;
}

void ScreenManager::SetSurfaceRebuildCallback(SurfaceRebuildCallback callback, void* userData)
{
    m_SurfaceCallback = callback;
    m_SurfaceCallbackData = userData;
}

bool InitScreenManager(int width, int height)
{
    // A second call keeps the existing manager and its size, and answers false.
    if (s_ScreenManager != nullptr)
        return false;
    s_ScreenManager = new ScreenManagerIPhone(width, height);
    return true;
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    // Lets InitScreenManager make a new manager afterwards; releasing twice does no harm, as
    // deleting null does nothing.
    s_ScreenManager = nullptr;
}

ScreenManager* GetScreenManager()
{
    return s_ScreenManager;
}

void ScreenManager::SetOrientationEnabled(int orientationBit, bool enabled)
{
    // With automatic rotation the shell asks the system to look at the device again.
    NoteOrientationMaskChanged();
    // Only the given bit changes: clearing 4 from a mask of 5 leaves 1. The notice above goes out
    // even when the mask ends up the same.
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
}
