#pragma once
// A renderer's own property overrides applied to the material a render loop is about to draw it with.
// Main thread.

namespace Halvo
{
class Material;
}
class BaseRenderer;

// True when the renderer's overrides went into the material's sheet: the pass must be set up again and the
// batch must not share it. Passes do not list the properties they read, so each is taken to read every
// override.
bool ApplyRendererOverrides(const BaseRenderer& renderer, Halvo::Material& material, int passIndex);
