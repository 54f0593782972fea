#pragma once
// The engine's built-in assets (shaders, meshes, materials, fonts, textures, the default GUI skin and a
// few scripts), found by class and name in the built-in resources file. One static table, empty until
// InitializeBuiltinResources fills it at graphics start-up and constant afterwards; look-ups go
// through ResourceManager::GetResource. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"

struct BuiltinResource
{
    // Static text; valid for the life of the process.
    const char* name;
    int32_t classID;
    // The object's identifier inside the resource file.
    int32_t localIdentifier;
    InstanceID instanceID;
};

// Byte-wise by name, then by class id.
bool operator<(const BuiltinResource& lhs, const BuiltinResource& rhs);

struct BuiltinResourceTable
{
    typedef std::vector<BuiltinResource, STLAllocator<BuiltinResource>> Resources;

    BuiltinResourceTable() : initialised(false), resources(STLAllocator<BuiltinResource>(kMemResource)) {}

    std::string resourceFile;
    bool initialised;
    // Sorted by (name, class id) once initialised.
    Resources resources;
};

// "Library/halvo default resources": the name files reference the built-in resources file by.
extern const char* const kBuiltinResourcesPath;
// "halvo default resources": where a player's Data folder keeps that file. Start-up maps the reference
// name to it; the Data-folder writer puts the file there.
extern const char* const kBuiltinResourcesDataFolderName;

// The built-in resource table (the static instance).
BuiltinResourceTable& GetResourceManager();

// Fills the table; instance ids come from the persistent manager, which must exist. Runs once: a
// second call leaves the table as it is.
void InitializeBuiltinResources();

// Empties the table again (engine teardown, tests).
void CleanupBuiltinResources();
