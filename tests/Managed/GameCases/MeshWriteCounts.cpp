/*
 * Swaps the engine's Mesh natives for forwarders that count a call under a channel and then pass
 * it on unchanged. Wrap looks up a native in the engine's own table, stores it with its channel in
 * one Forward slot, and registers that slot's forwarder under the same name. A counted call then
 * runs through Count, which adds to a process-wide tally and to one kept for the mesh's instance
 * ID. Cases clear and read both tallies through the MeshWrites functions.
 */
#include "tests/Managed/GameCases/MeshWriteCounts.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoUtility.h"
#include "core-math/AABB.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Channels as the cases name them. Several setters may feed one channel (colors and colors32 both write
// colours; the index calls all write triangles; RecalculateBounds and the bounds setter both set bounds).
enum Channel
{
    kVertices,
    kNormals,
    kTangents,
    kUV,
    kUV2,
    kColors,
    kTriangles,
    kBounds,
    kBoneWeights,
    kBindPoses,
    kClear,
    kRecalculatedNormals,
    kChannelCount
};

// Indexed by Channel, so the order here must follow the enum: a name out of place would make a
// check read another channel's count.
const char* const kChannelNames[kChannelCount] = {"vertices",    "normals",   "tangents", "uv",
                                                  "uv2",         "colors",    "triangles", "bounds",
                                                  "boneWeights", "bindposes", "clear",    "recalculateNormals"};

typedef std::array<int, kChannelCount> Tally;

// Also includes calls that arrive without a mesh wrapper, which gByMesh leaves out, so a total can
// be higher than the sum over the meshes.
Tally gTotal = {};
std::map<InstanceID, Tally> gByMesh;

// Runs before the native does, so it counts calls and not successful uploads: a write the engine
// turns down, or one with unchanged values, still adds one. The first write to a mesh creates its
// tally with every channel at zero.
void Count(ScriptingObjectWrapper* self, Channel channel)
{
    ++gTotal[channel];
    if (self != nullptr)
        ++gByMesh[GetInstanceIDFromScriptingWrapper(self)][channel];
}

// The match is exact and case-sensitive: "boneWeights" gives kBoneWeights, while "boneweights"
// gives -1.
int ChannelIndex(MonoString* name)
{
    if (name == nullptr)
        return -1;
    const std::string text = ScriptingStringToUTF8(name);
    for (int i = 0; i < kChannelCount; ++i)
    {
        if (text == kChannelNames[i])
            return i;
    }
    return -1;
}

// The engine's own natives, found by name in its table when the counts are installed.
const void* Original(const char* member)
{
    // The table holds full names, so "set_uv" is looked up as "HalvoEngine.Mesh::set_uv".
    const std::string name = std::string("HalvoEngine.Mesh::") + member;
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
    {
        if (name == entries[i].name)
            return entries[i].function;
    }
    return nullptr;
}

// Natives are kept as untyped pointers, so these signatures are all that tells a forwarder how to
// call its original. Each must match the native's real parameters, as the compiler cannot check
// the casts.
typedef void (*ArraySetter)(ScriptingObjectWrapper*, MonoArray*);
typedef void (*ArraySubmeshSetter)(ScriptingObjectWrapper*, MonoArray*, int);
typedef void (*IndicesSetter)(ScriptingObjectWrapper*, MonoArray*, int, int);
typedef void (*SelfCall)(ScriptingObjectWrapper*);
typedef void (*ClearCall)(ScriptingObjectWrapper*, uint32_t);
typedef void (*BoundsSetter)(ScriptingObjectWrapper*, const AABB*);

// One counted forwarder per setter; the template index keeps each forwarder's original apart.
template <int kSlot> struct Forward
{
    // An internal call gets only the script's arguments, with no room for a context pointer. The
    // native and its channel therefore live in statics, one pair for each slot number.
    static const void* original;
    static Channel channel;

    static void Array(ScriptingObjectWrapper* self, MonoArray* values)
    {
        Count(self, channel);
        reinterpret_cast<ArraySetter>(original)(self, values);
    }
    static void ArraySubmesh(ScriptingObjectWrapper* self, MonoArray* values, int submesh)
    {
        Count(self, channel);
        reinterpret_cast<ArraySubmeshSetter>(original)(self, values, submesh);
    }
    static void Indices(ScriptingObjectWrapper* self, MonoArray* values, int topology, int submesh)
    {
        Count(self, channel);
        reinterpret_cast<IndicesSetter>(original)(self, values, topology, submesh);
    }
    static void Self(ScriptingObjectWrapper* self)
    {
        Count(self, channel);
        reinterpret_cast<SelfCall>(original)(self);
    }
    static void Clear(ScriptingObjectWrapper* self, uint32_t keepVertexLayout)
    {
        Count(self, channel);
        reinterpret_cast<ClearCall>(original)(self, keepVertexLayout);
    }
    static void Bounds(ScriptingObjectWrapper* self, const AABB* value)
    {
        Count(self, channel);
        reinterpret_cast<BoundsSetter>(original)(self, value);
    }
};
template <int kSlot> const void* Forward<kSlot>::original = nullptr;
template <int kSlot> Channel Forward<kSlot>::channel = kVertices;

// The forwarder must come from Forward with the same kSlot, or it would call through a pointer
// that this call never set. If the engine's table has no such member, nothing is registered and
// that setter adds no counts.
template <int kSlot> void Wrap(const char* member, Channel channel, const void* forwarder)
{
    const void* original = Original(member);
    if (original == nullptr)
        return;
    // Both statics are filled before the forwarder is registered, so no script call can reach it
    // while original is still null.
    Forward<kSlot>::original = original;
    Forward<kSlot>::channel = channel;
    mono_add_internal_call((std::string("HalvoEngine.Mesh::") + member).c_str(), forwarder);
}

void MeshWrites_Reset()
{
    // Clears the totals and the meshes together, so the two views cover the same span of calls.
    gTotal.fill(0);
    gByMesh.clear();
}

// -1 for a channel name the counts do not know, so a misspelt check fails instead of reading 0.
int MeshWrites_Total(MonoString* channel)
{
    const int index = ChannelIndex(channel);
    return index < 0 ? -1 : gTotal[index];
}

int MeshWrites_Count(ScriptingObjectWrapper* mesh, MonoString* channel)
{
    // The channel is checked before the mesh, so a misspelt name gives -1 even when the mesh is
    // null.
    const int index = ChannelIndex(channel);
    if (index < 0)
        return -1;
    if (mesh == nullptr)
        return 0;
    // Uses find and not the index operator, so asking about a mesh that was never written gives 0
    // without adding an entry for it.
    const auto found = gByMesh.find(GetInstanceIDFromScriptingWrapper(mesh));
    return found == gByMesh.end() ? 0 : found->second[index];
}
} // namespace

void InstallMeshWriteCounts()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Each setter needs a slot number of its own, even where setters share a channel, because a
    // reused slot would overwrite the earlier original. For example, one write through set_colors
    // (slot 5) and one through set_colors32 (slot 6) reach different natives, yet "colors" reads
    // 2.
    Wrap<0>("set_vertices", kVertices, reinterpret_cast<const void*>(&Forward<0>::Array));
    Wrap<1>("set_normals", kNormals, reinterpret_cast<const void*>(&Forward<1>::Array));
    Wrap<2>("set_tangents", kTangents, reinterpret_cast<const void*>(&Forward<2>::Array));
    Wrap<3>("set_uv", kUV, reinterpret_cast<const void*>(&Forward<3>::Array));
    Wrap<4>("set_uv2", kUV2, reinterpret_cast<const void*>(&Forward<4>::Array));
    Wrap<5>("set_colors", kColors, reinterpret_cast<const void*>(&Forward<5>::Array));
    Wrap<6>("set_colors32", kColors, reinterpret_cast<const void*>(&Forward<6>::Array));
    Wrap<7>("set_triangles", kTriangles, reinterpret_cast<const void*>(&Forward<7>::Array));
    Wrap<8>("SetTriangles", kTriangles, reinterpret_cast<const void*>(&Forward<8>::ArraySubmesh));
    Wrap<9>("SetTriangleStrip", kTriangles, reinterpret_cast<const void*>(&Forward<9>::ArraySubmesh));
    Wrap<10>("SetIndices", kTriangles, reinterpret_cast<const void*>(&Forward<10>::Indices));
    Wrap<11>("INTERNAL_set_bounds", kBounds, reinterpret_cast<const void*>(&Forward<11>::Bounds));
    Wrap<12>("RecalculateBounds", kBounds, reinterpret_cast<const void*>(&Forward<12>::Self));
    Wrap<13>("set_boneWeights", kBoneWeights, reinterpret_cast<const void*>(&Forward<13>::Array));
    Wrap<14>("set_bindposes", kBindPoses, reinterpret_cast<const void*>(&Forward<14>::Array));
    Wrap<15>("Clear", kClear, reinterpret_cast<const void*>(&Forward<15>::Clear));
    Wrap<16>("RecalculateNormals", kRecalculatedNormals, reinterpret_cast<const void*>(&Forward<16>::Self));
    mono_add_internal_call("HalvoCases.MeshWrites::Reset", reinterpret_cast<const void*>(&MeshWrites_Reset));
    mono_add_internal_call("HalvoCases.MeshWrites::Total", reinterpret_cast<const void*>(&MeshWrites_Total));
    mono_add_internal_call("HalvoCases.MeshWrites::Count", reinterpret_cast<const void*>(&MeshWrites_Count));
}
