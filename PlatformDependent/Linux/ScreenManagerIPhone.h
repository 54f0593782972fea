#pragma once
// The player's screen manager as the device has it: the rendering size chosen at start-up (the native
// size), the screen orientation, resolution requests that follow the orientation, the sleep timeout
// through the idle timer and the screen density from the device services. InitScreenManager makes one.
// Main thread only.

#include "PlatformDependent/Linux/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Tells the render manager the new window (0, 0, width, height); userData as installed.
    typedef void (*WindowRectCallback)(int width, int height, void* userData);
    // Whether render textures of any size exist; without them only the native size may be asked for.
    typedef bool (*NpotRenderTexturesQuery)();

    ScreenManagerIPhone(int width, int height);

    // The native and the current size; once, at graphics start-up, with the rendering size.
    void SetNativeSize(int width, int height);
    int GetNativeWidth() const { return m_NativeWidth; }
    int GetNativeHeight() const { return m_NativeHeight; }

    // Applies a resolution at once: refused ("NPOT RTs are not supported: ignoring SetResolution\n") when
    // the size is not the native one and render textures of any size do not exist; otherwise the larger
    // value becomes the width in landscape and the height in portrait, and the window follows. The sizes
    // are compared orientation-normalised, so rotating back to portrait is not refused.
    bool ApplyResolution(int width, int height, bool fullScreen, int refreshRate);

    // 1 after construction.
    int GetScreenOrientation() const { return m_ScreenOrientation; }
    // Ignored for the current orientation and values above 5; otherwise stored, and the resolution is
    // applied again (the pending request's size, else the current one) so width and height follow.
    void SetScreenOrientation(int orientation);

    // 15 while the idle timer is enabled, -1 while it is disabled.
    int GetSleepTimeout() const;
    // -1 disables the idle timer, any other value enables it.
    void SetSleepTimeout(int timeout);
    float GetDPI() const;

    // The iOS 6 interface-orientation mask the view controller answers (bit 1 << orientation).
    int GetSupportedInterfaceOrientations() const;

    void SetWindowRectCallback(WindowRectCallback callback, void* userData);
    // Null goes back to the device profile's answer.
    void SetNpotRenderTexturesQuery(NpotRenderTexturesQuery query);

protected:
    // A pending request (a script's SetResolution, the quality settings) is applied by ApplyResolution.
    void ApplyRequestedResolution(int width, int height, bool fullScreen, int refreshRate) override;

private:
    int m_NativeWidth = 0;
    int m_NativeHeight = 0;
    int m_ScreenOrientation = 1;
    WindowRectCallback m_WindowRectCallback = nullptr;
    void* m_WindowRectUserData = nullptr;
    NpotRenderTexturesQuery m_NpotQuery = nullptr;
};

// The global screen manager as the device's; null when there is none.
ScreenManagerIPhone* GetScreenManagerIPhone();
