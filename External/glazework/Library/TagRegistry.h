#pragma once
// The process-wide registry of tag names. Keys and values of "Tags" blocks are both registered here, so
// every later tag test compares integers. Names compare without regard to ASCII case; a new name gets the
// number of names registered before it. Main thread only, not locked; emptied by CleanupShaderLibrary.

#include <cstdint>
#include <map>
#include <string>

namespace Glazework
{
// Tag id -> tag value id, as subshaders and passes hold them.
typedef std::map<int32_t, int32_t> TagMap;

// The id of the name, registering a copy when it is new.
int32_t GetTagID(const std::string& name);
// The registered name, or "<unknown tag>"; valid until the registry is emptied.
const std::string& GetTagName(int32_t id);
inline const std::string& GetTagString(int32_t id)
{
    return GetTagName(id);
}
// Forgets every name: the next name gets id 0 again.
void CleanupTagRegistry();
int GetTagCount();
} // namespace Glazework
