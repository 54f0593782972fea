#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

#include <algorithm>
#include <cstdio>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/DeviceServices.h"

ScreenManagerIPhone::ScreenManagerIPhone(int width, int height) : ScreenManager(width, height) {}

void ScreenManagerIPhone::SetNativeSize(int width, int height)
{
    m_NativeWidth = width;
    m_NativeHeight = height;
    SetSurfaceSize(width, height);
}

bool ScreenManagerIPhone::ApplyResolution(int width, int height, bool, int)
{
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
    int newWidth = GetWidth();
    int newHeight = GetHeight();
    if (m_ScreenOrientation == 3 || m_ScreenOrientation == 4)
    {
        newWidth = std::max(width, height);
        newHeight = std::min(width, height);
    }
    else if (m_ScreenOrientation == 1 || m_ScreenOrientation == 2)
    {
        newWidth = std::min(width, height);
        newHeight = std::max(width, height);
    }
    SetSurfaceSize(newWidth, newHeight);
    if (m_WindowRectCallback != nullptr)
        m_WindowRectCallback(GetWidth(), GetHeight(), m_WindowRectUserData);
    return true;
}

void ScreenManagerIPhone::ApplyRequestedResolution(int width, int height, bool fullScreen, int refreshRate)
{
    ApplyResolution(width, height, fullScreen, refreshRate);
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    if (orientation == m_ScreenOrientation || orientation > 5)
        return;
    m_ScreenOrientation = orientation;
    const int width = GetRequestedWidth() != -1 ? GetRequestedWidth() : GetWidth();
    const int height = GetRequestedHeight() != -1 ? GetRequestedHeight() : GetHeight();
    ApplyResolution(width, height, true, 60);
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

int ScreenManagerIPhone::GetSupportedInterfaceOrientations() const
{
    const int requested = GetRequestedOrientation();
    if (requested == 5)
    {
        const int enabled = GetEnabledOrientations();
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

ScreenManagerIPhone* GetScreenManagerIPhone()
{
    return static_cast<ScreenManagerIPhone*>(GetScreenManager());
}
