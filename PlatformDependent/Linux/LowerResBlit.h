#pragma once
// Draws the lower-resolution target's texture scaled (linear filtering) over the whole bound framebuffer,
// the layer. The state it touches is put back, so the devices' cached state stays true. Main thread, our
// context current.

// api: kGlesApi20 or kGlesApi11 (GlesSupport.h).
void BlitLowerResTexture(int api, unsigned texture, unsigned targetWidth, unsigned targetHeight,
                         unsigned systemWidth, unsigned systemHeight);
// Releases the program of the ES 2.0 path; before the context goes.
void ReleaseLowerResBlit();
