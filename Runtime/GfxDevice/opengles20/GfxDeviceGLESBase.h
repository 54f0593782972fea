#pragma once
// What the two OpenGL ES devices do alike: the state objects and their cache, raster state, winding,
// rectangles, clear, the matrices with a cached world-view product, immediate-mode vertex collection,
// frames and read-back. Parameterised on an API description (Api) that names the device's state cache
// (State, deriving from DeviceStateGLESCommon), its immediate vertex (ImmediateVertex), the batch size,
// whether a new depth function turns the test on again (kEnableDepthTestWithEveryFunction) and the GL
// table (Api::GL(), declared here, defined where the table is known). The members are defined
// in GfxDeviceGLESBaseImpl.h, included by each device's own source only, so this header stays free of GL
// headers.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class DeviceStateCache;

// The cache fields both devices keep the same way; -1 (or -1.0, -1000.0) means "send on next use".
struct DeviceStateGLESCommon
{
    int depthFunc; // GL compare function, 0 for "test off", -1 unknown
    int depthWrite;
    int culling;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    int blending;
    int srcBlend, destBlend;
    int alphaFunc; // CompareFunction id, 0 off
    float alphaValue;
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
    int activeTextureUnit;
    uint32_t texGenLinearMask;
    uint32_t texGenSphereMask;

    void InvalidateCommon();
};

template <class Api> class GfxDeviceGLESBase : public GfxDevice
{
public:
    using State = typename Api::State;
    using ImmediateVertexType = typename Api::ImmediateVertex;

    // The API's compare function for each id and stencil operation for each id; they must outlive the
    // device.
    GfxDeviceGLESBase(const uint32_t* compareFunctions, const uint32_t* stencilOperations);
    ~GfxDeviceGLESBase() override;

    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetDeviceFlagB(bool flag) override;
    bool GetDeviceFlagB() const override;
    void SetDeviceFlagC(int value) override;
    int GetDeviceFlagC() const override;
    void SetDeviceFlagD(int value) override;
    int GetDeviceFlagD() const override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetUserBackfaceMode(bool enable) override;

    // The world-view product is computed when asked after a matrix changed, and kept.
    Matrix4x4f GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;

    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int values[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int values[4]) const override;

    int GetFrameStatsPolicy() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    // False (logged, nothing written) for a null destination or a rectangle that is not a size.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    int GetDefaultHDRRTFormat() const override;
    int GetNativeTextureFormat(int format) const override;

    // Vertices collect on the CPU; a batch is cut at Api::kImmediateBatchVertices on a whole primitive
    // and drawn by the device's ImmediateEnd. A strip goes on from the last two vertices of the batch
    // before.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;

    // For tests and the draw code: the cache as it stands.
    const State& GetState() const { return m_State; }
    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrBlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrDepthState; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrStencilState; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrRasterState; }
    const dynamic_array<ImmediateVertexType>& GetImmediateVertices() const { return m_ImmediateVertices; }

protected:
    // Queries the framebuffer standing for the screen once (m_DefaultFramebuffer).
    virtual void EnsureDefaultFramebuffer() = 0;
    // False while a depth-only target is bound: colour is neither written nor cleared then.
    virtual bool ActiveTargetTakesColor() const = 0;

    void ForgetStateObjects();
    void ApplyFrontFace();
    void SetAppBackfaceMode(bool backface);
    void SelectTextureUnit(int unit);

    // Matrix storage; the view lives in the built-in view parameter.
    void StoreWorldMatrix(const Matrix4x4f& matrix);
    // Also makes the world matrix the identity.
    void StoreViewMatrix(const Matrix4x4f& matrix);
    void StoreProjectionMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& WorldViewMatrix();
    void ResetMatrices();
    // Change counts of the world-view product (each time it is made again) and of the projection, so a
    // product of the two can be kept until either changes.
    uint64_t WorldViewVersion() const { return m_WorldViewVersion; }
    uint64_t ProjectionVersion() const { return m_ProjectionVersion; }

    State m_State;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;

    const DeviceBlendState* m_CurrBlendState;
    const DeviceDepthState* m_CurrDepthState;
    const DeviceStencilState* m_CurrStencilState;
    const DeviceRasterState* m_CurrRasterState;
    // The framebuffer that stands for the screen, queried once; -1 until then.
    int m_DefaultFramebuffer;

    GfxPrimitiveType m_ImmediateMode;
    ImmediateVertexType m_ImmediateCurrent;
    dynamic_array<ImmediateVertexType> m_ImmediateVertices;

private:
    DeviceStateCache& StateObjects();

    const uint32_t* m_CompareFunctions;
    const uint32_t* m_StencilOperations;
    // Made on first use, with this API's tables.
    std::unique_ptr<DeviceStateCache> m_StateObjects;
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty;
    uint64_t m_WorldViewVersion;
    uint64_t m_ProjectionVersion;
};
