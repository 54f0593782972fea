/*
 * Holds the part of the graphics device that does not depend on the API, plus the process-wide
 * device pointer with its creation, ownership and teardown. Skinning and batching run as begin,
 * add, end sequences over globals in this code, so one sequence of a kind must end before the next
 * begins. A static batch gathers only indices and draws from a buffer that already holds the
 * vertices, while a dynamic batch transforms vertices into a chunk of the dynamic buffer. The
 * FromProperties setters turn values that may name a property into plain numbers, then call the
 * device's own setters.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/TransformVertices.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/ColorSpace.h"

namespace
{
// The current device, or null. The destructor clears it too, so the accessors never return a
// device that has been deleted.
GfxDevice* gDevice = nullptr;
// Set when InitializeGraphicsDevice made the device, so DestroyGraphicsDevice deletes only its own.
bool gDeviceOwned = false;
// Called by InitializeGraphicsDevice; while it is null, initialization yields no device and
// returns false.
CreatePlatformGfxDeviceFunc gCreatePlatformDevice = nullptr;

// Starts at 10 so the first id is 11; ids below are kept for the engine's fixed uses.
std::atomic<int32_t> gTextureIDCounter(10);

// Hooks called by ReleaseGraphicsResources; one that is null is skipped.
ReleaseGraphicsResourcesFunc gReleaseRenderTextures = nullptr;
ReleaseGraphicsResourcesFunc gReleaseShaders = nullptr;
ReleaseGraphicsResourcesFunc gReleaseTextures = nullptr;

// When set, these decide every value that names a property; when null, the resolvers at the end
// fall back to the built-in vectors.
ResolveFloatFunc gResolveFloat = nullptr;
ResolveVectorFunc gResolveVector = nullptr;

// Copied as one block into the settings by InitStats, after everything else has been zeroed.
const int32_t kStatsSettings[8] = {64, 64, 4, 4, 4, 0, 49152, 0};

// Clears only the leading counters, so a field declared after clearTime keeps its value. A new
// counter must be declared before clearTime to be reset here and copied by CopyCountersAndTime.
void ZeroCounters(GfxDeviceStats& stats)
{
    // The counters are the leading fields up to and including clearTime.
    const size_t counterBytes = offsetof(GfxDeviceStats, clearTime) + sizeof(stats.clearTime);
    std::memset(&stats, 0, counterBytes);
}

// Copies the same leading block that ZeroCounters clears, and frameTime on its own; the other
// fields of the destination stay as they are.
void CopyCountersAndTime(const GfxDeviceStats& from, GfxDeviceStats& to)
{
    const size_t counterBytes = offsetof(GfxDeviceStats, clearTime) + sizeof(from.clearTime);
    std::memcpy(&to, &from, counterBytes);
    to.frameTime = from.frameTime;
}

// Unlike ZeroCounters this clears the whole structure, so it must run before the settings are
// copied in.
void InitStats(GfxDeviceStats& stats)
{
    std::memset(&stats, 0, sizeof(stats));
    std::memcpy(stats.settings, kStatsSettings, sizeof(kStatsSettings));
}
} // namespace

// The list pointer must start as null because ResetCommonState deletes the old list before it
// makes a new one. InitStats comes first since ResetCommonState clears only the leading counters
// and would leave the remaining fields unset.
GfxDevice::GfxDevice()
    : m_InsideFrame(false), m_ActiveRenderTexture(nullptr), m_Renderer(0), m_UprightRenderTextures(1),
      m_UnusedFlag(0), m_StateFlagA(0), m_VBOList(nullptr), m_MaxRenderBufferSize(0)
{
    // Draws are timed from here on; their spans read the processor's counter once its rate is known.
    CalibrateMachSpanClock();
    InitStats(m_Stats);
    InitStats(m_SavedStats);
    for (int i = 0; i < 6; ++i)
        m_BuiltinParamIndices[i] = &m_DefaultBuiltinParamIndices;
    ResetCommonState();
}

// Clearing the global here covers a device deleted directly: a later DestroyGraphicsDevice then
// finds null, and deleting null does nothing.
GfxDevice::~GfxDevice()
{
    delete m_VBOList;
    m_VBOList = nullptr;
    if (gDevice == this)
        gDevice = nullptr;
}

// Returns the device to its state after construction as far as counters, render target, parameter
// indices and buffer list go. Buffers registered before are forgotten, so RecreateAllVBOs does not
// reach them until they register again.
void GfxDevice::ResetCommonState()
{
    ZeroCounters(m_Stats);
    ZeroCounters(m_SavedStats);
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    for (int i = 0; i < 6; ++i)
        m_BuiltinParamIndices[i] = &m_DefaultBuiltinParamIndices;
    // A fresh head; buffers linked into an old one are unlinked when it goes.
    delete m_VBOList;
    m_VBOList = new LinkedList();
}

// Puts the cached fog in a state that is neither enabled nor disabled, so the next
// DisableFogParams reports a change instead of returning early.
void GfxDevice::InvalidateFogParams()
{
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;
}

// Returns true only when the cached fog was not already disabled, which tells the caller whether
// there is a change to pass on. Colour, start and end keep their old values.
bool GfxDevice::DisableFogParams()
{
    if (m_FogParams.mode == kFogDisabled)
        return false;
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
    return true;
}

// Stores the pointer itself, so the indices must stay alive while they are in the slot. The slot
// is used directly as an index and must be 0 to 5; null puts the default indices back.
void GfxDevice::SetBuiltinParamIndices(int slot, const BuiltinShaderParamIndices* indices)
{
    m_BuiltinParamIndices[slot] = indices != nullptr ? indices : &m_DefaultBuiltinParamIndices;
}

// The list node lies inside the buffer, so registering allocates nothing. Pushing to the front is
// what makes a walk from the back visit buffers in the order they were registered.
void GfxDevice::RegisterVBO(GfxRecreatableBuffer* vbo)
{
    if (vbo == nullptr)
        return;
    m_VBOList->PushFront(vbo->m_DeviceListNode);
}

// The node unlinks itself without going through m_VBOList, so this also holds for a buffer whose
// list has since been replaced.
void GfxDevice::UnregisterVBO(GfxRecreatableBuffer* vbo)
{
    if (vbo == nullptr)
        return;
    vbo->m_DeviceListNode.RemoveFromList();
}

// The list is circular with m_VBOList as its head, which carries no buffer and ends the walk. The
// next element is read after Recreate returns, so a buffer must stay linked while it is being
// recreated. The dynamic buffer is passed in separately and comes last.
void GfxDevice::RecreateAllVBOs(GfxRecreatableBuffer& dynamicVBO)
{
    // Oldest first: walks go from the back of the list.
    for (LinkedListElement* element = m_VBOList->prev; element != m_VBOList; element = element->prev)
        static_cast<ListNode<GfxRecreatableBuffer>*>(element)->GetData()->Recreate();
    dynamicVBO.Recreate();
}

int GfxDevice::GetRegisteredVBOCount() const
{
    return static_cast<int>(m_VBOList->Size());
}

// Index 0 is the buffer registered longest ago, the same order as RecreateAllVBOs. The list is
// walked on each call, and an index that is negative or past the end gives null.
GfxRecreatableBuffer* GfxDevice::GetRegisteredVBO(int index) const
{
    int position = 0;
    for (LinkedListElement* element = m_VBOList->prev; element != m_VBOList; element = element->prev)
    {
        if (position++ == index)
            return static_cast<ListNode<GfxRecreatableBuffer>*>(element)->GetData();
    }
    return nullptr;
}

void GfxDevice::SetStateFlagA(int value)
{
    m_StateFlagA = value;
}

void GfxDevice::SetBlendStateFromProperties(const DeviceBlendState* state, const FloatVal& alphaRef,
                                            const Glazework::PropertySheet* props)
{
    SetBlendState(state, ResolveFloatValue(alphaRef, props));
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    // The type packs two facts: the masked bits give the normalization mode, and a single higher
    // bit says whether the scale is mirrored, which turns the winding of the triangles around.
    SetNormalizationBackface(static_cast<NormalizationMode>(type & kTransformTypeScaleMask),
                             ((type >> kTransformTypeOddNegativeShift) & 1) != 0);
}

void GfxDevice::ResetTransformStateA(float value)
{
    // Only w carries the value; x, y and z of the scale vector are overwritten with zero.
    m_BuiltinParamValues.SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0f, 0.0f, 0.0f, value));
}

void GfxDevice::SetMaterialFromProperties(const VectorVal& ambient, const VectorVal& diffuse,
                                          const VectorVal& specular, const VectorVal& emissive,
                                          const FloatVal& shininess, const Glazework::PropertySheet* props)
{
    // The resolved vectors are kept in locals because SetMaterial takes pointers to their
    // components, which must stay valid during the call.
    const Vector4f a = ResolveVectorValue(ambient, props);
    const Vector4f d = ResolveVectorValue(diffuse, props);
    const Vector4f s = ResolveVectorValue(specular, props);
    const Vector4f e = ResolveVectorValue(emissive, props);
    SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), ResolveFloatValue(shininess, props));
}

void GfxDevice::SetColorFromProperty(const VectorVal& color, const Glazework::PropertySheet* props)
{
    const Vector4f c = ResolveVectorValue(color, props);
    SetColor(c.GetPtr());
}

void GfxDevice::NoOpProgramHook() {}

// Only the numbers can come from properties; the mode is passed on as given, and EnableFog is
// called whatever the mode is.
void GfxDevice::SetFogFromProperties(FogMode fogMode, const VectorVal& fogColor, const FloatVal& fogStart,
                                     const FloatVal& fogEnd, const FloatVal& fogDensity,
                                     const Glazework::PropertySheet* props)
{
    GfxFogParams fog;
    fog.mode = fogMode;
    const Vector4f c = ResolveVectorValue(fogColor, props);
    fog.color = ColorRGBAf(c.x, c.y, c.z, c.w);
    fog.start = ResolveFloatValue(fogStart, props);
    fog.end = ResolveFloatValue(fogEnd, props);
    fog.density = ResolveFloatValue(fogDensity, props);
    EnableFog(fog);
}

namespace
{
// Counted in indices: 49152 make 16384 separate triangles and take 96 KB of scratch at two bytes
// each.
const int kStaticBatchIndexCapacity = 49152;

// One batch at a time for the whole process: batching is not re-entrant.
struct BatchState
{
    // Shared by both kinds of batch and read again when each one draws, so beginning a dynamic
    // batch inside a static one would change the channels the static one draws with.
    ChannelAssignments channels;

    int staticIndexCount = 0;
    int staticVertexCount = 0;
    int staticMeshes = 0;
    GfxPrimitiveType staticTopology = kPrimitiveTriangles;
    // The range starts inverted, lowest at the maximum and end at zero, so the first mesh sets
    // both through min and max. The end is exclusive.
    uint32_t staticFirstVertex = 0xFFFFFFFFu;
    uint32_t staticVertexEnd = 0;
    uint64_t staticStartTick = 0;
    bool staticActive = false;

    uint32_t dynamicChannelMask = 0;
    uint32_t dynamicMaxVertices = 0;
    uint32_t dynamicMaxIndices = 0;
    GfxPrimitiveType dynamicTopology = kPrimitiveTriangles;
    uint32_t dynamicStride = 0;
    // Write positions inside the locked chunk; each accepted mesh moves them forward.
    uint8_t* dynamicVertexWrite = nullptr;
    uint16_t* dynamicIndexWrite = nullptr;
    uint32_t dynamicVertices = 0;
    uint32_t dynamicIndices = 0;
    int dynamicMeshes = 0;
    uint64_t dynamicStartTick = 0;
    // True only between a successful GetChunk and the end of the batch. While it is false, adding
    // and ending do nothing.
    bool dynamicChunkLocked = false;
};

BatchState gBatch;
// Lives until the process ends; its pages are touched by the first static batch.
alignas(32) uint16_t gStaticIndexScratch[kStaticBatchIndexCapacity];

struct SkinningEntry
{
    // First, so the job's user data is both the entry and its record.
    SkinJob info;
    // Null when the job writes to the output address it came with; otherwise the buffer stays
    // mapped from SkinMesh until EndSkinning.
    VBO* vbo;
};

// Jobs hold pointers into this vector, so it is reserved up front and cleared only after the group
// has been waited for.
std::vector<SkinningEntry> gSkinningEntries;
// The number of jobs BeginSkinning was asked for. It is kept apart because a vector may reserve
// more than requested, while the job group is opened for exactly this many.
size_t gSkinningCapacity = 0;
// -1 means that no group is open, and SkinMesh then runs each job on the calling thread.
int gSkinningGroup = -1;

// Chunk sizes of the six channels a dynamic batch writes, and the components each needs.
const int kChannelFloats[kShaderChannelCount] = {3, 3, 0, 2, 2, 4};

// Copies indices while shifting each by delta, which may be negative. The result is cut to 16
// bits, so callers must make sure the shifted indices fit.
void CopyIndices(uint16_t* destination, const uint16_t* source, uint32_t count, int delta)
{
    if (delta == 0)
    {
        std::memcpy(destination, source, count * sizeof(uint16_t));
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Reading ahead in 32-byte steps keeps the source stream in cache for long meshes.
        if ((i & 15u) == 0 && i + 16 < count)
            __builtin_prefetch(source + i + 16);
        destination[i] = static_cast<uint16_t>(source[i] + delta);
    }
}
} // namespace

int GfxDevice::GetStaticBatchIndexCapacity()
{
    return kStaticBatchIndexCapacity;
}

// Must come before the SkinMesh calls, since it sets how many are accepted. A negative count is
// treated as zero, and then every mesh is refused.
void GfxDevice::BeginSkinning(int jobCount)
{
    if (jobCount < 0)
        jobCount = 0;
    gSkinningEntries.clear();
    gSkinningEntries.reserve(static_cast<size_t>(jobCount));
    gSkinningCapacity = static_cast<size_t>(jobCount);
    JobScheduler* scheduler = GetJobScheduler();
    gSkinningGroup = scheduler != nullptr && jobCount > 0 ? scheduler->BeginGroup(jobCount) : -1;
}

// Takes over the job's resources whatever the outcome: a refused job is released here, an accepted
// one in EndSkinning. The vertices are complete only after EndSkinning, because the job may still
// be running when this returns.
bool GfxDevice::SkinMesh(const SkinJob& info, VBO* vbo)
{
    SkinningEntry entry;
    entry.info = info;
    entry.vbo = vbo;
    VertexStreamData stream;
    std::memset(&stream, 0, sizeof(stream));
    // Without a buffer there is nothing to map, and the job keeps its own output address.
    if (vbo != nullptr && !vbo->MapVertexStream(stream, 0))
    {
        ReleaseSkinJob(entry.info);
        return false;
    }
    // Multiplied in 64 bits so that large counts cannot wrap and pass the size check. For example,
    // 1000 vertices at a stride of 32 need 32000 bytes in the mapped stream.
    const uint64_t needed = static_cast<uint64_t>(info.vertexCount > 0 ? info.vertexCount : 0) *
                            static_cast<uint64_t>(info.outStride > 0 ? info.outStride : 0);
    // The job writes at its own stride: a stream laid out otherwise would be scrambled.
    const bool fits = vbo == nullptr || (stream.buffer != nullptr && static_cast<int>(stream.stride) == info.outStride &&
                                         needed <= static_cast<uint64_t>(stream.vertexCount) * stream.stride);
    // The entries are the jobs' user data, so the list must never move once a job is queued.
    if (!fits || gSkinningEntries.size() >= gSkinningCapacity)
    {
        ErrorString(!fits ? "A skinned mesh does not fit the vertex stream it should be written into; it is not "
                            "skinned."
                          : "More skinned meshes than the skinning batch was opened for; the mesh is not skinned.");
        // The mapping succeeded even though the mesh is refused, so it has to be undone here;
        // EndSkinning only knows about stored entries.
        if (vbo != nullptr)
            vbo->UnmapVertexStream(0);
        ReleaseSkinJob(entry.info);
        return false;
    }
    // The address is set on the stored copy before the job can start; the caller's SkinJob is
    // unchanged.
    if (vbo != nullptr)
        entry.info.outVertices = stream.buffer;
    gSkinningEntries.push_back(entry);
    SkinJob* job = &gSkinningEntries.back().info;
    JobScheduler* scheduler = GetJobScheduler();
    // A job the scheduler does not take runs right here, so an accepted mesh is skinned either
    // way.
    if (gSkinningGroup < 0 || scheduler == nullptr || !scheduler->SubmitJob(gSkinningGroup, &SkinJobEntry, job, nullptr))
        SkinJobEntry(job);
    return true;
}

int GfxDevice::GetSkinningMode() const
{
    return 0;
}

int GfxDevice::IsThreadedSkinning() const
{
    return 0;
}

// Completes the batch: waits for the jobs, then gives back the mappings and job resources, and
// leaves the state ready for the next BeginSkinning.
void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    // The wait must come first, because the jobs write into the mapped streams and read their
    // entries until they finish.
    if (gSkinningGroup >= 0 && scheduler != nullptr)
        scheduler->WaitForGroup(gSkinningGroup);
    gSkinningGroup = -1;
    for (SkinningEntry& entry : gSkinningEntries)
    {
        if (entry.vbo != nullptr)
            entry.vbo->UnmapVertexStream(0);
        ReleaseSkinJob(entry.info);
    }
    gSkinningEntries.clear();
    gSkinningCapacity = 0;
}

// Starts from empty counts without drawing anything, so a batch that was begun but not ended is
// dropped.
void GfxDevice::BeginStaticBatching(const ChannelAssignments& channels, GfxPrimitiveType topology)
{
    gBatch.staticStartTick = mach_absolute_time();
    gBatch.channels = channels;
    gBatch.staticIndexCount = 0;
    gBatch.staticVertexCount = 0;
    gBatch.staticMeshes = 0;
    gBatch.staticTopology = topology;
    gBatch.staticFirstVertex = 0xFFFFFFFFu;
    gBatch.staticVertexEnd = 0;
    gBatch.staticActive = true;
}

// Adds a mesh's indices to the scratch array unchanged, since they already refer to vertices in
// the shared buffer. Returns the number of meshes accepted so far; a mesh left out does not raise
// it, so a caller can tell by comparing.
int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                               uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!gBatch.staticActive)
    {
        ErrorString("A mesh was added to a static batch that was not begun.");
        return 0;
    }
    const bool strip = gBatch.staticTopology == kPrimitiveTriangleStrip;
    const uint32_t filled = static_cast<uint32_t>(gBatch.staticIndexCount);
    // Strips are joined by repeating the last index so far and the first of the new mesh, which
    // gives triangles without area. The first mesh and empty meshes need no join.
    const uint32_t joins = strip && filled > 0 && indexCount > 0 ? 2u : 0u;
    // An odd strip repeats its last index so the next one starts at an even position and keeps its
    // winding. For example, 0 1 2 becomes 0 1 2 2; adding 4 5 6 7 then writes the joins 2 4 and
    // starts the new strip at position 6.
    const uint32_t pad = strip && (indexCount & 1u) != 0 ? 1u : 0u;
    const uint64_t total = static_cast<uint64_t>(filled) + joins + indexCount + pad;
    // Everything is checked before the first write, so a mesh left out changes nothing in the
    // batch. An odd byte offset cannot point at a 16-bit index, and the sums are 64-bit so they
    // cannot wrap.
    if ((indices == nullptr && indexCount > 0) || (firstIndexByte & 1u) != 0 ||
        total > static_cast<uint64_t>(kStaticBatchIndexCapacity) ||
        static_cast<uint64_t>(firstVertex) + vertexCount > 0xFFFFFFFFull)
    {
        ErrorString(FormatString("A mesh of %u indices does not fit the static batch of %d indices; it is left out.",
                                 indexCount, kStaticBatchIndexCapacity));
        return gBatch.staticMeshes;
    }

    // The sum counts a vertex again for each mesh that uses it, while the range below spans from
    // the lowest to the highest vertex. Meshes at 100 to 149 and 300 to 349 give a count of 100
    // but a range of 100 to 350, end exclusive.
    gBatch.staticVertexCount += static_cast<int>(vertexCount);
    gBatch.staticFirstVertex = std::min(gBatch.staticFirstVertex, firstVertex);
    gBatch.staticVertexEnd = std::max(gBatch.staticVertexEnd, firstVertex + vertexCount);

    const uint16_t* source = indices != nullptr ? indices + firstIndexByte / 2 : nullptr;
    uint16_t* write = gStaticIndexScratch + filled;
    if (joins != 0)
    {
        *write++ = gStaticIndexScratch[filled - 1];
        *write++ = source[0];
    }
    if (indexCount > 0)
        CopyIndices(write, source, indexCount, 0);
    write += indexCount;
    if (pad != 0)
    {
        *write = write[-1];
        ++write;
    }
    // Taken from the write position, so it includes the join and padding indices.
    gBatch.staticIndexCount = static_cast<int>(write - gStaticIndexScratch);
    return ++gBatch.staticMeshes;
}

// Sets the transform once for the whole batch and draws it with one call. Does nothing when no
// batch was begun.
void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int)
{
    if (!gBatch.staticActive)
        return;
    SetWorldMatrixAndType(matrix, type);
    if (gBatch.staticIndexCount > 0)
        // The buffer takes the highest vertex used, one below the end of the range.
        vbo.DrawCustomIndexed(gBatch.channels, gStaticIndexScratch, static_cast<uint32_t>(gBatch.staticIndexCount),
                              gBatch.staticTopology, gBatch.staticFirstVertex, gBatch.staticVertexEnd - 1,
                              static_cast<uint32_t>(gBatch.staticVertexCount));
    // Raw clock ticks since the batch began, including whatever the caller did between adding
    // meshes.
    m_Stats.batchingTime += mach_absolute_time() - gBatch.staticStartTick;
    // The primitive count comes from all indices written, so in a strip the joins and padding are
    // part of it. A batch without indices is not drawn but still counts as a batch.
    AddBatchingStats(GetPrimitiveCount(gBatch.staticIndexCount, gBatch.staticTopology), gBatch.staticVertexCount,
                     gBatch.staticMeshes);
    gBatch.staticActive = false;
}

// Locks one chunk large enough for the stated maximums; the meshes are then written straight into
// it. If no chunk is to be had, the batch stays closed and later calls return without effect.
void GfxDevice::BeginDynamicBatching(const ChannelAssignments& channels, uint32_t channelMask, uint32_t maxVertices,
                                     uint32_t maxIndices, GfxPrimitiveType topology)
{
    gBatch.dynamicStartTick = mach_absolute_time();
    gBatch.channels = channels;
    gBatch.dynamicChannelMask = channelMask;
    gBatch.dynamicMaxVertices = maxVertices;
    gBatch.dynamicMaxIndices = maxIndices;
    gBatch.dynamicTopology = topology;
    gBatch.dynamicVertices = 0;
    gBatch.dynamicIndices = 0;
    gBatch.dynamicMeshes = 0;
    gBatch.dynamicStride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // The stride is the sum of the masked channels' default sizes, as vertices are packed in
        // the chunk without the other channels. It must match what TransformVertices writes per
        // vertex.
        if ((channelMask & (1u << channel)) != 0)
            gBatch.dynamicStride += static_cast<uint32_t>(GetDefaultVertexChannelSize(channel));
    }
    void* vertices = nullptr;
    void* indices = nullptr;
    DynamicVBO* dynamic = GetDynamicVBO();
    // Any topology other than a strip is drawn as separate triangles.
    const DynamicVBO::RenderMode mode =
        topology == kPrimitiveTriangleStrip ? DynamicVBO::kDrawIndexedTriangleStrip : DynamicVBO::kDrawIndexedTriangles;
    gBatch.dynamicChunkLocked =
        dynamic != nullptr && dynamic->GetChunk(channelMask, maxVertices, maxIndices, mode, &vertices, &indices);
    gBatch.dynamicVertexWrite = static_cast<uint8_t*>(vertices);
    gBatch.dynamicIndexWrite = static_cast<uint16_t*>(indices);
}

// Checks the whole mesh first, then writes its indices and transformed vertices behind those
// already in the chunk. A rejected mesh is logged and leaves the chunk as it was. Returns the
// number of meshes accepted so far.
int GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndexByte,
                                uint32_t indexCount)
{
    if (!gBatch.dynamicChunkLocked || gBatch.dynamicVertexWrite == nullptr || gBatch.dynamicIndexWrite == nullptr)
        return gBatch.dynamicMeshes;

    const bool strip = gBatch.dynamicTopology == kPrimitiveTriangleStrip;
    const uint32_t joins = strip && gBatch.dynamicVertices > 0 && gBatch.dynamicIndices > 0 && indexCount > 0 ? 2u : 0u;
    const uint32_t pad = strip && (indexCount & 1u) != 0 ? 1u : 0u;
    const uint64_t indexTotal = static_cast<uint64_t>(gBatch.dynamicIndices) + joins + indexCount + pad;
    const uint64_t vertexTotal = static_cast<uint64_t>(gBatch.dynamicVertices) + vertexCount;
    const uint64_t vertexEnd = static_cast<uint64_t>(firstVertex) + vertexCount;
    const char* problem = nullptr;
    if (indexTotal > gBatch.dynamicMaxIndices || vertexTotal > gBatch.dynamicMaxVertices)
        problem = "does not fit the batch";
    else if (vertexEnd > vertices.vertexCount || vertices.data == nullptr || (indices == nullptr && indexCount > 0) ||
             (firstIndexByte & 1u) != 0)
        problem = "has vertices or indices outside its data";

    // Every masked channel is read from the mesh's data, as floats except the four colour bytes.
    TransformVerticesSource source;
    // Channels outside the mask keep a null pointer and zero stride.
    std::memset(&source, 0, sizeof(source));
    bool multiStream = false;
    for (int channel = 0; channel < kShaderChannelCount && problem == nullptr; ++channel)
    {
        if ((gBatch.dynamicChannelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.channels[channel];
        const bool formatOk = channel == kShaderChannelColor
                                  ? info.format == kChannelFormatColor && info.dimension >= 1
                                  : info.format == kChannelFormatFloat && info.dimension >= kChannelFloats[channel];
        if (!info.IsValid() || info.stream >= kMaxVertexStreams || !formatOk)
        {
            problem = "lacks a channel of the batch";
            break;
        }
        const StreamInfo& stream = vertices.streams[info.stream];
        const uint64_t channelBytes = static_cast<uint64_t>(GetDefaultVertexChannelSize(channel));
        // The end of this channel in the last vertex used; the subtraction picks that vertex
        // without going below zero. With stride 24, vertices 10 to 19 and a 12-byte channel at
        // offset 12 of a stream at 0, it is 24 * 19 + 12 + 12 = 480, so the data must hold at
        // least 480 bytes.
        const uint64_t lastByte = stream.offset + static_cast<uint64_t>(stream.stride) * (vertexEnd - (vertexEnd > 0)) +
                                  info.offset + channelBytes;
        if (!IsVertexStreamInside(vertices, info.stream) || (vertexCount > 0 && lastByte > vertices.dataSize))
        {
            problem = "has vertices or indices outside its data";
            break;
        }
        source.channels[channel] = vertices.data + stream.offset +
                                   static_cast<size_t>(firstVertex) * stream.stride + info.offset;
        source.strides[channel] = stream.stride;
        // Set when a masked channel lies outside stream 0, and passed on to TransformVertices.
        multiStream = multiStream || info.stream != 0;
    }

    const uint16_t* meshIndices = indices != nullptr ? indices + firstIndexByte / 2 : nullptr;
    for (uint32_t i = 0; i < indexCount && problem == nullptr; ++i)
    {
        // Each index must fall in the mesh's own vertex range, since only that range is copied;
        // another would point at a different mesh's vertices after the shift.
        if (meshIndices[i] < firstVertex || meshIndices[i] >= vertexEnd)
            problem = "has vertices or indices outside its data";
    }
    if (problem != nullptr)
    {
        ErrorString(FormatString("A mesh of %u vertices and %u indices %s; it is left out of the dynamic batch.",
                                 vertexCount, indexCount, problem));
        return gBatch.dynamicMeshes;
    }

    // Moves indices from the mesh's numbering to the chunk's. With 40 vertices already in the
    // chunk and a mesh starting at vertex 100, delta is -60 and index 103 becomes 43.
    const int delta = static_cast<int>(gBatch.dynamicVertices) - static_cast<int>(firstVertex);
    uint16_t* write = gBatch.dynamicIndexWrite;
    if (joins != 0)
    {
        // The last index in the chunk is already shifted, so it is repeated as it is, while the
        // new mesh's first index still needs delta. A join is made only when indices exist, so
        // there is one to read before the write position.
        const uint16_t previous = write[-1];
        write[0] = previous;
        write[1] = static_cast<uint16_t>(meshIndices[0] + delta);
        write += 2;
    }
    if (indexCount > 0)
        CopyIndices(write, meshIndices, indexCount, delta);
    write += indexCount;
    if (pad != 0)
    {
        *write = write[-1];
        ++write;
    }
    const uint32_t written = static_cast<uint32_t>(write - gBatch.dynamicIndexWrite);
    gBatch.dynamicIndexWrite = write;
    gBatch.dynamicIndices += written;

    // The vertices go into the chunk already transformed, which lets meshes with different
    // matrices share one draw. The vertex count moves on only after delta was taken from its old
    // value.
    TransformVertices(source, gBatch.dynamicVertexWrite, matrix, vertexCount, multiStream);
    gBatch.dynamicVertexWrite += static_cast<size_t>(vertexCount) * gBatch.dynamicStride;
    gBatch.dynamicVertices += vertexCount;
    return ++gBatch.dynamicMeshes;
}

// Closes the chunk with the amounts really written, then draws it.
void GfxDevice::EndDynamicBatching(TransformType type)
{
    if (!gBatch.dynamicChunkLocked)
        return;
    DynamicVBO* dynamic = GetDynamicVBO();
    // The chunk is released before DrawChunk, which draws what was just written.
    dynamic->ReleaseChunk(gBatch.dynamicVertices, gBatch.dynamicIndices);
    // No mesh's matrix is applied here, because each was used when its vertices were written; the
    // type still sets normalization and winding.
    SetWorldMatrixAndType(Matrix4x4f(), type);
    dynamic->DrawChunk(gBatch.channels);
    m_Stats.batchingTime += mach_absolute_time() - gBatch.dynamicStartTick;
    AddBatchingStats(GetPrimitiveCount(static_cast<int>(gBatch.dynamicIndices), gBatch.dynamicTopology),
                     static_cast<int>(gBatch.dynamicVertices), gBatch.dynamicMeshes);
    gBatch.dynamicChunkLocked = false;
}

// Called once at the end of each batch, static or dynamic, so both kinds add to the same totals.
void GfxDevice::AddBatchingStats(int batchedPrimitives, int batchedVertices, int batchedObjects)
{
    ++m_Stats.batches;
    m_Stats.batchedPrimitives += batchedPrimitives;
    m_Stats.batchedVertices += batchedVertices;
    m_Stats.batchedObjects += batchedObjects;
}

bool GfxDevice::SetRenderTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face)
{
    return SetRenderTargets(color, depth, mipLevel, face);
}

void GfxDevice::NoOpSurfaceHook() {}

// Both limits are inclusive. The maximum is zero after construction, so no positive size is
// supported until a device sets it.
bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    return width <= m_MaxRenderBufferSize && height <= m_MaxRenderBufferSize;
}

TextureID GfxDevice::CreateTextureID()
{
    // A full barrier, so ids are unique across threads.
    return gTextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

// Nothing goes back to the counter: CreateTextureID only counts upwards and does not hand out
// freed ids again.
void GfxDevice::FreeTextureID(TextureID) {}

bool GfxDevice::HandleInvalidState()
{
    TraceServiceCall("GfxDevice::HandleInvalidState");
    return true;
}

void GfxDevice::NoOpHook98() {}

bool GfxDevice::ReturnsTrue99()
{
    return true;
}

int GfxDevice::EndBufferUpdateGroup()
{
    return 0;
}

int GfxDevice::BeginBufferUpdateGroup()
{
    return 0;
}

void GfxDevice::NoOpMeshHook(int) {}
void GfxDevice::NoOpHook104() {}
void GfxDevice::NoOpHook105() {}
void GfxDevice::NoOpHook117() {}
void GfxDevice::NoOpHook122() {}

// Clears the running counters only; the copy made by SaveFrameStats is kept.
void GfxDevice::ResetFrameStats()
{
    TraceServiceCall("GfxDevice::ResetFrameStats");
    ZeroCounters(m_Stats);
}

// Pairs with EndFrameStats, which needs the start time stored here.
void GfxDevice::BeginFrameStats()
{
    m_Stats.timing = 1;
    m_Stats.frameStart = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.timing = 0;
    // Added rather than assigned, so several begin and end pairs sum up: spans of 0.25 and 0.5
    // give 0.75.
    m_Stats.frameTime += static_cast<float>(GetTimeSinceStartup() - m_Stats.frameStart);
}

void GfxDevice::SaveFrameStats()
{
    CopyCountersAndTime(m_Stats, m_SavedStats);
}

// Puts back the counters and frame time last saved, dropping whatever was counted since
// SaveFrameStats.
void GfxDevice::RestoreFrameStats()
{
    CopyCountersAndTime(m_SavedStats, m_Stats);
}

void GfxDevice::NoOpHook128() {}

int GfxDevice::GetDefaultRTFormat() const
{
    return 0;
}

int GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}

bool GfxDevice::ReturnsFalse132() const
{
    return false;
}

int GfxDevice::GetNativeTextureFormat(int) const
{
    return 0;
}

void GfxDevice::NoOpHook134() {}
void GfxDevice::NoOpHook135() {}
void GfxDevice::NoOpHook136() {}
void GfxDevice::NoOpHook137() {}
void GfxDevice::NoOpHook138() {}
void GfxDevice::NoOpHook139() {}
void GfxDevice::NoOpHook140() {}

bool GfxDevice::ReturnsFalse141() const
{
    return false;
}

void GfxDevice::NoOpHook142() {}
void GfxDevice::NoOpHook143() {}
void GfxDevice::NoOpHook144() {}
void GfxDevice::NoOpHook145() {}
void GfxDevice::NoOpHook146() {}
void GfxDevice::NoOpHook147() {}
void GfxDevice::NoOpHook148() {}
void GfxDevice::NoOpHook149() {}
void GfxDevice::NoOpHook150() {}
void GfxDevice::NoOpHook151() {}
void GfxDevice::ClearTextureCombinerCache() {}

GfxDevice* GetGraphicsDevice()
{
    return gDevice;
}

// The same pointer as GetGraphicsDevice, as is the one from GetRealGraphicsDevice; there is no
// separate device behind these accessors.
GfxDevice* GetGraphicsDeviceForTextures()
{
    return gDevice;
}

GfxDevice* GetRealGraphicsDevice()
{
    return gDevice;
}

bool IsGfxDevice()
{
    return gDevice != nullptr;
}

bool HasGraphicsDevice()
{
    return gDevice != nullptr;
}

// The caller keeps ownership of the device it passes. The previous device is only replaced, not
// deleted, so one made by InitializeGraphicsDevice should go through DestroyGraphicsDevice first.
void SetGraphicsDevice(GfxDevice* device)
{
    gDevice = device;
    gDeviceOwned = false;
}

void SetCreatePlatformGfxDeviceFunc(CreatePlatformGfxDeviceFunc func)
{
    gCreatePlatformDevice = func;
}

CreatePlatformGfxDeviceFunc GetCreatePlatformGfxDeviceFunc()
{
    return gCreatePlatformDevice;
}

bool InitializeGraphicsDevice()
{
    PlayerSettings* settings = GetPlayerSettings();
    GfxDevice* device = gCreatePlatformDevice != nullptr ? gCreatePlatformDevice() : nullptr;
    SetGraphicsDevice(device);
    // Must follow SetGraphicsDevice, which clears the flag.
    gDeviceOwned = device != nullptr;
    // The colour space is taken from the settings even when no device could be made.
    if (settings != nullptr)
        SetActiveColorSpace(settings->GetActiveColorSpace());
    return device != nullptr;
}

void DestroyGraphicsDevice()
{
    GfxDevice* device = gDevice;
    const bool owned = gDeviceOwned;
    // The globals are cleared before the delete, so code that runs during destruction finds no
    // current device. A device set from outside is forgotten but not deleted.
    gDevice = nullptr;
    gDeviceOwned = false;
    if (owned)
        delete device;
}

// One kind per call: the value is compared whole rather than as a mask, and an unknown kind is
// ignored. Passing null removes the hook.
void SetReleaseGraphicsResourcesFunc(uint32_t kind, ReleaseGraphicsResourcesFunc func)
{
    if (kind == kReleaseRenderTextures)
        gReleaseRenderTextures = func;
    else if (kind == kReleaseShaders)
        gReleaseShaders = func;
    else if (kind == kReleaseTextures)
        gReleaseTextures = func;
}

// Here the kinds are bits that can be combined. Whatever the combination, textures go first, then
// shaders, then render textures.
void ReleaseGraphicsResources(uint32_t flags)
{
    if ((flags & kReleaseTextures) != 0 && gReleaseTextures != nullptr)
        gReleaseTextures();
    if ((flags & kReleaseShaders) != 0 && gReleaseShaders != nullptr)
        gReleaseShaders();
    if ((flags & kReleaseRenderTextures) != 0 && gReleaseRenderTextures != nullptr)
        gReleaseRenderTextures();
}

// Passing null for either one brings back the fallback in the matching resolver below.
void SetShaderValueResolvers(ResolveFloatFunc resolveFloat, ResolveVectorFunc resolveVector)
{
    gResolveFloat = resolveFloat;
    gResolveVector = resolveVector;
}

// A property ID of -1 marks a plain number. Otherwise an installed resolver has the final say,
// then comes the x component of a built-in vector, and last the number stored beside the ID.
float ResolveFloatValue(const FloatVal& value, const Glazework::PropertySheet* props)
{
    if (value.propertyID == -1)
        return value.val;
    if (gResolveFloat != nullptr)
        return gResolveFloat(value, props);
    // The index is checked against the number of vectors before use, and without a current device
    // there are no built-in values to read.
    if (IsBuiltinVectorPropertyID(value.propertyID) && gDevice != nullptr &&
        GetBuiltinPropertyIndex(value.propertyID) < kShaderVecCount)
        return gDevice->GetBuiltinParamValues().GetVectorParam(GetBuiltinPropertyIndex(value.propertyID)).x;
    return value.val;
}

// A property for the whole vector takes precedence over its components. With -1 there, each
// component is resolved by itself, so x can come from a property while y, z and w are constants.
Vector4f ResolveVectorValue(const VectorVal& value, const Glazework::PropertySheet* props)
{
    if (value.propertyID != -1)
    {
        if (gResolveVector != nullptr)
            return gResolveVector(value, props);
        if (IsBuiltinVectorPropertyID(value.propertyID) && gDevice != nullptr &&
            GetBuiltinPropertyIndex(value.propertyID) < kShaderVecCount)
            return gDevice->GetBuiltinParamValues().GetVectorParam(GetBuiltinPropertyIndex(value.propertyID));
        // When the property cannot be found, the stored numbers are used directly, and property
        // IDs on the single components are not looked at.
        return Vector4f(value.x.val, value.y.val, value.z.val, value.w.val);
    }
    return Vector4f(ResolveFloatValue(value.x, props), ResolveFloatValue(value.y, props),
                    ResolveFloatValue(value.z, props), ResolveFloatValue(value.w, props));
}
