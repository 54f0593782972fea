/*
 * Keeps one process-wide set of camera hooks that one call replaces and another reads.
 */
#include "Runtime/Shaders/CameraStepHooks.h"

namespace
{
CameraStepHooks gCameraStepHooks = {};
} // namespace

void SetCameraStepHooks(const CameraStepHooks& hooks)
{
    gCameraStepHooks = hooks;
}

const CameraStepHooks& GetCameraStepHooks()
{
    return gCameraStepHooks;
}
