/*
 * Keeps the one screen manager instance and applies a size request inside the request itself. The
 * orientation stored in the base decides which side becomes the width, so SetRequestedOrientation
 * stores it first and then sends the size through RequestResolution again. SetNativeSize has to
 * run before sizes are requested, because a request is compared with the native size when render
 * textures of any size do not exist. The window callback runs last, once the new size is in place.
 */
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

#include <algorithm>
#include <cstdio>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/DeviceServices.h"

namespace
{
// Owns the instance. GetScreenManagerIPhoneSlot hands out the address of this variable, so
// ReleaseScreenManager must set it back to null for readers that keep the slot.
ScreenManagerIPhone* s_ScreenManager = nullptr;

const int kRefreshRate = 60;

bool IsScreenSize(int width, int height)
{
    return width > 0 && height > 0 && width <= ScreenManagerIPhone::kMaxScreenSize &&
           height <= ScreenManagerIPhone::kMaxScreenSize;
}
} // namespace

ScreenManagerIPhone::ScreenManagerIPhone() : ScreenManager(), m_NativeWidth(0), m_NativeHeight(0) {}

void ScreenManagerIPhone::SetNativeSize(int width, int height)
{
    m_NativeWidth = width;
    m_NativeHeight = height;
    SetCurrentResolution(width, height);
}

bool ScreenManagerIPhone::RequestResolution(int width, int height, bool, int)
{
    if (!IsScreenSize(width, height))
        return false;
    // An installed query takes precedence over the device profile. It is asked again on every
    // valid request, so a changed answer counts from the next one.
    const bool npot = m_NpotQuery != nullptr ? m_NpotQuery() : GetDeviceProfile().npotRenderTextures;
    // The native size is stored in the orientation of start-up; a request in the other orientation is
    // the same size turned.
    const bool sameSize = std::min(width, height) == std::min(m_NativeWidth, m_NativeHeight) &&
                          std::max(width, height) == std::max(m_NativeWidth, m_NativeHeight);
    if (!sameSize && !npot)
    {
        std::printf("NPOT RTs are not supported: ignoring SetResolution\n");
        std::fflush(stdout);
        return false;
    }
    // With orientation 0 or 5 neither branch below runs and the current sides are kept.
    int newWidth = GetWidth();
    int newHeight = GetHeight();
    const int orientation = GetRequestedOrientation();
    // A request for 768 by 1024 becomes 1024 by 768 here, and stays 768 by 1024 under orientation
    // 1 or 2.
    if (orientation == 3 || orientation == 4)
    {
        newWidth = std::max(width, height);
        newHeight = std::min(width, height);
    }
    else if (orientation == 1 || orientation == 2)
    {
        newWidth = std::min(width, height);
        newHeight = std::max(width, height);
    }
    SetCurrentResolution(newWidth, newHeight);
    if (m_WindowRectCallback != nullptr)
        m_WindowRectCallback(GetWidth(), GetHeight(), m_WindowRectUserData);
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return {GetWidth(), GetHeight(), kRefreshRate};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetRequestedOrientation(int orientation)
{
    if (orientation == GetRequestedOrientation() || orientation > 5)
        return;
    // Must come before RequestResolution, which reads the stored orientation to choose the sides.
    ScreenManager::SetRequestedOrientation(orientation);
    const int width = GetRequestedWidth() != -1 ? GetRequestedWidth() : GetWidth();
    const int height = GetRequestedHeight() != -1 ? GetRequestedHeight() : GetHeight();
    RequestResolution(width, height, true, kRefreshRate);
}

int ScreenManagerIPhone::GetSupportedInterfaceOrientations() const
{
    const int requested = GetDefaultOrientation();
    if (requested == 5)
    {
        const int enabled = GetEnabledOrientations();
        // Moves each enabled bit up by one, to 1 << orientation: 12 (both landscapes) gives 24,
        // and 15 gives 30.
        return ((enabled & 1) != 0 ? 2 : 0) | ((enabled & 2) != 0 ? 4 : 0) | ((enabled & 4) != 0 ? 8 : 0) |
               ((enabled & 8) != 0 ? 16 : 0);
    }
    switch (requested)
    {
    case 4:
        return 16;
    case 3:
        return 8;
    case 2:
        return 4;
    // Reached for 1 and also for 0, so with no orientation asked for the answer is portrait.
    default:
        return 2;
    }
}

void ScreenManagerIPhone::SetWindowRectCallback(WindowRectCallback callback, void* userData)
{
    m_WindowRectCallback = callback;
    m_WindowRectUserData = userData;
}

void ScreenManagerIPhone::SetNpotRenderTexturesQuery(NpotRenderTexturesQuery query)
{
    m_NpotQuery = query;
}

bool InitScreenManager()
{
    if (s_ScreenManager != nullptr)
        return false;
    s_ScreenManager = new ScreenManagerIPhone();
    return true;
}

ScreenManager* GetScreenManager()
{
    return s_ScreenManager;
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}

ScreenManagerIPhone* GetScreenManagerIPhone()
{
    return s_ScreenManager;
}

ScreenManagerIPhone* const* GetScreenManagerIPhoneSlot()
{
    return &s_ScreenManager;
}
