#pragma once
// The process-wide tag and layer registries: tag numbers and layer numbers (0 to 31) with their names.
// They exist before any settings are loaded and outlive the TagManager, which only reads and writes
// them. Start-up registers the built-in entries; loading the TagManager replaces them with the built-in
// entries plus the project's own.
//
// Threading: main thread only, no lock. Returned names stay valid until the registries are rebuilt
// (RegisterDefaultTagsAndLayers, or loading the TagManager).

#include <cstdint>
#include <string>
#include <vector>

enum
{
    kUntaggedTag = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    // The project's own tags are numbered from here in the order the settings list them.
    kFirstUserTag = 20000,
    // The last number written back with the settings.
    kLastUserTag = 30000,
    // A game object stores its tag in 16 bits: larger numbers are refused, never wrapped.
    kMaxTag = 65535,
    kNumLayers = 32,
    kFirstUserLayer = 8,
    kDefaultLayer = 0,
};

// What NameToTag answers for a name that is not registered (-1 as a 32-bit number).
const uint32_t kUndefinedTag = 0xFFFFFFFFu;

// Empties all registries, then registers the built-in tags and layers.
void RegisterDefaultTagsAndLayers();

// A name or number already registered keeps its first registration (logged). A number above kMaxTag is
// refused (logged as an error).
void RegisterTag(uint32_t tag, const std::string& name);
// Layers 0 to 31; another number is logged and ignored.
void RegisterLayer(uint32_t layer, const std::string& name);

// The empty string for a number that is not registered.
const std::string& TagToName(uint32_t tag);
// kUndefinedTag for a name that is not registered.
uint32_t NameToTag(const std::string& name);
// Possibly empty; 32 and above log "Layer index out of bounds" and answer the empty string.
const std::string& LayerToName(uint32_t layer);
int DefaultLayer();

// For the TagManager's writing: the names of the tags numbered first to last inclusive, by number.
// Appends to names.
void GetTagNamesInRange(uint32_t first, uint32_t last, std::vector<std::string>& names);
