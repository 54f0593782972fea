/*
 * Answers which component classes another class needs and which may occur more than once on one
 * object. The name tables below are turned into class ids once, by BuildComponentRequirements,
 * which both queries call first, so callers need no set-up of their own. Each requirement is
 * spread to the derived classes during the build, which leaves a query as a single map lookup.
 */
#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
struct RequirementRow
{
    const char* className;
    const char* requiredClassName;
};

// Rows are direct requirements only: the FlareLayer row adds Camera, not the Transform that Camera
// needs in turn. A class may appear in several rows, and its requirements are then merged.
const RequirementRow kRequirementRows[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

// These names are not spread to derived classes, so a subclass that may repeat needs its own
// entry.
const char* const kMultipleAllowedClassNames[] = {
    "HingeJoint",  "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "AudioSource", "Skybox",     "MonoBehaviour",  "NetworkView",
};

struct ComponentRequirements
{
    std::map<int, std::vector<int>> required;
    std::map<int, bool> multipleAllowed;
    bool built = false;
};

ComponentRequirements& GetRequirements()
{
    // Kept for the life of the process: components may be added while statics are torn down.
    static ComponentRequirements* requirements = HALVO_NEW(ComponentRequirements, kMemBaseObject)();
    return *requirements;
}

// Keeps the list ascending and free of repeats, which matters because a class can receive the same
// requirement from its own row and from a base class's row.
void InsertSorted(std::vector<int>& list, int classID)
{
    std::vector<int>::iterator it = std::lower_bound(list.begin(), list.end(), classID);
    if (it == list.end() || *it != classID)
        list.insert(it, classID);
}
} // namespace

void BuildComponentRequirements()
{
    ComponentRequirements& tables = GetRequirements();
    if (tables.built)
        return;
    // Set before the filling starts, so the build happens once and rows skipped for unknown names
    // are not tried again later.
    tables.built = true;
    tables.required.clear();
    tables.multipleAllowed.clear();

    for (const RequirementRow& row : kRequirementRows)
    {
        const int classID = Object::StringToClassID(row.className);
        const int requiredID = Object::StringToClassID(row.requiredClassName);
        // A row naming a class this build does not register has no effect.
        if (classID < 0 || requiredID < 0)
            continue;
        dynamic_array<int> derived(kMemDynamicArray);
        // The registry is walked here, so a class registered after the build inherits nothing.
        Object::FindAllDerivedClasses(classID, &derived, false);
        for (size_t i = 0; i < derived.size(); ++i)
            InsertSorted(tables.required[derived[i]], requiredID);
        // The class itself is added separately from its derived classes; a repeat would be ignored
        // by InsertSorted.
        InsertSorted(tables.required[classID], requiredID);
    }

    for (const char* name : kMultipleAllowedClassNames)
    {
        const int classID = Object::StringToClassID(name);
        if (classID >= 0)
            tables.multipleAllowed[classID] = true;
    }
}

const std::vector<int>& FindRequiredComponents(int classID)
{
    BuildComponentRequirements();
    // Indexing creates an empty list for an unknown class. Map nodes do not move on insertion, so
    // references handed out earlier stay valid.
    return GetRequirements().required[classID];
}

bool IsMultipleAllowed(int classID)
{
    BuildComponentRequirements();
    const std::map<int, bool>& table = GetRequirements().multipleAllowed;
    // Uses find rather than indexing, so asking about a class adds no row.
    std::map<int, bool>::const_iterator it = table.find(classID);
    return it != table.end() && it->second;
}
