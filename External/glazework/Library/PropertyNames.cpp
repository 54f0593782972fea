/*
 * Gives each distinct name one id and finds the name of an id again. PropertyNameToID asks a hash
 * first; on a miss it takes the built-in id or the next counter value and enters one heap copy of
 * the text in both containers. PropertyIDToName answers built-in ids from the device's tables and
 * searches the ordered map for the rest. The containers and counter are shared by the whole
 * process, and CleanupPropertyNames ends the life of the registered names and of the ids given
 * out.
 */
#include "External/glazework/Library/PropertyNames.h"

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kNoninit[] = "<noninit>";

// Orders the keys by their text. The default order for pointers would compare addresses, so two
// copies of the same name would count as different.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::pair<const char* const, ShaderPropertyID> NameEntry;
typedef std::map<const char*, ShaderPropertyID, NameLess, STLAllocator<NameEntry>> NameMap;

// Lookups by name go through a hash beside the ordered map (the map keeps the order names are
// listed in); both share the map's keys, heap copies the registry owns.
typedef std::pair<const std::string_view, ShaderPropertyID> HashedEntry;
typedef std::unordered_map<std::string_view, ShaderPropertyID, std::hash<std::string_view>,
                           std::equal_to<std::string_view>, STLAllocator<HashedEntry>>
    HashedNames;

// Keys are heap copies the registry owns.
NameMap* gNames = nullptr;
HashedNames* gHashedNames = nullptr;
ShaderPropertyID gNextUserID = 0;

NameMap& GetNames()
{
    if (gNames == nullptr)
    {
        // Must come before the first GetBuiltinPropertyID call. PropertyNameToID calls GetNames
        // before anything else for that reason, even on paths that go on to use only the hash.
        BuildBuiltinParamTables();
        gNames = new NameMap(NameLess(), STLAllocator<NameEntry>(Glazework::kMemShaderLibrary));
        gHashedNames = new HashedNames(64, std::hash<std::string_view>(), std::equal_to<std::string_view>(),
                                       STLAllocator<HashedEntry>(Glazework::kMemShaderLibrary));
        Glazework::RegisterShaderLibraryCleanup();
    }
    return *gNames;
}

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(HALVO_MALLOC(Glazework::kMemShaderLibrary, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}
} // namespace

namespace Glazework
{
void PropertyNameToID(ShaderPropertyID& outID, const char* name)
{
    if (name == nullptr)
    {
        ErrorString("Shader property name is null");
        outID = -1;
        return;
    }
    NameMap& names = GetNames();
    const HashedNames::const_iterator found = gHashedNames->find(std::string_view(name));
    if (found != gHashedNames->end())
    {
        outID = found->second;
        return;
    }
    // A built-in name is registered too, but does not use up a counter value: a new user name, a
    // built-in name and another new user name get 0, the built-in id and 1.
    ShaderPropertyID id = GetBuiltinPropertyID(name);
    if (id == -1)
        id = gNextUserID++;
    // The caller's text may be temporary, so both containers must point to this copy.
    const char* copy = CopyName(name);
    names.insert(NameEntry(copy, id));
    gHashedNames->insert(HashedEntry(std::string_view(copy), id));
    outID = id;
}

ShaderPropertyID PropertyNameToID(const char* name)
{
    ShaderPropertyID id = -1;
    PropertyNameToID(id, name);
    return id;
}

const char* PropertyIDToName(ShaderPropertyID id)
{
    if (id == -1)
        return kNoninit;
    const int index = GetBuiltinPropertyIndex(id);
    if (IsBuiltinVectorPropertyID(id))
        return index < kShaderVecCount ? GetBuiltinVectorName(index) : kNoninit;
    if (IsBuiltinMatrixPropertyID(id))
        return index < kShaderMatCount ? GetBuiltinMatrixName(index) : kNoninit;
    if (IsBuiltinTexturePropertyID(id))
        return index < kShaderTexCount ? GetBuiltinTextureName(index) : kNoninit;
    if (gNames == nullptr)
        return kNoninit;
    // The map is sorted by name, so finding an id means walking it; the cost grows with the number
    // of names.
    for (NameMap::const_iterator it = gNames->begin(); it != gNames->end(); ++it)
    {
        if (it->second == id)
            return it->first;
    }
    return kNoninit;
}

void CleanupPropertyNames()
{
    if (gNames != nullptr)
    {
        for (NameMap::iterator it = gNames->begin(); it != gNames->end(); ++it)
            HALVO_FREE(Glazework::kMemShaderLibrary, const_cast<char*>(it->first));
        delete gHashedNames;
        gHashedNames = nullptr;
        delete gNames;
        gNames = nullptr;
    }
    // Ids given out earlier are stale from here on, as the same numbers will go to other names.
    gNextUserID = 0;
    FreeBuiltinParamTables();
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    if (dimension < 0 || dimension > 5)
        return "<unknown>";
    return kNames[dimension];
}
} // namespace Glazework
