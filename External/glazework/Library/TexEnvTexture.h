#pragma once
// What the shader library reads of a texture, gathered in one place: the texture system's interface
// is met here only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class Texture;

namespace Glazework
{
struct TextureFacts
{
    TextureID textureID;
    int dimension;
    float uvScaleX, uvScaleY;
    float mipBias;
    float texelSizeX, texelSizeY;
    int dataWidth, dataHeight;
    // The texture's list of environments bound to it; null when the texture keeps none.
    LinkedList* users;
};

void GetTextureFacts(Texture& texture, TextureFacts& facts);
// The engine's default texture of a dimension (0 to 5), what an unset property samples.
TextureID GetDefaultTextureForDimension(int dimension);
} // namespace Glazework
