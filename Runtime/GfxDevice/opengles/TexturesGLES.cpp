/*
 * Forwards uploads, partial updates and read-back to the shared texture code, choosing the ES 1.1
 * call table on the way. No state is kept here, so a change to the algorithm belongs in the shared
 * code and reaches the other users of it too.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLESCalls.h"

void UploadTexture2DGLES(GfxDevice& device, TextureID texture, TextureDimension dim, const uint8_t* data,
                         int dataSize, int width, int height, int format, int mipCount, int skipMipLevels)
{
    TexturesGLES::UploadTexture2D(TexturesGLES::CallsGLES11(), device, texture, dim, data, dataSize, width, height,
                                  format, mipCount, skipMipLevels);
}

void UploadTextureSubData2DGLES(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                int mipLevel, int x, int y, int width, int height, int format)
{
    TexturesGLES::UploadTextureSubData2D(TexturesGLES::CallsGLES11(), device, texture, data, dataSize, mipLevel, x,
                                         y, width, height, format);
}

// Takes no call table, unlike its neighbours: the recorded levels are looked up by texture id
// alone.
void ForgetTextureLevelsGLES(TextureID texture)
{
    TexturesGLES::ForgetTextureLevels(texture);
}

bool ReadbackImageGLES(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    return TexturesGLES::ReadbackImage(TexturesGLES::CallsGLES11(), image, x, y, width, height, destX, destY);
}
