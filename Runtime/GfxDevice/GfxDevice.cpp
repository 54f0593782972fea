#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstring>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "core-math/ColorSpace.h"

namespace
{
GfxDevice* gDevice = nullptr;
// Set when InitializeGraphicsDevice made the device, so DestroyGraphicsDevice deletes only its own.
bool gDeviceOwned = false;
CreatePlatformGfxDeviceFunc gCreatePlatformDevice = nullptr;

// Starts at 10 so the first id is 11; ids below are kept for the engine's fixed uses.
std::atomic<int32_t> gTextureIDCounter(10);

ReleaseGraphicsResourcesFunc gReleaseRenderTextures = nullptr;
ReleaseGraphicsResourcesFunc gReleaseShaders = nullptr;
ReleaseGraphicsResourcesFunc gReleaseTextures = nullptr;

ResolveFloatFunc gResolveFloat = nullptr;
ResolveVectorFunc gResolveVector = nullptr;

const int32_t kStatsSettings[8] = {64, 64, 4, 4, 4, 0, 49152, 0};

void ZeroCounters(GfxDeviceStats& stats)
{
    // The counters are the leading fields up to and including clearTime.
    const size_t counterBytes = offsetof(GfxDeviceStats, clearTime) + sizeof(stats.clearTime);
    std::memset(&stats, 0, counterBytes);
}

void CopyCountersAndTime(const GfxDeviceStats& from, GfxDeviceStats& to)
{
    const size_t counterBytes = offsetof(GfxDeviceStats, clearTime) + sizeof(from.clearTime);
    std::memcpy(&to, &from, counterBytes);
    to.frameTime = from.frameTime;
}

void InitStats(GfxDeviceStats& stats)
{
    std::memset(&stats, 0, sizeof(stats));
    std::memcpy(stats.settings, kStatsSettings, sizeof(kStatsSettings));
}
} // namespace

int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return indexCount / 3;
    case kPrimitiveTriangleStrip:
        return indexCount - 2;
    case kPrimitiveQuads:
        return (indexCount / 4) * 2;
    case kPrimitiveLines:
        return indexCount / 2;
    case kPrimitiveLineStrip:
        return indexCount - 1;
    case kPrimitivePoints:
        return indexCount;
    default:
        return 0;
    }
}

GfxDevice::GfxDevice()
    : m_InsideFrame(false), m_ActiveRenderTexture(nullptr), m_Renderer(0), m_UprightRenderTextures(1),
      m_UnusedFlag(0), m_StateFlagA(0), m_VBOList(nullptr), m_MaxRenderBufferSize(0)
{
    InitStats(m_Stats);
    InitStats(m_SavedStats);
    for (int i = 0; i < 6; ++i)
        m_BuiltinParamIndices[i] = &m_DefaultBuiltinParamIndices;
    ResetCommonState();
}

GfxDevice::~GfxDevice()
{
    delete m_VBOList;
    m_VBOList = nullptr;
    if (gDevice == this)
        gDevice = nullptr;
}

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

void GfxDevice::InvalidateFogParams()
{
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;
}

bool GfxDevice::DisableFogParams()
{
    if (m_FogParams.mode == kFogDisabled)
        return false;
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
    return true;
}

void GfxDevice::SetBuiltinParamIndices(int slot, const BuiltinShaderParamIndices* indices)
{
    m_BuiltinParamIndices[slot] = indices != nullptr ? indices : &m_DefaultBuiltinParamIndices;
}

void GfxDevice::RegisterVBO(GfxRecreatableBuffer* vbo)
{
    if (vbo == nullptr)
        return;
    m_VBOList->PushFront(vbo->m_DeviceListNode);
}

void GfxDevice::UnregisterVBO(GfxRecreatableBuffer* vbo)
{
    if (vbo == nullptr)
        return;
    vbo->m_DeviceListNode.RemoveFromList();
}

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
    SetNormalizationBackface(static_cast<NormalizationMode>(type & kTransformTypeScaleMask),
                             ((type >> kTransformTypeOddNegativeShift) & 1) != 0);
}

void GfxDevice::ResetTransformStateA(float value)
{
    m_BuiltinParamValues.SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0f, 0.0f, 0.0f, value));
}

void GfxDevice::SetMaterialFromProperties(const VectorVal& ambient, const VectorVal& diffuse,
                                          const VectorVal& specular, const VectorVal& emissive,
                                          const FloatVal& shininess, const Glazework::PropertySheet* props)
{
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

void GfxDevice::BeginSkinning(int) {}

bool GfxDevice::SkinMesh(const SkinMeshInfo&, VBO*)
{
    return false;
}

void GfxDevice::EndSkinning() {}

void GfxDevice::BeginStaticBatching(const ChannelAssignments&, GfxPrimitiveType) {}

int GfxDevice::StaticBatchMesh(uint32_t, uint32_t, const uint16_t*, uint32_t, uint32_t)
{
    return 0;
}

void GfxDevice::EndStaticBatching(VBO&, const Matrix4x4f&, TransformType, int) {}

void GfxDevice::BeginDynamicBatching(const ChannelAssignments&, uint32_t, uint32_t, uint32_t, GfxPrimitiveType) {}

int GfxDevice::DynamicBatchMesh(const Matrix4x4f&, const VertexBufferData&, uint32_t, uint32_t, const uint16_t*,
                                uint32_t, uint32_t)
{
    return 0;
}

void GfxDevice::EndDynamicBatching(TransformType) {}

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

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    return width <= m_MaxRenderBufferSize && height <= m_MaxRenderBufferSize;
}

TextureID GfxDevice::CreateTextureID()
{
    // A full barrier, so ids are unique across threads.
    return gTextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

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

void GfxDevice::ResetFrameStats()
{
    TraceServiceCall("GfxDevice::ResetFrameStats");
    ZeroCounters(m_Stats);
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.timing = 1;
    m_Stats.frameStart = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.timing = 0;
    m_Stats.frameTime += static_cast<float>(GetTimeSinceStartup() - m_Stats.frameStart);
}

void GfxDevice::SaveFrameStats()
{
    CopyCountersAndTime(m_Stats, m_SavedStats);
}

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

void SetGraphicsDevice(GfxDevice* device)
{
    gDevice = device;
    gDeviceOwned = false;
}

void SetCreatePlatformGfxDeviceFunc(CreatePlatformGfxDeviceFunc func)
{
    gCreatePlatformDevice = func;
}

bool InitializeGraphicsDevice()
{
    PlayerSettings* settings = GetPlayerSettings();
    GfxDevice* device = gCreatePlatformDevice != nullptr ? gCreatePlatformDevice() : nullptr;
    SetGraphicsDevice(device);
    gDeviceOwned = device != nullptr;
    if (settings != nullptr)
        SetActiveColorSpace(settings->GetActiveColorSpace());
    return device != nullptr;
}

void DestroyGraphicsDevice()
{
    GfxDevice* device = gDevice;
    const bool owned = gDeviceOwned;
    gDevice = nullptr;
    gDeviceOwned = false;
    if (owned)
        delete device;
}

void SetReleaseGraphicsResourcesFunc(uint32_t kind, ReleaseGraphicsResourcesFunc func)
{
    if (kind == kReleaseRenderTextures)
        gReleaseRenderTextures = func;
    else if (kind == kReleaseShaders)
        gReleaseShaders = func;
    else if (kind == kReleaseTextures)
        gReleaseTextures = func;
}

void ReleaseGraphicsResources(uint32_t flags)
{
    if ((flags & kReleaseTextures) != 0 && gReleaseTextures != nullptr)
        gReleaseTextures();
    if ((flags & kReleaseShaders) != 0 && gReleaseShaders != nullptr)
        gReleaseShaders();
    if ((flags & kReleaseRenderTextures) != 0 && gReleaseRenderTextures != nullptr)
        gReleaseRenderTextures();
}

void SetShaderValueResolvers(ResolveFloatFunc resolveFloat, ResolveVectorFunc resolveVector)
{
    gResolveFloat = resolveFloat;
    gResolveVector = resolveVector;
}

float ResolveFloatValue(const FloatVal& value, const Glazework::PropertySheet* props)
{
    if (value.propertyID == -1)
        return value.val;
    if (gResolveFloat != nullptr)
        return gResolveFloat(value, props);
    if (IsBuiltinVectorPropertyID(value.propertyID) && gDevice != nullptr &&
        GetBuiltinPropertyIndex(value.propertyID) < kShaderVecCount)
        return gDevice->GetBuiltinParamValues().GetVectorParam(GetBuiltinPropertyIndex(value.propertyID)).x;
    return value.val;
}

Vector4f ResolveVectorValue(const VectorVal& value, const Glazework::PropertySheet* props)
{
    if (value.propertyID != -1)
    {
        if (gResolveVector != nullptr)
            return gResolveVector(value, props);
        if (IsBuiltinVectorPropertyID(value.propertyID) && gDevice != nullptr &&
            GetBuiltinPropertyIndex(value.propertyID) < kShaderVecCount)
            return gDevice->GetBuiltinParamValues().GetVectorParam(GetBuiltinPropertyIndex(value.propertyID));
        return Vector4f(value.x.val, value.y.val, value.z.val, value.w.val);
    }
    return Vector4f(ResolveFloatValue(value.x, props), ResolveFloatValue(value.y, props),
                    ResolveFloatValue(value.z, props), ResolveFloatValue(value.w, props));
}
