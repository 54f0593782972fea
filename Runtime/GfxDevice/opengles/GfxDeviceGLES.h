#pragma once
// The OpenGL ES 1.1 device: the device interface mapped onto the fixed-function pipeline (matrix stacks,
// lights, material, fog, texture units with GL_COMBINE environments, client vertex arrays). It has no GPU
// programs. Every GL value the device sets is cached and sent only when it differs; -1 (or -1.0, -1000.0)
// in a cache means "send on next use", which is what InvalidateState puts everywhere. Made by
// CreateGfxDeviceGLES with the ES 1.1 context current; every call runs on the main thread with that
// context current. GL goes through gGLES (GLES11Functions.h).

#include <cstring>
#include <map>
#include <memory>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"

class DeviceStateCache;
class DynamicGLESVBO;

enum
{
    kMaxTextureUnitsGLES11 = 8,
    kMaxLightsGLES11 = 8,
};

// One texture unit as GL holds it.
struct TextureUnitStateGLES11
{
    TextureID texID;   // -1: unknown
    int rgbCombiner;   // combiner codes last sent; -1 unknown
    int alphaCombiner;
    int texGen;        // TexGenMode; -1 unknown
    Matrix4x4f textureMatrix;
    float bias;
    bool identityMatrix;        // the stored matrix is the identity
    bool identityMatrixApplied; // GL holds the identity for this unit
    bool enabled;               // GL_TEXTURE_2D on
    bool texGenLinear;          // modes 2 and 3
    bool texGenSphere;          // mode 1

    void Invalidate();
};

struct LightStateGLES11
{
    int enabled; // 1 on, 0 off, -1 unknown
    float quadAtten;
    float spotAngle;
};

// The GL state cache of the device.
struct DeviceStateGLES11
{
    int depthFunc; // GL compare function, 0 for "test off", -1 unknown
    int depthWrite;
    int culling;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int alphaFunc; // CompareFunction id, 0 off
    float alphaValue;
    int lighting;
    int colorMaterial;
    int normalization;
    uint8_t appBackfaceMode;
    uint8_t userBackfaceMode;
    float matAmbient[4], matDiffuse[4], matSpecular[4], matEmissive[4];
    float matShininess;
    float ambient[4];
    float color[4];
    int scissor;
    int stencilRef;
    int viewport[4];
    int scissorRect[4];
    LightStateGLES11 lights[kMaxLightsGLES11];
    TextureUnitStateGLES11 textures[kMaxTextureUnitsGLES11];
    int activeTextureUnit;
    uint32_t texGenLinearMask;
    uint32_t texGenSphereMask;

    void Invalidate();
};

// One immediate-mode vertex in the client-array layout: position, normal, colour bytes (red first), then
// two coordinates for each of the eight units; stride 92.
struct ImmediateVertexGLES11
{
    float vertex[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[kMaxTextureUnitsGLES11][2];
};
static_assert(sizeof(ImmediateVertexGLES11) == 92, "immediate vertices are sent with stride 92");

enum
{
    kImmediateQuadCountGLES11 = 256,
    // A batch is cut once it holds this many vertices and a whole number of primitives.
    kImmediateBatchVerticesGLES11 = 252,
};

// A pass's texture stages on this device: not copied, the pass owns them and outlives the program.
struct TextureCombinersGLES
{
    int count;
    const Glazework::TextureStage* stages;
};

// Sends the GL_COMBINE setup of one unit for the codes that differ from the unit's caches, on the active
// texture unit.
void ApplyCombinerGLES(TextureUnitStateGLES11& unit, uint32_t rgb, uint32_t alpha);

class GfxDeviceGLES : public GfxDevice
{
public:
    // Logs "Creating OpenGLES1.x graphics device\n"; the capability record must be filled already.
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetDeviceFlagB(bool flag) override;
    bool GetDeviceFlagB() const override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetDeviceFlagC(int value) override;
    int GetDeviceFlagC() const override;
    void SetUserBackfaceMode(bool enable) override;
    void SetDeviceFlagD(int value) override;
    int GetDeviceFlagD() const override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Read back from GL_MODELVIEW_MATRIX.
    Matrix4x4f GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;

    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int values[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int values[4]) const override;

    // Null when the stages need more units than the device has, a three-operand function other than
    // interpolate, or a texture dimension the device cannot sample.
    TextureCombinersHandle CreateTextureCombiners(int count, const Glazework::TextureStage* stages,
                                                  const Glazework::PropertySheet* props) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Glazework::PropertySheet* props) override;
    void ClearTextureCombinerCache() override;
    // A unit outside 0 to 7 is logged and ignored.
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float matrix[16]) override;
    void SetGpuProgramParameterBlock(const uint8_t* parameterBlock) override;
    void SetShaders(GpuProgram* const programs[kShaderTypeCount], const Glazework::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(SubProgram* subprogram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, TextureDimension dim,
                                                 uint32_t createFlags, int renderTextureFormat) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face) override;
    void MarkSurfaceForDiscard(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface() const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    void NoOpSurfaceHook2() override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    int GetFrameStatsPolicy() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // False (logged, nothing written) for a null destination or a rectangle that is not a size.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void SetTexGenAndFixedFunctionState(int fromImmediate) override;
    bool IsTexGenObjectOrEyeLinear(int unit) const override;
    bool IsTexGenSphereMap(int unit) const override;
    bool HasTexGenLinearUnits() const override;
    bool HasTexGenSphereUnits() const override;

    void ReleaseAllResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    int GetNativeTextureFormat(int format) const override;

    // For tests: the cache as it stands.
    const DeviceStateGLES11& GetState() const { return m_State; }
    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrBlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrDepthState; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrStencilState; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrRasterState; }
    const dynamic_array<ImmediateVertexGLES11>& GetImmediateVertices() const { return m_ImmediateVertices; }
    // The framebuffer render targets use; 0 until the first surface is made.
    unsigned GetRenderTextureFramebuffer() const { return m_RenderTextureFramebuffer; }

private:
    DeviceStateCache& StateObjects();
    void ForgetStateObjects();
    void ApplyFrontFace();
    void ApplyNormalization(int mode);
    void SelectTextureUnit(int unit);
    void DisableTextureUnit(int unit);
    void UpdateTexGenMasks(int unit);
    int TextureUnitCount() const;
    void EnsureRenderTextureFramebuffer();
    void EnsureDefaultFramebuffer();
    RenderTargetContextGLES RenderTargetContext();

    DeviceStateGLES11 m_State;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;

    const DeviceBlendState* m_CurrBlendState;
    const DeviceDepthState* m_CurrDepthState;
    const DeviceStencilState* m_CurrStencilState;
    const DeviceRasterState* m_CurrRasterState;
    // Made on first use, with this API's tables.
    std::unique_ptr<DeviceStateCache> m_StateObjects;

    // The last program and sheet SetTextureCombiners applied.
    const TextureCombinersGLES* m_LastCombiners;
    const Glazework::PropertySheet* m_LastCombinerProps;

    unsigned m_RenderTextureFramebuffer;
    int m_DefaultFramebuffer;
    DynamicGLESVBO* m_DynamicVBO;

    GfxPrimitiveType m_ImmediateMode;
    ImmediateVertexGLES11 m_ImmediateCurrent;
    dynamic_array<ImmediateVertexGLES11> m_ImmediateVertices;
    uint16_t m_ImmediateQuadIndices[kImmediateQuadCountGLES11 * 6];
};

// Fills the capability record from the current ES 1.1 context (GraphicsCaps::InitGLES11), then makes the
// device; called by the platform's CreatePlatformGfxDevice for an OpenGL ES 1.1 context. Null only when
// allocation fails.
GfxDevice* CreateGfxDeviceGLES();
