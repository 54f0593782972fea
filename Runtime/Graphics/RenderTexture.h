#pragma once
// A texture the graphics device renders into. It describes the surfaces it wants (size, colour and
// depth format, dimension, mip and sRGB flags); the device creates a colour and a depth surface for it
// on first use as a target or grab destination. The class keeps every live render texture so level
// loading can release them all; the active one is held by the device. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture.h"

// Creation flags of a colour surface.
enum
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
};

class RenderTexture : public Texture
{
public:
    explicit RenderTexture(MemoryLabel label);
    // Releases the surfaces (an active texture stops being active), leaves the live list and gives the
    // depth texture id back.
    ~RenderTexture() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void PostLoad(int mode) override;

    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_Dimension); }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    void ApplySettings() override;

    // Any value is stored (Create refuses sizes below 1), then the texel size follows. Refused (logged)
    // while created: release the texture first.
    void SetWidth(int width);
    void SetHeight(int height);
    // Format 7 stores the device's default format. Refused (logged) while created.
    void SetColorFormat(int format);
    int GetColorFormat() const { return m_ColorFormat; }
    void SetDepthFormat(int format);
    int GetDepthFormat() const { return m_DepthFormat; }
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap) { m_MipMap = mipMap; }
    // sRGB only in the linear colour space and not for the default HDR format. Refused (logged) while
    // created.
    void SetSRGB(bool sRGB);
    bool GetSRGB() const { return m_SRGB; }
    void SetContentsDiscardable(bool discardable) { m_ContentsDiscardable = discardable; }
    bool GetContentsDiscardable() const { return m_ContentsDiscardable; }
    void SetDepthSurfaceOption(bool option) { m_DepthSurfaceOption = option; }
    bool GetDepthSurfaceOption() const { return m_DepthSurfaceOption; }
    // Tells the device the surfaces' old contents need not be kept; nothing while not created.
    void MarkContentsDiscardable();

    // Makes the device surfaces (destroying old ones); false (logged) when they cannot be made.
    bool Create();
    // Destroys the surfaces; the description stays.
    void Release();
    bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }

    // Copies a rectangle of the current render target to the texture's origin, clamped to its size.
    void GrabPixels(int x, int y, int width, int height);
    // Unless the device keeps render textures upright, a negative vertical texel size marks an image
    // stored upside down.
    void SetTexelSizeUpright(bool upright);
    // UV scale (1, 1), then texel size (1 / width, 1 / height).
    void RefreshTexelSize();
    // Binds the texture to the property of the global property sheet through the shader library's hook;
    // null without a hook.
    Glazework::TexEnv* SetGlobalTexture(ShaderPropertyID property);
    // The same, with the environment's transform reset (scale 1, offset 0).
    void BindAsGlobalTexture(ShaderPropertyID property);
    // Writes convert to sRGB when the colour space is linear and the target (null: the back buffer) is sRGB.
    static void SetSRGBWriteForTarget(const RenderTexture* texture);

    // Whether the device can render to textures at all.
    static bool IsEnabled();
    // Sets the back buffer, then releases the device surfaces of every render texture.
    static void ReleaseAll();
    // Renders go to the back buffer again.
    static void ClearActive();
    // The texture (created on demand) or, for null, the back buffer becomes the current target. flags
    // bit 0 leaves the viewport alone. False when the same surfaces were current already.
    static bool SetActive(RenderTexture* texture, int cubeFace = -1, uint32_t flags = 0);
    // The same with explicit surfaces (a texture's colour with another's depth).
    static bool SetActiveSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth, RenderTexture* texture,
                                  int width, int height, int cubeFace, uint32_t flags);
    static RenderTexture* GetActive();
    // Render textures that went through PostLoad, in the order they last did.
    static int GetLiveCount();
    static RenderTexture* GetLiveAt(int index);
    // Bytes the surfaces of every created render texture take.
    static int64_t GetTotalMemory();
    // Bytes the surfaces of a description take; 64 bits, as a cube of large float faces passes 2^31.
    static int64_t EstimateRenderTextureMemory(int width, int height, int depth, int colorFormat, int depthFormat,
                                           int dimension, bool mipMap);

    // How the shader library binds a texture to a property of its global sheet.
    typedef Glazework::TexEnv* (*SetGlobalTextureFunc)(ShaderPropertyID property, Texture* texture);
    static void SetGlobalTextureHook(SetGlobalTextureFunc func);
    // How the shader library sets an environment's placement back to scale 1, offset 0.
    typedef void (*ResetTexEnvPlacementFunc)(Glazework::TexEnv* environment);
    static void SetResetTexEnvPlacementHook(ResetTexEnvPlacementFunc func);

    // NamedObject fields, the size, the depth before the colour format, the two flags, then the sampler
    // settings.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_RenderTexture; }
    static const char* GetClassStringStatic() { return "RenderTexture"; }

private:
    bool RefuseWhileCreated(const char* message) const;

    int m_Width;
    int m_Height;
    int m_VolumeDepth;
    int m_ColorFormat;
    int m_DepthFormat;
    int m_Dimension;
    bool m_MipMap;
    bool m_SRGB;
    bool m_ContentsDiscardable;
    bool m_DepthSurfaceOption;
    bool m_DepthIsTexture;
    TextureID m_DepthTextureID;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_DepthSurface;
};

template <class TransferFunction> inline void RenderTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(GetSettings(), "m_TextureSettings");
}

// Render-texture formats 1 (depth) and 3 (shadow-map depth).
inline bool IsDepthRenderTextureFormat(int format)
{
    return format == 1 || format == 3;
}

// Registers Texture (and its bases) first when they are missing.
void RegisterClass_RenderTexture();
