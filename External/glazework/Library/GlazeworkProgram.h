#pragma once
// A GPU program of a pass: the variants compiled for different keyword combinations, each with the
// keyword mask it was compiled for. The variant drawn with is the one whose mask fits the global keyword
// set best (a keyword the variant wants but the set lacks costs 16, one both have gains 1); the choice is
// cached until the set changes. Reference counted: the render states holding it and the builder each own
// one reference.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/ThreadSharedObject.h"

class SubProgram;

namespace Glazework
{
class Program : public ThreadSharedObject
{
public:
    explicit Program(int variantCount);

    // Null is ignored. A sub-program without a GPU program, or whose GPU program cannot run, marks the
    // program unsupported and is destroyed (except on the device of renderer type 4); otherwise the
    // program owns it.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
    bool IsSupported() const { return m_HasSubPrograms && !m_HasUnsupported; }

    // The variant for the current global keyword set; null without variants.
    SubProgram* GetMatchingSubProgram();
    // popcount(mask & set) - 16 * popcount(mask & ~set).
    static int ScoreVariant(ShaderKeywordSet mask, ShaderKeywordSet keywords);

    // True when a variant was compiled for a shadow keyword (depth, screen or cube); stored.
    bool ComputeUsesShadowKeywords();
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    // The OR of the variants' bound source channels, after computing the shadow flag.
    uint32_t GetChannelMask();

    int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[static_cast<size_t>(index)]; }
    ShaderKeywordSet GetKeywordMask(int index) const { return m_KeywordMasks[static_cast<size_t>(index)]; }
    bool HasSubPrograms() const { return m_HasSubPrograms; }
    bool HasUnsupportedSubProgram() const { return m_HasUnsupported; }

protected:
    // Destroys every variant through the device (directly without one).
    ~Program() override;

private:
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordMasks;
    ShaderKeywordSet m_CachedKeywords;
    int32_t m_CachedChoice;
    bool m_HasSubPrograms;
    bool m_HasUnsupported;
    bool m_UsesShadowKeywords;
};
} // namespace Glazework
