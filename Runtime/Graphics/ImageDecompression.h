#pragma once
// Software decoding of compressed texture images for devices and code paths that need plain pixels:
// PVRTC (2 and 4 bits per pixel, RGB and RGBA alike) and DXT1, DXT3 and DXT5 (the blocks by libsquish).
// Any thread; touches only its arguments and starts no threads. Every decoder is handed the length of its
// source and reads nothing past it.

#include <cstddef>
#include <cstdint>

class ImageReference;

// Decodes one PVRTC image (formats 30 to 33) of width x height pixels into RGBA bytes at destination,
// rows of width x 4 bytes from row 0 upwards. False, with nothing written, for other formats, for sides
// that are not powers of two and for a source shorter than CalculateImageSize bytes.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                     uint8_t* destination);

// Decodes one 4x4 block of DXT1 (8 bytes), DXT3 or DXT5 (16 bytes) into 16 RGBA pixels, row 0 first.
void DecompressDXTBlock(int format, const uint8_t* block, uint8_t rgba[64]);
// Decodes a DXT1, DXT3 or DXT5 image (a grid of (width + 3) / 4 by (height + 3) / 4 blocks) into RGBA
// rows of width x 4 bytes; false, nothing written, for other formats or a short source.
bool DecompressDXT(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                   uint8_t* destination);

// Decodes PVRTC or DXT into the lower-left width x height pixels of an RGBA32 view, at the view's own row
// stride. ETC and ATC, which are not decoded here, fill that rectangle with zeros and answer false, so no
// undefined bytes come out of it; other formats, short data or a view too small write nothing.
bool DecodeCompressedImage(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                           const ImageReference& destination);
