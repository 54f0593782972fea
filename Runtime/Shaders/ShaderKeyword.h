#pragma once
// Shader keywords: each keyword name has a bit index in the 64-bit global keyword set from which GPU
// program variants are chosen (the set itself lives with the shader library: ShaderKeywords.h). The light, shadow and lightmap keywords are registered first, in a fixed
// order, so their indices are constants (kSpotKeyword ... kHDRLightPrepassOnKeyword).
//
// Threading: main thread only; the registry is not locked. It lives from its first use until
// ShaderKeyword::Cleanup (the shader library's shutdown); indices never change while it lives.

enum BuiltinShaderKeyword
{
    kSpotKeyword = 0,
    kDirectionalKeyword,
    kDirectionalCookieKeyword,
    kPointKeyword,
    kPointCookieKeyword,
    kShadowsOffKeyword,
    kShadowsDepthKeyword,
    kShadowsScreenKeyword,
    kShadowsCubeKeyword,
    kShadowsSoftKeyword,
    kShadowsSplitSpheresKeyword,
    kShadowsNativeKeyword,
    kLightmapOffKeyword,
    kLightmapOnKeyword,
    kDirLightmapOffKeyword,
    kDirLightmapOnKeyword,
    kVertexLightOnKeyword,
    kSoftParticlesOnKeyword,
    kHDRLightPrepassOnKeyword,
    kBuiltinShaderKeywordCount
};

class ShaderKeyword
{
public:
    enum
    {
        kMaxKeywords = 64
    };

    // The registered index of the name; a new name gets the next index while that is below 64. From the
    // 65th distinct name on, 64 is answered and nothing is registered (such a name has no bit).
    static int Create(const char* name);
    // The number of names registered (at most 64); creates the registry with its fixed names.
    static int GetRegisteredCount();
    // Frees the registry; the next use registers the fixed names again.
    static void Cleanup();
};
