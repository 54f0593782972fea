#pragma once
// The OpenGL ES 2.0 device. It keeps a shadow copy of the GL state it has set and skips calls that
// would change nothing: state objects are compared by pointer first, then each cached field; -1 (or
// -1.0, -1000.0 for the polygon offset) in a cache field means "send on next use", which is what
// InvalidateState puts everywhere. The same holds for what lives in GL objects rather than the
// context: each program's float uniforms (UniformCacheGLES20) and each texture's sampler values are sent
// only when they differ from what the device sent last. Made by CreateGfxDeviceGLES20 with the context
// current; every call runs on the main thread with that context current. GL goes through gGL
// (GLFunctions.h).

#include <cstring>
#include <map>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionStateGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBase.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles20/UniformCacheGLES20.h"

enum
{
    kMaxSupportedTextureUnitsGLES = 8,
};

// Cached per texture unit.
struct TextureUnitStateGLES
{
    TextureID texID; // -1: unknown
    int texDim;
    int rgbCombiner;
    int alphaCombiner;
    float envColor[4];
    int texGen; // TexGenMode; -1: unknown
    Matrix4x4f textureMatrix;
    float bias;
    bool identityMatrix;
    bool texGenLinear;
    bool texGenSphere;

    void Invalidate();
};

// The API state cache of the device: the shared fields and what only this device keeps.
struct DeviceStateGLES20 : DeviceStateGLESCommon
{
    int srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;
    int textureUnitCount;
    TextureUnitStateGLES textures[kMaxSupportedTextureUnitsGLES];
    int activeGLProgram;

    // Fixed-function emulation state, turned into uniforms before a draw.
    bool lighting;
    bool separateSpecular;
    int lightCount;
    int lightType[8];
    bool vertexColorsExpected;

    void Invalidate();
};

struct GLES2Functions;
class DynamicGLES2VBO;
class GlslGpuProgramGLES20;

// One immediate-mode vertex as it is sent: position, normal, colour bytes (red first), then three
// coordinates for each of the eight units; stride 124.
struct ImmediateVertexGLES20
{
    float vertex[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[kMaxSupportedTextureUnitsGLES][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are sent with stride 124");

enum
{
    // Quads of the shared index list (GetSharedQuadIndices) uploaded into the quad index buffer.
    kImmediateUploadedQuadsGLES20 = 1024,
};

// What the shared device base needs to know of this API.
struct GfxDeviceGLES20Api
{
    using State = DeviceStateGLES20;
    using ImmediateVertex = ImmediateVertexGLES20;
    static constexpr size_t kImmediateBatchVertices = 2044;
    // GL_DEPTH_TEST is turned on with every new compare function.
    static constexpr bool kEnableDepthTestWithEveryFunction = true;
    static GLES2Functions& GL();
    // Units ImmediateTexCoordAll fills: the texture coordinates the hardware has, at most eight.
    static int ImmediateTexCoordUnits();
};
extern template class GfxDeviceGLESBase<GfxDeviceGLES20Api>;

// One value of a parameter block: the property it sets, its kind (1 vector, 4 matrix) and where its
// value words start.
struct GpuParamRecordGLES20
{
    int32_t propertyID;
    uint8_t kind;
    int32_t valueIndex;
};
// What SetGpuProgramParameterBlock reads; the device copies both lists.
struct GpuProgramParameterBlockGLES20
{
    const GpuParamRecordGLES20* records;
    int recordCount;
    const float* values;
    int valueCount;
};

class GfxDeviceGLES20 : public GfxDeviceGLESBase<GfxDeviceGLES20Api>
{
public:
    // Logs "Creating OpenGLES2.0 graphics device\n"; the capability record must be filled already.
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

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

    TextureCombinersHandle CreateTextureCombiners(int count, const Glazework::TextureStage* stages,
                                                  const Glazework::PropertySheet* props) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners,
                             const Glazework::PropertySheet* props) override;
    // A unit outside 0 to 7 is logged and ignored.
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float matrix[16]) override;
    void SetGpuProgramParameterBlock(const uint8_t* parameterBlock) override;
    void SetShaders(GpuProgram* const programs[kShaderTypeCount],
                    const Glazework::PropertySheet* props) override;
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

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height,
                                                 TextureDimension dim, uint32_t createFlags,
                                                 int renderTextureFormat) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                 int depthFormat) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel,
                          int face) override;
    void MarkSurfaceForDiscard(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface() const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    void NoOpSurfaceHook2() override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                         int width, int height, int format, int mipCount, uint32_t uploadFlags,
                         int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) override;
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

    // The framebuffer render targets and grabs use; 0 until first needed.
    unsigned GetUtilityFramebuffer() const { return m_UtilityFramebuffer; }

    // GPU programs.
    // glUseProgram only when the program differs from the one the device made current last.
    void UseProgram(unsigned program);
    // A program about to be deleted or linked again: its name may come back for another, and a link
    // resets its uniforms, so what the device knows of it is dropped.
    void ForgetProgram(unsigned program);
    // Float uniforms of the current program: each is sent only when it differs from the value last sent
    // to that location of that program (UniformCacheGLES20.h). A vector has 1 to 4 components.
    void SetUniformVector(int location, int dim, const float* values);
    void SetUniformMatrix3(int location, const float values[9]);
    void SetUniformMatrix4(int location, const float values[16]);
    const UniformCacheGLES20& GetUniformCache() const { return m_UniformCache; }
    // The GLSL program SetShaders made active (null: fixed function) and the sheet stored with it.
    GlslGpuProgramGLES20* GetActiveGpuProgram() const { return m_ActiveGpuProgram; }
    const Glazework::PropertySheet* GetActiveGpuProgramProperties() const { return m_ActiveGpuProgramProps; }

    // Fixed-function emulation, draw preparation and immediate mode.
    // The GL program the device last made current (0 none, -1 unknown).
    int GetCurrentGLProgram() const { return m_State.activeGLProgram; }
    // Units in use for fixed-function drawing (at most maxTexImageUnits), and one unit's resolved stage:
    // what SetTextureCombiners records per unit once its environment is resolved.
    void SetFixedFunctionUnitCount(int count);
    void SetFixedFunctionUnit(int unit, TextureDimension dim, uint32_t rgbCombiner, uint32_t alphaCombiner,
                              const float envColor[4]);
    // Records and value words waiting for the next draw.
    size_t GetPendingGpuParamCount() const { return m_GpuParamRecords.size(); }
    // The light record as draw preparation sends it: kind of each of the eight lights.
    int GetLightType(int light) const { return m_State.lightType[light & 7]; }
    int GetEnabledLightCount() const { return m_State.lightCount; }
    // The key the last draw without a user program was prepared with.
    const FixedFunctionStateGLES20& GetLastFixedFunctionState() const { return m_LastFFState; }
    // Generated programs in the process-wide caches.
    static size_t GetCachedFixedFunctionProgramCount();
    static size_t GetCachedFixedFunctionShaderCount(bool vertex);

protected:
    void EnsureDefaultFramebuffer() override;
    bool ActiveTargetTakesColor() const override { return !IsColorTargetDepthOnly(); }

private:
    // The texture matrix a program gets for a unit, from its generation mode and the transform.
    Matrix4x4f TextureMatrixForDraw(int unit, const Matrix4x4f& worldView) const;
    void EnsureUtilityFramebuffer();
    // Render-texture formats 1 (depth) and 3 (shadow map) take no colour.
    bool IsColorTargetDepthOnly() const;

    // Render surfaces and texture uploads
    RenderTargetContextGLES RenderTargetContext();
    void UpdateActiveColorFormat();

    unsigned m_UtilityFramebuffer;
    // The streaming vertex buffer, made on first use.
    DynamicGLES2VBO* m_DynamicVBO;
    // Render-texture format of the bound colour surface; -1 for the back buffer.
    int m_ActiveColorFormat;

    // GPU programs.
    GlslGpuProgramGLES20* m_ActiveGpuProgram;
    const Glazework::PropertySheet* m_ActiveGpuProgramProps;

    // Fixed-function emulation, draw preparation and immediate mode.
    void FillFixedFunctionState(FixedFunctionStateGLES20& state) const;
    // The generated program for the key, made (and cached) on first use; null when GLSL is missing.
    class FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionStateGLES20& state);
    // Sends the parameter block's records the program has, kind for kind.
    void ApplyGpuParameterBlock(class GpuProgramParameters& params);
    void UploadPerObjectBuiltins(const BuiltinShaderParamIndices& indices, const Matrix4x4f& worldView);
    // Projection times world-view, made again only when either changed.
    const Matrix4x4f& MVPMatrix(const Matrix4x4f& worldView);
    void SendMVPMatrix(int location, const Matrix4x4f& worldView);
    // The MVP product's last send: its location, the uniform cache's generation after it and the matrix
    // versions it was made from.
    struct MVPSendRecord
    {
        int location = -1;
        uint64_t generation = ~0ull;
        uint64_t worldViewVersion = ~0ull;
        uint64_t projectionVersion = ~0ull;
    };
    MVPSendRecord m_LastMVPSend;
    Matrix4x4f m_MVPMatrix;
    uint64_t m_MVPWorldViewVersion;
    uint64_t m_MVPProjectionVersion;
    void ReleaseFixedFunctionPrograms();
    // The built-in table the device itself pointed slot 1 at; another table there means the caller bound
    // a program of its own (the camera's solid-colour program) and only wants its built-ins filled.
    const BuiltinShaderParamIndices* m_DeviceBuiltinIndices;
    FixedFunctionStateGLES20 m_LastFFState;
    // The parameter block of the next draw: records and value words, emptied (storage kept) by each draw.
    dynamic_array<GpuParamRecordGLES20> m_GpuParamRecords;
    dynamic_array<float> m_GpuParamValues;
    unsigned m_ImmediateQuadBuffer;
    // What each program's float uniforms were last sent; emptied with the rest of the state.
    UniformCacheGLES20 m_UniformCache;
    // The sampler values SetTextureParams last gave each texture (they live in the texture object). A
    // texture whose values were set another way (render surfaces, uploads) or that was deleted has none.
    struct SamplerStateGLES20
    {
        unsigned target;
        int anisoLevel; // 0: not sent
        int wrap;
        int magFilter;
        int minFilter;
        bool operator==(const SamplerStateGLES20& other) const
        {
            return target == other.target && anisoLevel == other.anisoLevel && wrap == other.wrap &&
                   magFilter == other.magFilter && minFilter == other.minFilter;
        }
    };
    std::unordered_map<TextureID, SamplerStateGLES20> m_SamplerStates;
    void ForgetSamplerState(TextureID texture) { m_SamplerStates.erase(texture); }
};

// Fills the capability record from the current context, then makes the device; called by the platform's
// CreatePlatformGfxDevice for an OpenGL ES 2.0 context. Null only when allocation fails.
GfxDevice* CreateGfxDeviceGLES20();

// The current graphics device when it is an ES 2.0 device, else null.
GfxDeviceGLES20* GetCurrentDeviceGLES20();

// The current device's UseProgram / ForgetProgram when it is an ES 2.0 device; without one,
// glUseProgram is called as asked.
void UseProgramGLES20(unsigned program);
void ForgetProgramGLES20(unsigned program);
// Every link and delete of a program goes through these, so the device never trusts what it knew of a
// program that was linked again or of a name GL hands out anew.
void LinkProgramGLES20(unsigned program);
void DeleteProgramGLES20(unsigned program);
// Uniform sends through the current ES 2.0 device's cache; without one, sent as asked.
void SetUniformVectorGLES20(int location, int dim, const float* values);
void SetUniformMatrix3GLES20(int location, const float values[9]);
void SetUniformMatrix4GLES20(int location, const float values[16]);
