/*
 * Lets managed test code drive the process-wide screen manager through Mono internal calls. Open
 * puts a new manager with the given resolution in place, and Close releases it. The calls in
 * between look the manager up again each time and keep no pointer, so they follow whichever
 * manager is current. Without a manager the readers return -1 and the setters do nothing.
 */
#include "tests/Managed/ScreenHostServices.h"

#include <mono/metadata/loader.h>

#include "Runtime/Graphics/ScreenManager.h"

namespace
{
void ScreenHost_Open(int width, int height)
{
    // Released first, so that a case starts from a new manager even when an earlier case never
    // called Close.
    ReleaseScreenManager();
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(width, height);
}

void ScreenHost_Close()
{
    ReleaseScreenManager();
}

int ScreenHost_Width()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : -1;
}

int ScreenHost_Height()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : -1;
}

int ScreenHost_EnabledOrientations()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetEnabledOrientations() : -1;
}

void ScreenHost_SetOrientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetRequestedOrientation(orientation);
}
void ScreenHost_SetOrientationEnabled(int bits, MonoBoolean enabled)
{
    // MonoBoolean is an integer type, so it is compared with zero to get a C++ bool.
    if (ScreenManager* screen = GetScreenManager())
        screen->SetOrientationEnabled(bits, enabled != 0);
}
} // namespace

void RegisterScreenHostServices()
{
    // Mono finds these by namespace, class and method name, so a renamed managed method needs the
    // same change here.
    mono_add_internal_call("HalvoCases.ScreenHost::Open", reinterpret_cast<void*>(&ScreenHost_Open));
    mono_add_internal_call("HalvoCases.ScreenHost::Close", reinterpret_cast<void*>(&ScreenHost_Close));
    mono_add_internal_call("HalvoCases.ScreenHost::Width", reinterpret_cast<void*>(&ScreenHost_Width));
    mono_add_internal_call("HalvoCases.ScreenHost::Height", reinterpret_cast<void*>(&ScreenHost_Height));
    mono_add_internal_call("HalvoCases.ScreenHost::EnabledOrientations",
                           reinterpret_cast<void*>(&ScreenHost_EnabledOrientations));
    mono_add_internal_call("HalvoCases.ScreenHost::SetOrientation",
                           reinterpret_cast<void*>(&ScreenHost_SetOrientation));
    mono_add_internal_call("HalvoCases.ScreenHost::SetOrientationEnabled",
                           reinterpret_cast<void*>(&ScreenHost_SetOrientationEnabled));
}
