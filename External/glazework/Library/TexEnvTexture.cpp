#include "External/glazework/Library/TexEnvTexture.h"

#include "Runtime/Graphics/Texture.h"

namespace Glazework
{
void GetTextureFacts(Texture& texture, TextureFacts& facts)
{
    facts.textureID = 0;
    facts.dimension = texture.GetClassID() == 89 ? kTexDimCUBE : kTexDim2D;
    facts.uvScaleX = 1.0f;
    facts.uvScaleY = 1.0f;
    facts.mipBias = texture.GetMipMapBias();
    facts.dataWidth = texture.GetDataWidth();
    facts.dataHeight = texture.GetDataHeight();
    facts.texelSizeX = facts.dataWidth > 0 ? 1.0f / static_cast<float>(facts.dataWidth) : 1.0f;
    facts.texelSizeY = facts.dataHeight > 0 ? 1.0f / static_cast<float>(facts.dataHeight) : 1.0f;
    facts.users = nullptr;
}

TextureID GetDefaultTextureForDimension(int)
{
    return 0;
}
} // namespace Glazework
