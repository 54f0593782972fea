#pragma once
// Software decoding of compressed texture images for devices and code paths that need plain pixels.
// Only PVRTC (2 and 4 bits per pixel, RGB and RGBA alike) is decoded. Any thread; touches only its
// arguments.

#include <cstdint>

class ImageReference;

// Decodes one PVRTC image (formats 30 to 33) of width x height pixels into RGBA bytes at destination,
// rows of width x 4 bytes from row 0 upwards. source holds CalculateImageSize bytes of the image. Any
// other format answers false and writes nothing.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, uint8_t* destination);

// Decodes as DecompressPVRTC into the lower-left width x height pixels of an RGBA32 view, at the view's
// own row stride; false (nothing written) for other formats or a view that is too small or not RGBA32.
bool DecodeCompressedImage(int format, int width, int height, const uint8_t* source,
                           const ImageReference& destination);
