/*
 * Holds the single game view and reports its size changes. Callers alter the bounds through the
 * reference from GetGameViewRecord; LayoutGameView then compares them with the stored surface
 * size.
 */
#include "PlatformDependent/Linux/Device/ViewRecord.h"

#include "PlatformDependent/Linux/Device/DeviceProfile.h"

namespace
{
ViewChangedFunction s_ViewChanged = nullptr;
} // namespace

ViewRecord& GetGameViewRecord()
{
    static ViewRecord view;
    return view;
}

void CreateGameView()
{
    const DeviceProfile& profile = GetDeviceProfile();
    ViewRecord& view = GetGameViewRecord();
    view = ViewRecord();
    view.boundsWidth = profile.screenWidthPoints;
    view.boundsHeight = profile.screenHeightPoints;
    view.surfaceWidth = view.boundsWidth;
    view.surfaceHeight = view.boundsHeight;
}

bool LayoutGameView()
{
    ViewRecord& view = GetGameViewRecord();
    if (view.surfaceWidth == view.boundsWidth && view.surfaceHeight == view.boundsHeight)
        return false;
    // Stored before the callback, so a layout pass made inside it finds equal sizes and does not
    // call back again.
    view.surfaceWidth = view.boundsWidth;
    view.surfaceHeight = view.boundsHeight;
    if (s_ViewChanged != nullptr)
        s_ViewChanged();
    return true;
}

void SetViewChangedFunction(ViewChangedFunction function)
{
    s_ViewChanged = function;
}
