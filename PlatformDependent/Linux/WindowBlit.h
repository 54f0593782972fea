#pragma once
// Draws the finished layer's copy over the desktop window's own framebuffer, which the engine's devices
// never render into. It runs after the frame, outside the engine's drawing, with GL of its own: the
// state it touches is put back, so the devices' cached state stays true. Main thread, our context current.

// api: kGlesApi20 or kGlesApi11 (GlesSupport.h). The texture is drawn over the viewport (0, 0, width,
// height) with its own filtering.
void DrawTextureOverWindow(int api, unsigned texture, unsigned width, unsigned height);
// Releases the program of the ES 2.0 path; before the context goes.
void ReleaseWindowBlit();
