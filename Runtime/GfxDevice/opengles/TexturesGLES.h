#pragma once
// The ES 1.1 device's texture uploads and read-back: the shared algorithm of TexturesGLES20.h over the
// ES 1.1 table, with that device's differences (row 37 swapped, large levels skipped without
// renumbering and cut at log2 of the maximum size, compressed level sizes by CalculateImageSize, the
// signed "Format not supported" text). No cube textures. Main thread, context current, unit 0 active.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ImageReference;

void UploadTexture2DGLES(GfxDevice& device, TextureID texture, TextureDimension dim, const uint8_t* data,
                         int dataSize, int width, int height, int format, int mipCount, int skipMipLevels);
void UploadTextureSubData2DGLES(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                int mipLevel, int x, int y, int width, int height, int format);
// Forgets the levels recorded for a texture the device deletes.
void ForgetTextureLevelsGLES(TextureID texture);
bool ReadbackImageGLES(ImageReference& image, int x, int y, int width, int height, int destX, int destY);
