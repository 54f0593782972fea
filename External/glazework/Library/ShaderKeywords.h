#pragma once
// The global shader keyword set: bit k stands for the keyword of index k (0 to 63). The light, shadow and
// lightmap code writes it; programs read it to choose their variant. The keyword name registry that hands
// out the indices sits with the shader assets; the indices it fixes and this library reads are below.

#include <cstdint>

typedef uint64_t ShaderKeywordSet;

namespace Glazework
{
enum
{
    kShaderKeywordShadowsDepth = 6,
    kShaderKeywordShadowsScreen = 7,
    kShaderKeywordShadowsCube = 8,
    kMaxShaderKeywords = 64,
};

// The set programs choose their variants by; empty at process start. Main thread only.
ShaderKeywordSet GetGlobalKeywordSet();
void SetGlobalKeywordSet(ShaderKeywordSet keywords);
// Index 64 and above (a keyword the registry could not number) change nothing.
void EnableGlobalKeyword(int index);
void DisableGlobalKeyword(int index);
inline ShaderKeywordSet KeywordBit(int index)
{
    return index >= 0 && index < kMaxShaderKeywords ? (ShaderKeywordSet(1) << index) : 0;
}
} // namespace Glazework
