/*
 * Keeps the tag and layer names in one heap object that GetRegistries makes on first use. Tags
 * live in two maps, name to number and number to name, filled side by side by RegisterTag; layers
 * live in a fixed array indexed by number. RegisterDefaultTagsAndLayers has to run before project
 * entries are added, because it empties everything. Failures are logged and leave the earlier
 * registration in place.
 */
#include "Runtime/BaseClasses/Tags.h"

#include <functional>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kTagsFile = "Runtime/BaseClasses/Tags";

typedef std::map<std::string, uint32_t, std::less<std::string>,
                 STLAllocator<std::pair<const std::string, uint32_t>>>
    NameToNumberMap;
typedef std::map<uint32_t, std::string, std::less<uint32_t>,
                 STLAllocator<std::pair<const uint32_t, std::string>>>
    NumberToNameMap;

struct TagRegistries
{
    // The map nodes are booked to kMemPermanent. The layer strings and the characters inside the
    // names use the ordinary std::string allocator.
    TagRegistries()
        : tagNames(std::less<std::string>(), STLAllocator<int>(kMemPermanent)),
          tagNumbers(std::less<uint32_t>(), STLAllocator<int>(kMemPermanent)),
          layerNames(std::less<std::string>(), STLAllocator<int>(kMemPermanent))
    {
    }

    NameToNumberMap tagNames;
    NumberToNameMap tagNumbers;
    // Only for spotting duplicate layer names.
    NameToNumberMap layerNames;
    std::string layers[kNumLayers];
};

// Made on first use and kept for the whole process: names handed out must outlive every caller.
TagRegistries& GetRegistries()
{
    static TagRegistries* registries = HALVO_NEW(TagRegistries, kMemPermanent)();
    return *registries;
}

// The lookups return references, so the answer for "not found" must be a string that outlives the
// call; a temporary would dangle.
const std::string& EmptyName()
{
    static const std::string* empty = HALVO_NEW(std::string, kMemPermanent)();
    return *empty;
}

// 0 while the manager table has no TagManager, so the built-in entries can be registered and
// logged before one exists.
InstanceID TagManagerInstanceID()
{
    Object* manager = GetManagerFromTable(ManagerTable::kTagManager);
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogTags(const std::string& message, int line)
{
    LogMessageString(message, 0, kTagsFile, line, kLogModeLog, TagManagerInstanceID());
}

void LogLayerOutOfBounds()
{
    LogMessage("Layer index out of bounds", 0, kTagsFile, 138, kLogModeError);
}
} // namespace

void RegisterDefaultTagsAndLayers()
{
    TagRegistries& registries = GetRegistries();
    // Clearing destroys the map nodes, so references returned by TagToName dangle. A reference
    // from LayerToName still points at its array entry and reads the new text.
    registries.tagNames.clear();
    registries.tagNumbers.clear();
    registries.layerNames.clear();
    // RegisterLayer treats a non-empty entry as taken, so old names left here would block the new
    // ones.
    for (int i = 0; i < kNumLayers; ++i)
        registries.layers[i].clear();

    RegisterTag(kUntaggedTag, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    // Layers 3, 5, 6 and 7 stay empty, so a later RegisterLayer can still name them.
    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    if (tag > static_cast<uint32_t>(kMaxTag))
    {
        LogMessageString(FormatString("Tag number %u of the tag '%s' is larger than %d, the largest tag a "
                                      "game object can carry. The tag is not registered.",
                                      tag, name.c_str(), static_cast<int>(kMaxTag)),
                         0, kTagsFile, __LINE__, kLogModeError, TagManagerInstanceID());
        return;
    }
    TagRegistries& registries = GetRegistries();
    // Empty names may repeat without a log entry, since a tag list can hold blanks.
    if (!registries.tagNames.insert(std::make_pair(name, tag)).second && !name.empty())
        LogTags("Default GameObject Tag: " + name + " already registered", 55);
    // Runs even when the name was a duplicate. Registering "Enemy" as 20000 and again as 20001
    // makes NameToTag answer 20000 while TagToName knows both numbers, so the written list keeps
    // its length and later tags keep their numbers.
    if (!registries.tagNumbers.insert(std::make_pair(tag, name)).second)
        LogTags("Default GameObject Tag for name: " + name + " already registered", 58);
}

void RegisterLayer(uint32_t layer, const std::string& name)
{
    // The layer table has 32 entries; a larger number would write past it.
    if (layer >= static_cast<uint32_t>(kNumLayers))
    {
        LogLayerOutOfBounds();
        return;
    }
    TagRegistries& registries = GetRegistries();
    // The array below is filled whether or not the name is new, so two layers may share a name.
    if (!registries.layerNames.insert(std::make_pair(name, layer)).second && !name.empty())
        LogTags("Default GameObject BitMask: " + name + " already registered", 157);
    std::string& entry = registries.layers[layer];
    if (entry.empty())
        entry = name;
    else
        LogTags("Default GameObject BitMask for name: " + name + " already registered", 162);
}

const std::string& TagToName(uint32_t tag)
{
    const NumberToNameMap& numbers = GetRegistries().tagNumbers;
    NumberToNameMap::const_iterator it = numbers.find(tag);
    return it != numbers.end() ? it->second : EmptyName();
}

uint32_t NameToTag(const std::string& name)
{
    const NameToNumberMap& names = GetRegistries().tagNames;
    NameToNumberMap::const_iterator it = names.find(name);
    return it != names.end() ? it->second : kUndefinedTag;
}

const std::string& LayerToName(uint32_t layer)
{
    if (layer >= static_cast<uint32_t>(kNumLayers))
    {
        LogLayerOutOfBounds();
        return EmptyName();
    }
    return GetRegistries().layers[layer];
}

int DefaultLayer()
{
    return kDefaultLayer;
}

void GetTagNamesInRange(uint32_t first, uint32_t last, std::vector<std::string>& names)
{
    // Starts at the first registered number not below first. Gaps add nothing: with 20000 and
    // 20002 registered, two names are appended.
    const NumberToNameMap& numbers = GetRegistries().tagNumbers;
    for (NumberToNameMap::const_iterator it = numbers.lower_bound(first);
         it != numbers.end() && it->first <= last; ++it)
        names.push_back(it->second);
}
