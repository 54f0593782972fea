/*
 * Gives each distinct tag name a small integer and turns that integer back into the name. One map
 * keyed by name serves both directions; it is created on first use and never destroyed.
 */
#include "External/glazework/Library/TagRegistry.h"

#include "Runtime/Utilities/Word.h"

namespace
{
struct TagNameLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) < 0; }
};
typedef std::map<std::string, int32_t, TagNameLess> TagNames;

// Made on first use so that registering during static start-up is safe.
TagNames& GetTagNames()
{
    static TagNames* names = new TagNames();
    return *names;
}
} // namespace

namespace Glazework
{
int32_t GetTagID(const std::string& name)
{
    TagNames& names = GetTagNames();
    TagNames::const_iterator found = names.find(name);
    if (found != names.end())
        return found->second;
    // Names are never removed singly, so the size is the next free id: after two names the third
    // gets 2.
    const int32_t id = static_cast<int32_t>(names.size());
    names.emplace(name, id);
    return id;
}

const std::string& GetTagName(int32_t id)
{
    static const std::string kUnknown("<unknown tag>");
    // The map is ordered by name, so finding an id takes a linear scan.
    for (const TagNames::value_type& entry : GetTagNames())
        if (entry.second == id)
            return entry.first;
    return kUnknown;
}

void CleanupTagRegistry()
{
    GetTagNames().clear();
}

int GetTagCount()
{
    return static_cast<int>(GetTagNames().size());
}
} // namespace Glazework
