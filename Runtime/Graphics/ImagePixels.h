#pragma once
// Reading and writing single pixels and rectangles of colours in raw image data, with format conversion
// and wrap or clamp addressing. Colours are written as clamp(v, 0, 1) x 255 + 0.5, truncated, and read
// as byte / 255. Rows are bottom-up, at width x bytes per pixel. Failures are logged and change nothing.
// Any thread; touches only its arguments.

#include <cstdint>

#include "core-math/Color.h"

class ImageReference;

// Writes one colour into an Alpha8, RGB24, RGBA32 or ARGB32 view; out-of-range coordinates are clamped
// (clamp) or wrapped. Other formats are logged and left alone.
void SetImagePixel(const ImageReference& view, int x, int y, bool clamp, const ColorRGBAf& colour);
// Reads one pixel of a view format or of DXT1, DXT3 or DXT5 data; other formats log and answer opaque
// white. width and height must be positive.
ColorRGBA32 GetImagePixel(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y);
// Writes blockWidth x blockHeight colours row by row from the bottom row of the rectangle; false (logged)
// for compressed or unsupported formats, empty or out-of-bounds rectangles and too few colours.
bool SetImagePixelBlock(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colourCount, const ColorRGBAf* colours);
// Fills blockWidth x blockHeight colours row by row; false (logged) for empty or out-of-bounds
// rectangles and formats that are neither view formats nor DXT.
bool GetImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colours);
