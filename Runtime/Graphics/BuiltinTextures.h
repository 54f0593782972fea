#pragma once
// The textures shaders may sample without being given them: the built-in texture properties ("white",
// "black", "bump" ...), the default texture of each dimension that an unset texture property samples,
// the halo falloff and the light attenuation lookup. Made procedurally once, during graphics
// initialisation, with the device present. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class Texture2D;

// Creates and binds everything once; later calls do nothing. Without a device nothing is made.
void InitializeBuiltinTextures();
// The name the neighbouring code knows it by.
inline void CreateBuiltinTextures()
{
    InitializeBuiltinTextures();
}
// Destroys the built-in textures and clears the default ids (engine teardown and tests).
void CleanupBuiltinTextures();

// The default texture id for a dimension (0 to 5; index 5 and 2 are the default 2D texture); 0 outside
// that range or before the textures exist.
TextureID GetDefaultTextureID(int dimension);
inline TextureID GetDefaultTextureIDForDimension(int dimension)
{
    return GetDefaultTextureID(dimension);
}
// Null before the textures exist.
Texture2D* GetWhiteTexture();
TextureID GetBlackTextureID();
inline TextureID GetBuiltinBlackTextureID()
{
    return GetBlackTextureID();
}
Texture2D* GetHaloFalloffTexture();
Texture2D* GetLightAttenuationTexture();
inline Texture2D* GetBuiltinAttenuationTexture()
{
    return GetLightAttenuationTexture();
}
// The built-in texture a property of that name binds ("white", "black", "bump", "gray", "grey", "red",
// "grayscaleRamp", "greyscaleRamp", "lightmap", "halvo_Lightmap", "halvo_LightmapInd",
// "halvo_LightmapThird", "halvo_RandomRotation16"); null for other names or before the textures exist.
Texture* GetBuiltinTextureByName(const char* name);
