/*
 * Implements the GfxDevice interface in plain memory, so code written against that interface can
 * run without a GPU and be inspected afterwards. The calls fall into three groups: setters that
 * record a value in a member, calls that work on the pixels in m_BackBuffer, and stubs that drop
 * their arguments or give a fixed answer. Rendering code drives the device through the virtual
 * methods. A test then reads the recorded state, the call counters and the pixels through the
 * non-virtual accessors, or changes the pixels and the valid flag to set up a case.
 */
#pragma once
// A graphics device without a GPU, kept as a test double where no GL is needed: the back buffer is an
// RGBA32 image in memory, rows stored bottom-up as a GL read-back returns them (row 0 is the bottom of
// the screen). It keeps the state it is given (matrices, rectangles, state objects, fog) so callers can
// read it back; a colour Clear fills the scissor rectangle when the scissor is on, else the whole
// buffer. It makes no vertex buffers, programs or surfaces, so nothing is drawn. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DeviceStateCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Declaring the class is enough here, since GetPixel and FillPixels are only declared. Code that
// calls GetPixel receives the colour by value and so needs the full definition.
class ColorRGBA32;

class HeadlessGfxDevice : public GfxDevice
{
public:
    // A size below 1 is taken as 1 (logged), so the buffer always exists. Starts cleared to zero.
    HeadlessGfxDevice(int width, int height);
    ~HeadlessGfxDevice() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // Flags B, C and D are not recorded. Their getters answer false or 0 whatever was set, so a
    // test cannot check these calls by reading them back.
    void SetDeviceFlagB(bool) override {}
    bool GetDeviceFlagB() const override { return false; }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetDeviceFlagC(int) override {}
    int GetDeviceFlagC() const override { return 0; }
    // Kept apart from the backface value in m_Backface; nothing here combines the two, and each
    // has its own getter.
    void SetUserBackfaceMode(bool enable) override { m_UserBackface = enable; }
    void SetDeviceFlagD(int) override {}
    int GetDeviceFlagD() const override { return 0; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    Matrix4x4f GetWorldViewMatrix() override;
    // Refers to the live member, so a caller that wants to restore the world matrix later must
    // copy it before the next SetWorldMatrix.
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // The same matrix as GetProjectionMatrix: no adjustment for a graphics API's clip space is
    // made, so what was set can be compared directly.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const float*, const float*, const float*, const float*, float) override {}
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int values[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    // Clears only the flag; the rectangle in m_Scissor is left as it was.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int values[4]) const override;
    // Any stage list combines: a token handle holding the count.
    TextureCombinersHandle CreateTextureCombiners(int count, const Glazework::TextureStage*,
                                                  const Glazework::PropertySheet*) override
    {
        // The heap integer gives each combiner set its own non-null address, even for a count of
        // 0, so an empty stage list still differs from a refusal. A count of 2 gives a handle to
        // an int holding 2, and a count of -1 gives a default handle. DeleteTextureCombiners must
        // receive the handle to free the integer.
        return count < 0 ? TextureCombinersHandle() : TextureCombinersHandle(new int(count));
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override
    {
        // The cast must match the int allocated in CreateTextureCombiners. Deleting null does
        // nothing, and the handle is cleared through the reference, so passing the same handle
        // twice is harmless; a copy of the handle would still hold the freed address.
        delete static_cast<int*>(combiners.object);
        combiners.object = nullptr;
    }
    void SetTextureCombiners(TextureCombinersHandle, const Glazework::PropertySheet*) override {}
    void SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) override {}
    void SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool, int) override {}
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override {}
    void SetGpuProgramParameterBlock(const uint8_t*) override {}
    void SetShaders(GpuProgram* const*, const Glazework::PropertySheet*) override {}
    // SetShaders drops the programs it is given, so the answer is false for each shader type.
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroySubProgram(SubProgram* subprogram) override;
    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float*) override {}
    // Copies the whole parameter block into m_FogParams, which is inherited and so does not appear
    // among the fields below.
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    void DisableFog() override;
    // The headless device has no buffers of its own.
    VBO* CreateVBO() override { return nullptr; }
    // CreateVBO hands out only null, so there is nothing to free.
    void DeleteVBO(VBO*) override {}
    // Callers that stream geometry must test for null before they ask for a chunk.
    DynamicVBO* GetDynamicVBO() override { return nullptr; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, TextureDimension, uint32_t, int) override
    {
        return RenderSurfaceHandle();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int) override { return RenderSurfaceHandle(); }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // Refuses any change of target, which agrees with the two active-surface getters below: they
    // return default handles whatever was asked for here.
    bool SetRenderTargets(RenderSurfaceHandle, RenderSurfaceHandle, int, int) override { return false; }
    void MarkSurfaceForDiscard(RenderSurfaceHandle) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface() const override { return RenderSurfaceHandle(); }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(); }
    void NoOpSurfaceHook2() override {}
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int, uint32_t, int, int,
                         int) override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    int GetFrameStatsPolicy() override { return 1; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    // Reports the stored flag, which a test can clear through SetValidState to see how the caller
    // reacts to an invalid device.
    bool IsValidState() override { return m_ValidState; }
    void FinishRendering() override;
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}
    // Fails (false, logged) for a null destination, an empty size or a rectangle outside the buffer.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    // Reading into an image object is refused whatever the rectangle; use ReadbackPixels, which
    // writes to a plain byte array.
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void SetTexGenAndFixedFunctionState(int) override {}
    // SetTexGenAndFixedFunctionState keeps nothing, so these four queries report no generated
    // texture coordinates for any unit.
    bool IsTexGenObjectOrEyeLinear(int) const override { return false; }
    bool IsTexGenSphereMap(int) const override { return false; }
    bool HasTexGenLinearUnits() const override { return false; }
    bool HasTexGenSphereUnits() const override { return false; }
    void ReleaseAllResources() override;
    int GetDefaultRTFormat() const override { return 0; }
    // The format passes through unchanged, as there is no native format to translate it to.
    int GetNativeTextureFormat(int format) const override { return format; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // width * height * 4 bytes; valid while the device lives.
    uint8_t* GetBackBuffer() { return m_BackBuffer.data(); }
    const uint8_t* GetBackBuffer() const { return m_BackBuffer.data(); }
    // The colour at pixel (x, y), (0, 0) bottom left; zero outside the buffer.
    ColorRGBA32 GetPixel(int x, int y) const;
    // Fills a rectangle of the back buffer with one colour, clipped to the buffer (test set-up).
    void FillPixels(int x, int y, int width, int height, const ColorRGBA32& color);

    void SetValidState(bool valid) { m_ValidState = valid; }
    int GetPresentCount() const { return m_PresentCount; }
    int GetInvalidateCount() const { return m_InvalidateCount; }
    int GetClearCount() const { return m_ClearCount; }
    const DeviceBlendState* GetAppliedBlendState() const { return m_BlendState; }
    const DeviceDepthState* GetAppliedDepthState() const { return m_DepthState; }
    const DeviceStencilState* GetAppliedStencilState() const { return m_StencilState; }
    const DeviceRasterState* GetAppliedRasterState() const { return m_RasterState; }
    float GetAlphaRef() const { return m_AlphaRef; }
    int GetStencilRef() const { return m_StencilRef; }
    NormalizationMode GetNormalizationMode() const { return m_Normalization; }
    bool GetBackface() const { return m_Backface; }
    bool GetUserBackface() const { return m_UserBackface; }
    // Points at the four floats of the live member, so the values change with the device's colour
    // and the pointer must not outlive the device.
    const float* GetColor() const { return m_Color; }

private:
    int m_Width;
    int m_Height;
    bool m_ValidState;
    // Tightly packed, four bytes a pixel, so pixel (x, y) starts at byte (y * width + x) * 4. In a
    // buffer 8 pixels wide, pixel (3, 2) starts at byte 76.
    std::vector<uint8_t> m_BackBuffer;
    int m_PresentCount;
    int m_InvalidateCount;
    int m_ClearCount;

    // Only the world and projection matrices are stored in this class; there is no field here for
    // the view matrix.
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    int m_Viewport[4];
    int m_Scissor[4];
    bool m_ScissorEnabled;
    NormalizationMode m_Normalization;
    bool m_Backface;
    bool m_UserBackface;
    float m_Color[4];
    float m_AlphaRef;
    int m_StencilRef;
    // Bare pointers that own nothing, so whatever frees the state objects must also see that these
    // no longer point to them.
    const DeviceBlendState* m_BlendState;
    const DeviceDepthState* m_DepthState;
    const DeviceStencilState* m_StencilState;
    const DeviceRasterState* m_RasterState;
    // One map per kind of state, pairing the description type taken by the matching Create call
    // with the device object type it returns.
    StateObjectMap<GfxBlendState, DeviceBlendState> m_BlendCache;
    StateObjectMap<GfxDepthState, DeviceDepthState> m_DepthCache;
    StateObjectMap<GfxStencilState, DeviceStencilState> m_StencilCache;
    StateObjectMap<GfxRasterState, DeviceRasterState> m_RasterCache;
};
