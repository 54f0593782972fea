/*
 * Supplies the three callbacks through which the graphics layer learns the target size, the
 * current camera's values and the window viewport. Each callback looks the render manager up again
 * on every call, so none holds a pointer between frames. Without a manager they return false or
 * leave the device alone.
 */
#include "Runtime/Camera/RenderViewHooks.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderView.h"

namespace
{
bool TargetPixelSize(int& width, int& height)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return false;
    Camera* camera = manager->GetCurrentCamera();
    const RectInt rect =
        RoundRectToInt(camera != nullptr ? camera->GetPixelRect(true) : manager->GetWindowRect());
    width = rect.width;
    height = rect.height;
    return true;
}

bool CurrentCamera(Rectf& pixelRect, Matrix4x4f& projection, bool& hdr)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    // The outputs are written only on this path; after a false return they still hold whatever the
    // caller put there.
    pixelRect = camera->GetPixelRect();
    projection = camera->GetProjectionMatrix();
    hdr = camera->GetHDR();
    return true;
}

void SetWindowViewport(GfxDevice& device)
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    RectInt rect = RoundRectToInt(manager->GetWindowRect());
    // The flip edits the rounded rect in place, so it must come before the viewport is set.
    FlipRectForRenderTarget(device, rect);
    device.SetViewport(rect.x, rect.y, rect.width, rect.height);
}
} // namespace

void InstallRenderViewHooks()
{
    RenderViewHooks hooks;
    hooks.targetPixelSize = &TargetPixelSize;
    hooks.currentCamera = &CurrentCamera;
    hooks.setWindowViewport = &SetWindowViewport;
    SetRenderViewHooks(hooks);
}
