/*
 * Connects texture environments with the texture system in both directions. Environments read
 * texture facts and join user lists through it, while the installed hooks let textures push UV
 * scale and mip bias changes back and let render textures set global textures.
 */
#include "External/glazework/Library/TexEnvTexture.h"

#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
void NotifyUVScale(Glazework::TexEnv* env, float x, float y)
{
    env->SetUVScale(x, y);
}

void NotifyMipBias(Glazework::TexEnv* env, float bias)
{
    env->SetMipBias(bias);
}

Glazework::TexEnv* SetGlobalTexture(ShaderPropertyID id, Texture* texture)
{
    // The global environment is reused by name, so the reset keeps a matrix or placement set
    // earlier from applying to the new texture.
    Glazework::TexEnv* env = Glazework::GetGlobalProperties()->SetTexture(id, texture);
    env->ResetMatrix();
    return env;
}
} // namespace

namespace Glazework
{
void GetTextureFacts(Texture& texture, TextureFacts& facts)
{
    facts.textureID = texture.GetTextureID();
    facts.dimension = texture.GetDimension();
    facts.uvScaleX = texture.GetUVScaleX();
    facts.uvScaleY = texture.GetUVScaleY();
    facts.mipBias = texture.GetMipMapBias();
    facts.texelSizeX = texture.GetTexelSizeX();
    facts.texelSizeY = texture.GetTexelSizeY();
    facts.dataWidth = texture.GetDataWidth();
    facts.dataHeight = texture.GetDataHeight();
}

void LinkToTexture(Texture& texture, ListNode<TexEnv>& link)
{
    // Installed before the environment joins the list, so the texture can notify it from the
    // start. Repeated calls set the same functions again.
    InstallTextureHooks();
    texture.AddTexEnvUser(link);
}

Texture* FindTexture(TextureID id)
{
    return Texture::FindTextureByID(id);
}

TextureID GetDefaultTextureForDimension(int dimension)
{
    return GetDefaultTextureIDForDimension(dimension);
}

// Resets scale and offset only; pivot, rotation and a matrix property stay in force.
void ResetPlacement(TexEnv* environment)
{
    environment->SetScale(1.0f, 1.0f);
    environment->SetOffset(0.0f, 0.0f);
}

void InstallTextureHooks()
{
    Texture::SetTexEnvNotifyFuncs(&NotifyUVScale, &NotifyMipBias);
    RenderTexture::SetGlobalTextureHook(&SetGlobalTexture);
    RenderTexture::SetResetTexEnvPlacementHook(&ResetPlacement);
}
} // namespace Glazework
