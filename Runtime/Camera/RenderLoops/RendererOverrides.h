#pragma once
// What the forward and vertex-lit loops share while they draw: a renderer's own property overrides applied
// to the material it is about to be drawn with, and the walk over the render manager's camera renderables.
// Main thread.

#include "Runtime/Camera/RenderManager.h"

namespace Halvo
{
class Material;
}
class BaseRenderer;

// True when the renderer's overrides went into the material's sheet: the pass must be set up again and the
// batch must not share it. Passes do not list the properties they read, so each is taken to read every
// override.
bool ApplyRendererOverrides(const BaseRenderer& renderer, Halvo::Material& material, int passIndex);

// The camera renderables a loop draws between its passes, walked once from the lowest key.
class CameraRenderableWalk
{
public:
    // Starts at the render manager's lowest key; no renderables without a render manager.
    void Begin();
    // Draws the renderables not yet drawn with keys from firstQueue up to limit (inclusive or not).
    void DrawUpTo(int firstQueue, int limit, bool inclusive);
    void End() { m_Renderables = nullptr; }

private:
    const RenderManager::Renderables* m_Renderables = nullptr;
    RenderManager::Renderables::const_iterator m_Next;
};
