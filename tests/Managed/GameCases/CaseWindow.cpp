#include "tests/Managed/GameCases/CaseWindow.h"

#include <mono/metadata/loader.h>

#include "Runtime/Camera/RenderManager.h"

namespace
{
// False without a render manager or for a size that is not positive.
MonoBoolean CaseWindow_SetSize(int width, int height)
{
    RenderManager* render = GetRenderManagerPtr();
    if (render == nullptr || width <= 0 || height <= 0)
        return 0;
    render->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    return 1;
}
} // namespace

void InstallCaseWindowCalls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    mono_add_internal_call("HalvoCases.CaseWindow::SetSize", reinterpret_cast<const void*>(&CaseWindow_SetSize));
}
