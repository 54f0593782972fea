#pragma once
// Per-object set-up the render loops share with the replacement-shader loop. Main thread.

class GfxDevice;

// The per-object scale vector from the inverse scale. The LOD fade itself is not passed on until LOD
// groups fade.
void SetupLODFade(GfxDevice& device, float fade, float invScale);
