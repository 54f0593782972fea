#pragma once
// The graphics device: the one interface all rendering code talks to. Render state, matrices,
// rectangles, textures, programs, fixed-function lighting and fog, vertex buffers, batching and
// skinning, render targets, immediate mode, read-back, frame brackets and statistics.
//
// The base class keeps what does not depend on the graphics API (built-in parameter values, fog
// parameters, statistics, texture ids, the vertex buffer registry, the property-resolving setters and
// the default answers); each API device supplies the pure operations. One device exists per process,
// created by InitializeGraphicsDevice once the platform has made the drawing context current, and
// reached through GetGraphicsDevice. Everything runs on the main thread except CreateTextureID.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Matrix4x4.h"

class RenderTexture;

// Frame statistics. The counters run from renderTargetChanges to clearTime; ResetFrameStats zeroes
// exactly them. Tick fields are mach_absolute_time differences.
struct GfxDeviceStats
{
    int32_t renderTargetChanges;
    int32_t vertexBufferUploads;
    int32_t vertexBufferUploadBytes;
    int32_t indexBufferUploads;
    int32_t indexBufferUploadBytes;
    int32_t drawCalls;
    int32_t triangles;
    int32_t primitives;
    int32_t vertices;
    int32_t batches;
    int32_t batchedObjects;
    int32_t batchedPrimitives;
    int32_t batchedVertices;
    uint64_t drawTime;
    uint64_t batchingTime;
    int32_t profileCounters[2];
    int32_t shadowCasters;
    int32_t profileCounters2[2];
    uint64_t clearTime;
    // Fixed at construction (64, 64, 4, 4, 4, 0, 49152, 0); never cleared, saved or restored.
    int32_t settings[8];
    double frameStart;
    float frameTime;
    uint8_t timing;

    // Adds one draw: primitives go to both triangles and primitives.
    void AddDrawCall(int primitiveCount, int vertexCount)
    {
        ++drawCalls;
        triangles += primitiveCount;
        primitives += primitiveCount;
        vertices += vertexCount;
    }
    // The same for a timed draw: its ticks go to drawTime.
    void AddTimedDrawCall(int primitiveCount, int vertexCount, uint64_t ticks)
    {
        AddDrawCall(primitiveCount, vertexCount);
        drawTime += ticks;
    }
};

// Primitives an index (or vertex) count gives for a topology; 0 for an unknown topology.
inline int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology)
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

class GfxDevice
{
public:
    GfxDevice();
    // Destroys the registry head; vertex buffers still registered are unlinked, not deleted.
    virtual ~GfxDevice();

    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Forgets every cached API state; resets the fog parameters to "not yet applied".
    virtual void InvalidateState() = 0;
    virtual void SetStateFlagA(int value);
    // flags: GfxClearFlags; color: four floats.
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetDeviceFlagB(bool flag) = 0;
    virtual bool GetDeviceFlagB() const = 0;

    // Shared, immutable state objects; equal descriptions answer the same object, owned by the device.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;

    virtual void SetBlendStateFromProperties(const DeviceBlendState* state, const FloatVal& alphaRef,
                                             const Glazework::PropertySheet* props);
    // A null object leaves the API state as it is.
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    // The surface's old contents need not survive its next bind; devices that cannot drop them ignore it.
    virtual void DiscardSurfaceContents(RenderSurfaceHandle&) {}
    virtual void SetDeviceFlagC(int value) = 0;
    virtual int GetDeviceFlagC() const = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetDeviceFlagD(int value) = 0;
    virtual int GetDeviceFlagD() const = 0;

    // SetWorldMatrix, then SetNormalizationBackface with the scale kind and the odd-negative bit.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    // Also makes the world matrix identity.
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    // View times world.
    virtual Matrix4x4f GetWorldViewMatrix() = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // halvo_Scale becomes (0, 0, 0, value).
    virtual void ResetTransformStateA(float value);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;

    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void SetMaterialFromProperties(const VectorVal& ambient, const VectorVal& diffuse,
                                           const VectorVal& specular, const VectorVal& emissive,
                                           const FloatVal& shininess, const Glazework::PropertySheet* props);
    // Colours are four floats each.
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess) = 0;
    virtual void SetColorFromProperty(const VectorVal& color, const Glazework::PropertySheet* props);
    virtual void SetColor(const float color[4]) = 0;

    virtual void SetViewport(int x, int y, int width, int height) = 0;
    // x, y, width, height.
    virtual void GetViewport(int values[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int values[4]) const = 0;

    // May answer an invalid handle when the device cannot combine these stages.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Glazework::TextureStage* stages,
                                                          const Glazework::PropertySheet* props) = 0;
    // Frees the combiners and nulls the caller's handle.
    virtual void DeleteTextureCombiners(TextureCombinersHandle& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle combiners, const Glazework::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                            TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                  TextureWrapMode wrap, int anisoLevel, bool hasMipMap, int colorSpace) = 0;
    // matrix: 16 floats, column-major.
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                     const float matrix[16]) = 0;
    virtual void SetGpuProgramParameterBlock(const uint8_t* parameterBlock) = 0;
    // Creates a program object for the sub-program from program text; null (errors, when given, filled)
    // when it cannot. GLSL ES texts are made by the factory the ES 2.0 device registers (GpuProgram.h).
    virtual GpuProgram* CreateGpuProgram(SubProgram* subProgram, const char* source, ShaderErrors* errors);
    // programs: one per ShaderType (null entries: fixed function).
    virtual void SetShaders(GpuProgram* const programs[kShaderTypeCount], const Glazework::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    // Destroys a sub-program with its GPU program and parameter sets; null is ignored.
    virtual void DestroySubProgram(SubProgram* subprogram) = 0;
    virtual void NoOpProgramHook();

    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void SetFogFromProperties(FogMode fogMode, const VectorVal& fogColor, const FloatVal& fogStart,
                                      const FloatVal& fogEnd, const FloatVal& fogDensity,
                                      const Glazework::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // A new static vertex buffer, registered with the device; delete it through DeleteVBO.
    virtual VBO* CreateVBO() = 0;
    // Unregisters and destroys; null is ignored.
    virtual void DeleteVBO(VBO* vbo) = 0;
    // The device's one streaming buffer, created on first use and owned by the device; never null on
    // the API devices (a test double without buffers answers null).
    virtual DynamicVBO* GetDynamicVBO() = 0;

    // Skinning jobs on the job scheduler (inline without one), bracketed within a frame. SkinMesh takes the
    // job's bone matrices: they are freed when the job is refused (false) or by EndSkinning. With a vertex
    // buffer the job writes into its mapped first stream; a stream that cannot be mapped, or is smaller
    // than the job's output, refuses the job. At most jobCount jobs are queued.
    virtual void BeginSkinning(int jobCount);
    virtual bool SkinMesh(const SkinJob& job, VBO* vbo);
    // Waits for the jobs, unmaps their streams and frees their bone matrices.
    virtual void EndSkinning();
    // 0 on every device here: jobs finish inside EndSkinning. A mesh keeps the mode as its in-use marker.
    virtual int GetSkinningMode() const;
    virtual int IsThreadedSkinning() const;

    // Static batching: submeshes of one combined mesh, already in world space, drawn with one index list
    // assembled in a scratch of GetStaticBatchIndexCapacity indices. Triangle strips are joined with
    // degenerate indices. A mesh that would overflow the scratch is left out (logged). Begin, meshes, end;
    // never nested.
    virtual void BeginStaticBatching(const ChannelAssignments& channels, GfxPrimitiveType topology);
    // Answers the number of meshes in the batch. indices plus firstIndexByte bytes is the mesh's first index.
    virtual int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t firstIndexByte, uint32_t indexCount);
    // Draws the batch from the combined mesh's buffer (channelMask is not needed: the buffer knows its
    // layout) and adds the batching statistics.
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int channelMask);
    // Dynamic batching: small meshes transformed on the CPU into one chunk of the dynamic vertex buffer
    // (channelMask's channels interleaved) and drawn with the identity world matrix. Without a chunk the
    // meshes are dropped. A mesh that does not fit the chunk, lacks a masked channel or whose indices or
    // vertex range lie outside its data is left out (logged).
    virtual void BeginDynamicBatching(const ChannelAssignments& channels, uint32_t channelMask, uint32_t maxVertices,
                                      uint32_t maxIndices, GfxPrimitiveType topology);
    // Answers the number of meshes in the batch.
    virtual int DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndexByte,
                                 uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType type);
    // Batches + 1; batched primitives, vertices and objects + the counts.
    virtual void AddBatchingStats(int batchedPrimitives, int batchedVertices, int batchedObjects);
    // Indices one static batch can hold (49152).
    static int GetStaticBatchIndexCapacity();

    // Null handles when the device cannot make the surface.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height,
                                                         TextureDimension dim, uint32_t createFlags,
                                                         int renderTextureFormat) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                         int depthFormat) = 0;
    // Destroys the surface (null ignored), then InvalidateState.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    // Null surfaces: the back buffer. True when the bound targets changed.
    virtual bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel,
                                  int face) = 0;
    virtual bool SetRenderTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face);
    virtual void MarkSurfaceForDiscard(RenderSurfaceHandle surface) = 0;
    virtual void NoOpSurfaceHook();
    virtual RenderSurfaceHandle GetActiveRenderColorSurface() const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    // Both sides at most the largest render-buffer size (SetMaxRenderBufferSize).
    virtual bool IsRenderTargetSizeSupported(int width, int height) const;
    virtual void NoOpSurfaceHook2() = 0;

    // Next texture id: 11 first, never reused. Safe from any thread.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    // data holds dataSize bytes: every image of the mip chain, largest first.
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                 int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                 int skipMipLevels, int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    // 1: the player loop resets the statistics at the end of its pass; 0: at its start.
    virtual int GetFrameStatsPolicy() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void NoOpHook98();
    virtual bool ReturnsTrue99();
    virtual void FinishRendering() = 0;
    virtual int EndBufferUpdateGroup();
    // A marker mesh code stores in every mesh whose buffers it writes in the group.
    virtual int BeginBufferUpdateGroup();
    virtual void NoOpMeshHook(int marker);
    virtual void NoOpHook104();
    virtual void NoOpHook105();

    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // Copies the rectangle of the current target as RGBA bytes (4 a pixel, rows bottom-up) to rgba;
    // false (nothing written) when it cannot.
    virtual bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) = 0;
    // Prepares transform- and program-dependent state right before a draw; every draw path calls it.
    virtual void SetTexGenAndFixedFunctionState(int fromImmediate) = 0;
    virtual void NoOpHook117();
    virtual bool IsTexGenObjectOrEyeLinear(int unit) const = 0;
    virtual bool IsTexGenSphereMap(int unit) const = 0;
    virtual bool HasTexGenLinearUnits() const = 0;
    virtual bool HasTexGenSphereUnits() const = 0;
    virtual void NoOpHook122();

    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveFrameStats();
    virtual void RestoreFrameStats();
    virtual void NoOpHook128();
    // After a context change: re-creates vertex buffers, releases GPU resources, invalidates state.
    virtual void ReleaseAllResources() = 0;
    virtual int GetDefaultRTFormat() const;
    virtual int GetDefaultHDRRTFormat() const;
    virtual bool ReturnsFalse132() const;
    virtual int GetNativeTextureFormat(int format) const;
    virtual void NoOpHook134();
    virtual void NoOpHook135();
    virtual void NoOpHook136();
    virtual void NoOpHook137();
    virtual void NoOpHook138();
    virtual void NoOpHook139();
    virtual void NoOpHook140();
    virtual bool ReturnsFalse141() const;
    virtual void NoOpHook142();
    virtual void NoOpHook143();
    virtual void NoOpHook144();
    virtual void NoOpHook145();
    virtual void NoOpHook146();
    virtual void NoOpHook147();
    virtual void NoOpHook148();
    virtual void NoOpHook149();
    virtual void NoOpHook150();
    virtual void NoOpHook151();
    virtual void ClearTextureCombinerCache();

    // Common state, not virtual.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedFrameStats() const { return m_SavedStats; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    // The six tables in use; the default table unless a device points one at a program's while it draws.
    const BuiltinShaderParamIndices* GetBuiltinParamIndices(int slot) const { return m_BuiltinParamIndices[slot]; }
    void SetBuiltinParamIndices(int slot, const BuiltinShaderParamIndices* indices);
    const BuiltinShaderParamIndices& GetDefaultBuiltinParamIndices() const { return m_DefaultBuiltinParamIndices; }
    int GetRenderer() const { return m_Renderer; }
    bool UsesUprightRenderTextures() const { return m_UprightRenderTextures != 0; }
    int GetStateFlagA() const { return m_StateFlagA; }
    // The largest render-buffer side the device reported (0 until it does).
    void SetMaxRenderBufferSize(int size) { m_MaxRenderBufferSize = size; }

    void ResetCommonState();
    // The fog parts of InvalidateState and DisableFog every device shares: mode -1 and all seven floats
    // -1.0; mode 0 and density 0 unless the mode is already 0 (true when it changed).
    void InvalidateFogParams();
    bool DisableFogParams();
    // Links a VBO into the registry (unlinking it from any list first); null is ignored.
    void RegisterVBO(GfxRecreatableBuffer* vbo);
    // Unlinks it; a no-op when it is not linked.
    void UnregisterVBO(GfxRecreatableBuffer* vbo);
    // Recreate on every registered buffer in list order, then on the device's dynamic buffer.
    void RecreateAllVBOs(GfxRecreatableBuffer& dynamicVBO);
    // Registered buffers, oldest first.
    int GetRegisteredVBOCount() const;
    GfxRecreatableBuffer* GetRegisteredVBO(int index) const;

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[6];
    BuiltinShaderParamIndices m_DefaultBuiltinParamIndices;
    int m_Renderer;
    uint8_t m_UprightRenderTextures;
    uint8_t m_UnusedFlag;
    int m_StateFlagA;
    LinkedList* m_VBOList;
    int m_MaxRenderBufferSize;
};

// Null until start-up created the device; the same pointer from all three.
GfxDevice* GetGraphicsDevice();
GfxDevice* GetGraphicsDeviceForTextures();
GfxDevice* GetRealGraphicsDevice();
bool IsGfxDevice();
bool HasGraphicsDevice();
// Stores the pointer; the slot does not own the device: its creator deletes it (after setting null).
void SetGraphicsDevice(GfxDevice* device);

// Makes the device through the platform (CreatePlatformGfxDevice), keeps it, sets the active colour
// space; false (and no device) when no context could be made.
bool InitializeGraphicsDevice();
// Deletes the device made by InitializeGraphicsDevice and clears the slot.
void DestroyGraphicsDevice();
// What makes the device for InitializeGraphicsDevice; the platform layer registers it at start-up.
typedef GfxDevice* (*CreatePlatformGfxDeviceFunc)();
void SetCreatePlatformGfxDeviceFunc(CreatePlatformGfxDeviceFunc func);
CreatePlatformGfxDeviceFunc GetCreatePlatformGfxDeviceFunc();

// Releases GPU resources by kind: 4 textures, 2 shaders, 1 render textures, in that order. Each kind
// is a hook its subsystem registers; kinds without one are skipped.
enum
{
    kReleaseRenderTextures = 1,
    kReleaseShaders = 2,
    kReleaseTextures = 4,
};
void ReleaseGraphicsResources(uint32_t flags);
typedef void (*ReleaseGraphicsResourcesFunc)();
void SetReleaseGraphicsResourcesFunc(uint32_t kind, ReleaseGraphicsResourcesFunc func);

// How a property-bound value is looked up (the shader library registers it). Without one, a
// reference to a built-in vector reads the device's value and any other reference its carried value.
typedef float (*ResolveFloatFunc)(const FloatVal& value, const Glazework::PropertySheet* props);
typedef Vector4f (*ResolveVectorFunc)(const VectorVal& value, const Glazework::PropertySheet* props);
void SetShaderValueResolvers(ResolveFloatFunc resolveFloat, ResolveVectorFunc resolveVector);
float ResolveFloatValue(const FloatVal& value, const Glazework::PropertySheet* props);
Vector4f ResolveVectorValue(const VectorVal& value, const Glazework::PropertySheet* props);
