#pragma once
// Draws the lower-resolution target's texture scaled (linear filtering) over the whole bound framebuffer,
// the layer. The state it touches is put back, so the devices' cached state stays true. Main thread, our
// context current.

// While it draws, the render manager's window rectangle is the layer's (0, 0, systemWidth, systemHeight);
// the one from before is put back afterwards.
// api: kGlesApi20 or kGlesApi11 (GlesSupport.h).
void BlitLowerResTexture(int api, unsigned texture, unsigned targetWidth, unsigned targetHeight,
                         unsigned systemWidth, unsigned systemHeight);
// Releases the program of the ES 2.0 path; before the context goes.
void ReleaseLowerResBlit();

class Rectf;
// Tests: called with the render manager's window rectangle while the blit draws. Null removes it.
typedef void (*LowerResBlitWindowObserver)(const Rectf& window);
void SetLowerResBlitWindowObserver(LowerResBlitWindowObserver observer);
