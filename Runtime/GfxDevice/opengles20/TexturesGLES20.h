#pragma once
// Texture uploads and read-back of the OpenGL ES devices. Both devices share one per-format table
// (except row 37) and one upload algorithm; the ES 2.0 device calls the functions below, the ES 1.1
// device their twins in opengles/TexturesGLES.h, which run the same core over the ES 1.1 table. The
// texture is bound on unit 0 through the device's SetTexture, so the device must have unit 0 active
// when it forwards here. Main thread, with the context current.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ImageReference;

// One row of the upload table: GL internal format, format and type (0 or -1: none) and the fallback
// format id.
struct TextureFormatGLES
{
    int internalFormat;
    int format;
    int type;
    int fallback;
};
const TextureFormatGLES& GetTextureFormatGLES(int textureFormat, bool gles11);

// What an upload of a format sends: the format id it uploads as, whether that is sent compressed and
// whether the source must be decoded first. Prints the "not supported, decompressing" warning for a
// compressed format the device lacks, at every call.
struct UploadFormatGLES
{
    int uploadFormat;
    bool compressed;
    bool decompress;
};
UploadFormatGLES ChooseUploadFormatGLES(int textureFormat, bool gles11);

// Bytes glCompressedTexImage2D takes for one ES 2.0 level.
int64_t CompressedImageSizeGLES20(int format, int width, int height);

// data holds dataSize bytes: every level of the chain from the largest. Sizes and offsets are 64-bit and
// every level is checked before anything is sent: levels that would read past dataSize, levels past the
// 1 x 1 level and (for cube maps) faces larger than the device takes are not uploaded (logged). Sub-image
// rectangles must lie inside a level the texture was given by UploadTexture2D (logged otherwise).
void UploadTexture2DGLES20(GfxDevice& device, TextureID texture, TextureDimension dim, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipMipLevels);
void UploadTextureCubeGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount);
void UploadTextureSubData2DGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format);
// Forgets the levels recorded for a texture the device deletes.
void ForgetTextureLevelsGLES20(TextureID texture);
// Reads the rectangle of the current target into the image at (destX, destY), clamped to the image.
// Only image formats 1, 3, 4, 5 and 7 are read; false for others, an empty image or nothing left after
// clamping.
bool ReadbackImageGLES20(ImageReference& image, int x, int y, int width, int height, int destX, int destY);

// The shared core, over either API's table.
namespace TexturesGLES
{
struct Calls;
void UploadTexture2D(const Calls& gl, GfxDevice& device, TextureID texture, TextureDimension dim,
                     const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                     int skipMipLevels);
void UploadTextureCube(const Calls& gl, GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                       int faceDataSize, int size, int format, int mipCount);
void UploadTextureSubData2D(const Calls& gl, GfxDevice& device, TextureID texture, const uint8_t* data,
                            int dataSize, int mipLevel, int x, int y, int width, int height, int format);
void ForgetTextureLevels(TextureID texture);
bool ReadbackImage(const Calls& gl, ImageReference& image, int x, int y, int width, int height, int destX,
                   int destY);
} // namespace TexturesGLES
