#pragma once
// The player's screen manager as the device has it: the rendering size chosen at start-up (the native
// size), resolution changes that follow the screen orientation, the sleep timeout through the idle timer
// and the screen density from the device services. InitScreenManager makes the one instance; every other
// rule is the base's. Main thread only.

#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone final : public ScreenManager
{
public:
    enum
    {
        // Widths and heights above this are refused: no surface of that size can be made.
        kMaxScreenSize = 16384,
    };

    // Tells the render manager the new window (0, 0, width, height); userData as installed.
    typedef void (*WindowRectCallback)(int width, int height, void* userData);
    // Whether render textures of any size exist; without them only the native size may be asked for.
    typedef bool (*NpotRenderTexturesQuery)();

    // Native and current size 0 until graphics start-up sets them.
    ScreenManagerIPhone();

    // Changes the resolution at once. Refused (false, nothing changed) for a size that is not positive or is
    // above kMaxScreenSize, and ("NPOT RTs are not supported: ignoring SetResolution\n") for a size other than
    // the native one while render textures of any size do not exist; the sizes are compared
    // orientation-normalised, so turning back to portrait is not refused. Otherwise the larger value becomes
    // the width in landscape and the height in portrait, and the window follows. The full-screen flag and
    // the refresh rate are not used.
    bool RequestResolution(int width, int height, bool fullscreen, int refreshRate) override;
    // The current size at 60 Hz.
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer is enabled, -1 while it is disabled.
    int GetSleepTimeout() const override;
    // -1 disables the idle timer, any other value enables it.
    void SetSleepTimeout(int timeout) override;
    // The current size the device was set to or turned to.
    int GetWidth() const override { return ScreenManager::GetWidth(); }
    int GetHeight() const override { return ScreenManager::GetHeight(); }
    float GetDPI() const override;
    // Ignored for the current orientation and values above 5; otherwise stored, and the resolution is
    // requested again (the pending request's size, else the current one) so width and height follow.
    void SetRequestedOrientation(int orientation) override;

    // The native and the current size; once, at graphics start-up, with the rendering size.
    void SetNativeSize(int width, int height);
    int GetNativeWidth() const { return m_NativeWidth; }
    int GetNativeHeight() const { return m_NativeHeight; }

    // The iOS 6 interface-orientation mask the view controller answers (bit 1 << orientation), from the
    // default orientation the app shell keeps and the enabled orientations.
    int GetSupportedInterfaceOrientations() const;

    void SetWindowRectCallback(WindowRectCallback callback, void* userData);
    // Null goes back to the device profile's answer.
    void SetNpotRenderTexturesQuery(NpotRenderTexturesQuery query);

private:
    int m_NativeWidth;
    int m_NativeHeight;
    WindowRectCallback m_WindowRectCallback = nullptr;
    void* m_WindowRectUserData = nullptr;
    NpotRenderTexturesQuery m_NpotQuery = nullptr;
};

// The global screen manager as the device's; null when there is none.
ScreenManagerIPhone* GetScreenManagerIPhone();
// Where that pointer is kept, for readers that cannot afford a call per read: the slot never moves and
// always holds what GetScreenManagerIPhone answers.
ScreenManagerIPhone* const* GetScreenManagerIPhoneSlot();
