/*
 * Collects the compiled variants of one GPU program and picks the one to draw with. Variants and
 * their keyword masks sit in two parallel vectors, so an index must mean the same variant in both;
 * AddSubProgram alone grows them, and it pushes to both. GetMatchingSubProgram reads the global
 * keyword set on every call, but scores the masks again only when that set has changed or a
 * variant was added since the last choice.
 */
#include "External/glazework/Library/GlazeworkProgram.h"

#include <climits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SubProgram.h"

namespace
{
// The renderer type that keeps variants it cannot run (a device that only records programs).
const int kRendererKeepingUnsupportedPrograms = 4;

void DestroySubProgram(SubProgram* subProgram)
{
    if (GfxDevice* device = GetGraphicsDevice())
        device->DestroySubProgram(subProgram);
    else
        delete subProgram;
}
} // namespace

namespace Glazework
{
Program::Program(int variantCount)
    : m_CachedKeywords(0), m_CachedChoice(-1), m_HasSubPrograms(false), m_HasUnsupported(false),
      m_UsesShadowKeywords(false)
{
    if (variantCount > 0)
    {
        m_SubPrograms.reserve(static_cast<size_t>(variantCount));
        m_KeywordMasks.reserve(static_cast<size_t>(variantCount));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgram(subProgram);
}

void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
{
    if (subProgram == nullptr)
        return;
    // Set before the support test, so a program whose variants were all rejected still differs
    // from one that was never given any.
    m_HasSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    const GfxDevice* device = GetGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRenderer() : -1;
    if ((gpuProgram == nullptr || !gpuProgram->IsSupported()) && renderer != kRendererKeepingUnsupportedPrograms)
    {
        m_HasUnsupported = true;
        DestroySubProgram(subProgram);
        return;
    }
    m_SubPrograms.push_back(subProgram);
    m_KeywordMasks.push_back(keywords);
    // A new variant may fit the cached set better.
    m_CachedChoice = -1;
}

int Program::ScoreVariant(ShaderKeywordSet mask, ShaderKeywordSet keywords)
{
    // With mask 0b011 and set 0b101, one keyword is shared and one is wanted but missing: 1 - 16 =
    // -15. A variant with mask 0 scores 0 and wins over it.
    return __builtin_popcountll(mask & keywords) - 16 * __builtin_popcountll(mask & ~keywords);
}

SubProgram* Program::GetMatchingSubProgram()
{
    const ShaderKeywordSet keywords = GetGlobalKeywordSet();
    if (m_CachedChoice != -1 && keywords == m_CachedKeywords)
        return m_SubPrograms[static_cast<size_t>(m_CachedChoice)];
    m_CachedKeywords = keywords;
    if (m_SubPrograms.empty())
    {
        m_CachedChoice = -1;
        return nullptr;
    }
    int best = 0;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_KeywordMasks.size(); ++i)
    {
        const int score = ScoreVariant(m_KeywordMasks[i], keywords);
        // Strictly greater, so on equal scores the variant added first wins; starting from INT_MIN
        // lets the first one in whatever it scores.
        if (score > bestScore)
        {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    m_CachedChoice = best;
    return m_SubPrograms[static_cast<size_t>(best)];
}

bool Program::ComputeUsesShadowKeywords()
{
    const ShaderKeywordSet shadowKeywords = KeywordBit(kShaderKeywordShadowsDepth) |
                                            KeywordBit(kShaderKeywordShadowsScreen) |
                                            KeywordBit(kShaderKeywordShadowsCube);
    m_UsesShadowKeywords = false;
    for (ShaderKeywordSet mask : m_KeywordMasks)
        if ((mask & shadowKeywords) != 0)
            m_UsesShadowKeywords = true;
    return m_UsesShadowKeywords;
}

uint32_t Program::GetChannelMask()
{
    ComputeUsesShadowKeywords();
    uint32_t mask = 0;
    for (const SubProgram* subProgram : m_SubPrograms)
        mask |= subProgram->GetBindings().GetSourceMap();
    return mask;
}
} // namespace Glazework
