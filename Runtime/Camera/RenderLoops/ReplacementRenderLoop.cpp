#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void SetupLODFade(GfxDevice& device, float, float invScale)
{
    device.ResetTransformStateA(invScale);
}
