/*
 * Keeps the process-wide keyword set in one 64-bit mask, where an index outside 0 to 63 changes
 * nothing because KeywordBit then gives 0.
 */
#include "External/glazework/Library/ShaderKeywords.h"

namespace
{
ShaderKeywordSet gGlobalKeywords = 0;
}

namespace Glazework
{
ShaderKeywordSet GetGlobalKeywordSet()
{
    return gGlobalKeywords;
}

void SetGlobalKeywordSet(ShaderKeywordSet keywords)
{
    gGlobalKeywords = keywords;
}

void EnableGlobalKeyword(int index)
{
    gGlobalKeywords |= KeywordBit(index);
}

void DisableGlobalKeyword(int index)
{
    gGlobalKeywords &= ~KeywordBit(index);
}
} // namespace Glazework
