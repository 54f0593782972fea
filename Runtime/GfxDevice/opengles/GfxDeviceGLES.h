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
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBase.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"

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

    void Invalidate();
};

struct LightStateGLES11
{
    int enabled; // 1 on, 0 off, -1 unknown
    float quadAtten;
    float spotAngle;
};

// The GL state cache of the device: the shared fields and what only this device keeps. Only the colour
// blend factors are sent, so no alpha factors are kept.
struct DeviceStateGLES11 : DeviceStateGLESCommon
{
    int lighting;
    LightStateGLES11 lights[kMaxLightsGLES11];
    TextureUnitStateGLES11 textures[kMaxTextureUnitsGLES11];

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

struct GLES11Functions;

// What the shared device base needs to know of this API.
struct GfxDeviceGLESApi
{
    using State = DeviceStateGLES11;
    using ImmediateVertex = ImmediateVertexGLES11;
    // A batch is cut once it holds this many vertices and a whole number of primitives.
    static constexpr size_t kImmediateBatchVertices = 252;
    // GL_DEPTH_TEST is turned on only when the test was off or unknown.
    static constexpr bool kEnableDepthTestWithEveryFunction = false;
    static GLES11Functions& GL();
    // ImmediateTexCoordAll fills every unit.
    static int ImmediateTexCoordUnits() { return kMaxTextureUnitsGLES11; }
};
extern template class GfxDeviceGLESBase<GfxDeviceGLESApi>;

// A pass's texture stages on this device: not copied, the pass owns them and outlives the program.
struct TextureCombinersGLES
{
    int count;
    const Glazework::TextureStage* stages;
};

// Sends the GL_COMBINE setup of one unit for the codes that differ from the unit's caches, on the active
// texture unit.
void ApplyCombinerGLES(TextureUnitStateGLES11& unit, uint32_t rgb, uint32_t alpha);

class GfxDeviceGLES : public GfxDeviceGLESBase<GfxDeviceGLESApi>
{
public:
    // Logs "Creating OpenGLES1.x graphics device\n"; the capability record must be filled already.
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void InvalidateState() override;

    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;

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

    void ImmediateEnd() override;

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

    // The framebuffer render targets use; 0 until the first surface is made.
    unsigned GetRenderTextureFramebuffer() const { return m_RenderTextureFramebuffer; }

protected:
    void EnsureDefaultFramebuffer() override;
    bool ActiveTargetTakesColor() const override;

private:
    void ApplyNormalization(int mode);
    void DisableTextureUnit(int unit);
    void UpdateTexGenMasks(int unit);
    int TextureUnitCount() const;
    void EnsureRenderTextureFramebuffer();
    RenderTargetContextGLES RenderTargetContext();

    // The last program and sheet SetTextureCombiners applied.
    const TextureCombinersGLES* m_LastCombiners;
    const Glazework::PropertySheet* m_LastCombinerProps;

    unsigned m_RenderTextureFramebuffer;
    // The streaming buffer, made on first use; invalidation deletes it.
    DynamicGLESVBO* m_DynamicVBO;
};

// Fills the capability record from the current ES 1.1 context (GraphicsCaps::InitGLES11), then makes the
// device; called by the platform's CreatePlatformGfxDevice for an OpenGL ES 1.1 context. Null only when
// allocation fails.
GfxDevice* CreateGfxDeviceGLES();
