#pragma once
// What the shader library reads of a texture, gathered in one place: the texture system's interface
// is met here only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class Texture;

namespace Glazework
{
class TexEnv;

struct TextureFacts
{
    TextureID textureID;
    int dimension;
    float uvScaleX, uvScaleY;
    float mipBias;
    float texelSizeX, texelSizeY;
    int dataWidth, dataHeight;
};

void GetTextureFacts(Texture& texture, TextureFacts& facts);
// Links the environment into the texture's list of users (leaving any list it was in).
void LinkToTexture(Texture& texture, ListNode<TexEnv>& link);
// The texture whose device id this is, or null.
Texture* FindTexture(TextureID id);
// The engine's default texture of a dimension (0 to 5), what an unset property samples.
TextureID GetDefaultTextureForDimension(int dimension);
// Lets textures notify the environments bound to them and render textures bind global textures.
void InstallTextureHooks();
} // namespace Glazework
