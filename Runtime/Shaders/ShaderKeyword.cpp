/*
 * Gives each keyword name a small, stable number by keeping one name-to-index map for the process.
 * The map is built on first use and seeded with the fixed names, which take 0 to 18 before a
 * caller's own name can be added. Entries are not removed singly, so the map's size doubles as the
 * next free index.
 */
#include "Runtime/Shaders/ShaderKeyword.h"

#include <map>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"

namespace
{
typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> KeywordName;
typedef std::map<KeywordName, int, std::less<KeywordName>, STLAllocator<std::pair<const KeywordName, int>>>
    KeywordMap;

// A name's position here becomes its index, so the order must match BuiltinShaderKeyword:
// "LIGHTMAP_ON" stands at 13, the value of kLightmapOnKeyword.
const char* const kBuiltinKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT",           "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",    "SHADOWS_DEPTH",      "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",    "DIRLIGHTMAP_OFF",    "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON"};

KeywordMap* gKeywords = nullptr;

KeywordMap& Keywords()
{
    if (gKeywords == nullptr)
    {
        gKeywords = HALVO_NEW(KeywordMap, kMemRenderer)(std::less<KeywordName>(),
                                                         STLAllocator<std::pair<const KeywordName, int>>(kMemRenderer));
        for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
            gKeywords->insert(std::make_pair(KeywordName(kBuiltinKeywordNames[i], STLAllocator<char>(kMemRenderer)), i));
    }
    return *gKeywords;
}
} // namespace

int ShaderKeyword::Create(const char* name)
{
    KeywordMap& keywords = Keywords();
    const KeywordName key(name != nullptr ? name : "", STLAllocator<char>(kMemRenderer));
    KeywordMap::const_iterator it = keywords.find(key);
    if (it != keywords.end())
        return it->second;
    // Indices 0 to size - 1 are taken. The first name beyond the fixed ones gets 19 and the last
    // one 63; at size 64 the name is turned away.
    const int index = static_cast<int>(keywords.size());
    if (index >= kMaxKeywords)
        return kMaxKeywords;
    keywords.insert(std::make_pair(key, index));
    return index;
}

int ShaderKeyword::GetRegisteredCount()
{
    return static_cast<int>(Keywords().size());
}

void ShaderKeyword::Cleanup()
{
    HALVO_DELETE(gKeywords, kMemRenderer);
    // Keywords() rebuilds the map only when it finds null here.
    gKeywords = nullptr;
}
