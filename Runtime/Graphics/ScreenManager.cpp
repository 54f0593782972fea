/*
 * Keeps the screen's state: its size, a queued resolution request, the orientation mask and cursor
 * flags. QueueResolutionRequest only stores a request; ApplyPendingRequests later hands it to
 * RequestResolution, which here refuses every change. Many cursor, sleep and option setters do
 * nothing, and their getters return fixed values.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "PlatformDependent/Linux/Orientation.h"

ScreenManager::ScreenManager()
    : m_RequestedWidth(-1), m_RequestedHeight(-1), m_RequestedRefreshRate(-1), m_RequestedFullscreen(false),
      m_AllowCursorLock(true), m_CursorInWindow(false), m_IsFullscreen(false), m_Width(0), m_Height(0),
      m_EnabledOrientations(0), m_RequestedOrientation(1), m_DefaultOrientation(0)
{
}

void ScreenManager::ApplyPendingRequests()
{
    if (!HasPendingResolution())
        return;
    const int width = m_RequestedWidth;
    const int height = m_RequestedHeight;
    // Cleared before the change: a request the change itself queues is kept for the next frame.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    // The size is passed from local copies because the members were just reset; fullscreen and
    // refresh rate are not reset and are read directly.
    RequestResolution(width, height, m_RequestedFullscreen, m_RequestedRefreshRate);
}

bool ScreenManager::RequestResolution(int, int, bool, int)
{
    return false;
}

std::vector<Resolution> ScreenManager::GetResolutionList() const
{
    return std::vector<Resolution>();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    // The refresh rate is reported as 0; only the size is tracked.
    return {GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetShowCursor() const
{
    return true;
}

void ScreenManager::SetShowCursor(bool) {}

bool ScreenManager::GetLockCursor() const
{
    return false;
}

void ScreenManager::SetLockCursor(bool) {}

bool ScreenManager::GetOptionA() const
{
    return true;
}

void ScreenManager::SetOptionA(bool) {}

int ScreenManager::GetSleepTimeout() const
{
    return -1;
}

void ScreenManager::SetSleepTimeout(int) {}

bool ScreenManager::GetOptionB() const
{
    return true;
}

void ScreenManager::SetOptionB(bool) {}

bool ScreenManager::GetCursorInWindow() const
{
    return m_CursorInWindow;
}

void ScreenManager::SetCursorInWindow(bool inside)
{
    m_CursorInWindow = inside;
    // Applies the current visibility again now that the pointer has crossed the window's edge.
    SetShowCursor(GetShowCursor());
}

int ScreenManager::GetRequestedWidth() const
{
    return m_RequestedWidth;
}

int ScreenManager::GetRequestedHeight() const
{
    return m_RequestedHeight;
}

float ScreenManager::GetDPI() const
{
    return 0.0f;
}

bool ScreenManager::IsFullscreen() const
{
    return m_IsFullscreen;
}

int ScreenManager::GetRequestedOrientation() const
{
    return m_RequestedOrientation;
}

void ScreenManager::SetRequestedOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
}

void ScreenManager::SetCurrentResolution(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

// Holds a single request: a second call before the next ApplyPendingRequests replaces the first.
void ScreenManager::QueueResolutionRequest(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::SetOrientationEnabled(int bits, bool enabled)
{
    // With automatic rotation the app shell asks the system to look at the device again.
    NoteOrientationMaskChanged();
    // Only the given bits change: with mask 5, disabling 4 leaves 1, and enabling 2 then gives 3.
    if (enabled)
        m_EnabledOrientations |= bits;
    else
        m_EnabledOrientations &= ~bits;
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing permission also asks for an unlock, while granting it does not lock the cursor.
    if (!allow)
        SetLockCursor(false);
}
