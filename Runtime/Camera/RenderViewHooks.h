#pragma once
// Fills the render view hooks of the graphics layer (Runtime/Graphics/RenderView.h) from the render
// manager and its current camera. Called when the render manager class registers.
void InstallRenderViewHooks();
