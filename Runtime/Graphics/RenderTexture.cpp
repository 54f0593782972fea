/*
 * Turns a description of a render target (size, formats, dimension, flags) into a colour and a
 * depth surface on the graphics device. Setters and PostLoad shape the description, Create checks
 * it against the device's limits and makes the surfaces, and Release destroys them. SetActive and
 * GrabPixels call Create when no surfaces exist yet; SetActive ends in SetActiveSurfaces, which
 * switches the device's target. PostLoad enters a texture in a shared list that ReleaseAll walks,
 * while Create and Release adjust a shared memory total.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderView.h"
#include "core-math/ColorSpace.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRenderTextureFile = "Runtime/Graphics/RenderTexture";

// Indexed by colour format, so the order must follow the format numbers. A format added without an
// entry here would read as 0 bytes.
const int kColorBytesPerPixel[kRenderTextureFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8,
                                                            8, 16, 8, 4, 4, 2, 1, 16, 8, 4};
// Indexed by depth format: 0 has no depth buffer, 1 takes 2 bytes a pixel and 2 takes 4.
const int kDepthBytes[3] = {0, 2, 4};

std::vector<RenderTexture*>& LiveRenderTextures()
{
    static std::vector<RenderTexture*> textures;
    return textures;
}

RenderTexture::SetGlobalTextureFunc gSetGlobalTexture = nullptr;
RenderTexture::ResetTexEnvPlacementFunc gResetTexEnvPlacement = nullptr;
// Sum of estimates, not of sizes reported by the device. Create adds to it; Release, or a repeated
// Create, subtracts.
int64_t gRenderTextureMemory = 0;

bool IsPowerOfTwo(int value)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 6 & 5 is 4. The first
    // test is needed because 0 would pass the second.
    return value > 0 && (value & (value - 1)) == 0;
}

void LogRenderTextureError(const char* message)
{
    LogMessage(message, 0, kRenderTextureFile, 0, kLogModeError);
}

// The OpenGL ES devices generate render-texture mip chains with glGenerateMipmap.
bool DeviceGeneratesRenderTextureMips()
{
    return true;
}

// A depth texture beside a colour surface needs native depth textures and no quirk against it.
bool CanCreateDepthTextureBesideColor()
{
    return gGraphicsCaps.hasNativeDepthTexture && !gGraphicsCaps.lateFlags[6];
}

// True when the depth surface itself can be sampled for this format. Create then gives it the
// texture's own id, and the memory estimate counts no colour bytes.
bool DepthSamplesNatively(int colorFormat)
{
    return (colorFormat == 1 && gGraphicsCaps.hasNativeDepthTexture) ||
           (colorFormat == 3 && gGraphicsCaps.hasNativeShadowMap);
}
} // namespace

// Makes no surfaces and does not join the live list; PostLoad does that. The id for a companion
// depth texture is taken here and kept for the object's whole life, whether or not Create uses it.
RenderTexture::RenderTexture(MemoryLabel label)
    : Texture(label), m_Width(256), m_Height(256), m_VolumeDepth(1), m_ColorFormat(0), m_DepthFormat(2),
      m_Dimension(kTexDim2D), m_MipMap(false), m_SRGB(false), m_ContentsDiscardable(false),
      m_DepthSurfaceOption(false), m_DepthIsTexture(false), m_DepthTextureID(NewTextureID())
{
    GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
}

RenderTexture::~RenderTexture()
{
    Release();
    std::vector<RenderTexture*>& live = LiveRenderTextures();
    // Does nothing for a texture that never went through PostLoad.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    GfxDevice* device = GetGraphicsDevice();
    // The device holds a plain pointer to the active texture, which must not outlive the object.
    if (device != nullptr && device->GetActiveRenderTexture() == this)
        device->SetActiveRenderTexture(nullptr);
    if (device != nullptr && m_DepthTextureID != 0)
        device->FreeTextureID(m_DepthTextureID);
}

int RenderTexture::GetClassID() const
{
    return CLASS_RenderTexture;
}

// Writing, reading and remapping share the Transfer template, so their field order cannot drift
// apart. Dimension and volume depth are not transferred and keep the values they had.
void RenderTexture::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// Repairs a loaded description without making surfaces. An out-of-range colour format is left as
// it is here; Create rejects it.
void RenderTexture::PostLoad(int mode)
{
    Texture::PostLoad(mode);
    // Joins the list, or moves to its end when it was in it already.
    std::vector<RenderTexture*>& live = LiveRenderTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    live.push_back(this);
    // Sizes of 0 or less from the data become 1, which also keeps the texel size finite.
    m_Width = m_Width < 1 ? 1 : m_Width;
    m_Height = m_Height < 1 ? 1 : m_Height;
    m_VolumeDepth = m_VolumeDepth < 1 ? 1 : m_VolumeDepth;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, so the width wins: 256 x 128 becomes 256 x 256.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Repeat wrapping is kept only when both sides are powers of two.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && GetSettings().m_WrapMode == TextureSettings::kWrapRepeat)
        GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    // Must follow the size repairs above, as it divides by the final width and height.
    RefreshTexelSize();
}

// Returns true when the caller must give up its change. Release subtracts an estimate recomputed
// from the description, so a size changed under existing surfaces would take a different amount
// off the total than Create added.
bool RenderTexture::RefuseWhileCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    LogRenderTextureError(message);
    return true;
}

void RenderTexture::SetWidth(int width)
{
    // There is no test for an equal value, so even setting the present width is refused and logged
    // while created.
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    RefreshTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    RefreshTexelSize();
}

void RenderTexture::SetColorFormat(int format)
{
    if (format < 0 || format >= kRenderTextureFormatCount)
    {
        LogRenderTextureError("RenderTexture color format is out of range");
        return;
    }
    // Resolved before the comparison below, so asking for the default format when it is already in
    // use counts as no change. Without a device it becomes format 0.
    if (format == 7)
    {
        GfxDevice* device = GetGraphicsDevice();
        format = device != nullptr ? device->GetDefaultRTFormat() : 0;
    }
    // Equality is tested first: setting the same format on a created texture returns quietly, and
    // only a real change is logged as refused.
    if (format == m_ColorFormat || RefuseWhileCreated("Changing format of render texture that is loaded not supported!"))
        return;
    m_ColorFormat = format;
}

void RenderTexture::SetDepthFormat(int format)
{
    // The accepted range matches the indexes of kDepthBytes.
    if (format < 0 || format > 2)
    {
        LogRenderTextureError("RenderTexture depth format is out of range");
        return;
    }
    if (format == m_DepthFormat || RefuseWhileCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension ||
        RefuseWhileCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

// The result is settled at the time of the call. A later change of colour format or colour space
// does not re-evaluate it, so set the format first.
void RenderTexture::SetSRGB(bool sRGB)
{
    if (RefuseWhileCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    GfxDevice* device = GetGraphicsDevice();
    // Without a device, -1 stands in, which equals no valid format.
    const int hdrFormat = device != nullptr ? device->GetDefaultHDRRTFormat() : -1;
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != hdrFormat;
}

// Acts once on the present surfaces, unlike m_ContentsDiscardable, which Create applies to each
// pair it makes.
void RenderTexture::MarkContentsDiscardable()
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || !IsCreated())
        return;
    device->DiscardSurfaceContents(m_ColorSurface);
    device->DiscardSurfaceContents(m_DepthSurface);
}

void RenderTexture::SetSRGBWriteForTarget(const RenderTexture* texture)
{
    if (GfxDevice* device = GetGraphicsDevice())
        device->SetDeviceFlagC(GetActiveColorSpace() == kLinearColorSpace && (texture == nullptr || texture->m_SRGB));
}

// For 256 x 256, 2D, colour format 0, depth format 2 and mips: colour is 65536 * 4 = 262144, mips
// add 87381, depth adds 262144, giving 611669 bytes.
int64_t RenderTexture::EstimateRenderTextureMemory(int width, int height, int depth, int colorFormat,
                                                   int depthFormat, int dimension, bool mipMap)
{
    int64_t bpp = 0;
    // Stays 0 for natively sampled depth formats, whose only storage is the depth surface, and for
    // formats outside the table.
    if (!DepthSamplesNatively(colorFormat) && colorFormat >= 0 && colorFormat < kRenderTextureFormatCount)
        bpp = kColorBytesPerPixel[colorFormat];
    // Widened before multiplying, so the product cannot overflow 32 bits.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    int64_t color = pixels * bpp;
    if (dimension == kTexDimCUBE)
        color *= 6;
    if (dimension == kTexDim3D)
        color *= depth;
    // Each level has a quarter of the pixels of the one before; 1/4 + 1/16 + ... approaches 1/3.
    if (mipMap && DeviceGeneratesRenderTextureMips())
        color += color / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytes[depthFormat] : 0;
    // Depth is counted once, even for a cube's six faces or a volume's slices, because they share
    // one depth surface.
    return color + pixels * depthBytes;
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsDevice() != nullptr && gGraphicsCaps.hasRenderToTexture;
}

// Old surfaces go first, then the description is checked, the texture ids are handed out and the
// new surfaces are made. A failure in the checks therefore leaves the texture without its former
// surfaces.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    GfxDevice& device = *GetGraphicsDevice();
    const int64_t estimate = EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
                                                     m_Dimension, m_MipMap);
    // Taken off before the size can be halved below, while the description still gives the amount
    // of the old surfaces.
    if (IsCreated())
        gRenderTextureMemory -= estimate;
    device.DestroyRenderSurface(m_ColorSurface);
    device.DestroyRenderSurface(m_DepthSurface);

    // Reachable because SetWidth and SetHeight store any value.
    if (m_Width < 1 || m_Height < 1)
    {
        LogRenderTextureError("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (m_Dimension == kTexDimCUBE && (!powerOfTwo || m_Width != m_Height))
    {
        LogRenderTextureError("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    // An oversized power-of-two texture is shrunk to fit, while any other oversized one fails.
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (!powerOfTwo)
        {
            LogRenderTextureError("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            LogRenderTextureError("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        while (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
        {
            // A device that takes not even 4 x 4 would halve forever.
            if (m_Width <= 4 && m_Height <= 4)
            {
                LogRenderTextureError("RenderTexture.Create failed: requested size is too large.");
                return false;
            }
            // Both sides halve together down to a floor of 4: where 4096 is the limit, 8192 x 2048
            // becomes 4096 x 1024. The result replaces the requested size for good, and a square
            // cube stays square.
            m_Width = m_Width / 2 > 4 ? m_Width / 2 : 4;
            m_Height = m_Height / 2 > 4 ? m_Height / 2 : 4;
        }
    }
    // The range tests must come first, since the format then indexes the capability array.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        LogRenderTextureError("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && gGraphicsCaps.npotSupport == 0)
    {
        LogRenderTextureError("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    // Depth formats are refused for cubes whatever the device supports.
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToCubemap || !gGraphicsCaps.supportsCubeRenderTexture ||
                                       IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        LogRenderTextureError("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.supportsVolumeRenderTexture || !gGraphicsCaps.hasRenderTo3D))
    {
        LogRenderTextureError("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    TextureID colorName = 0;
    TextureID depthName = 0;
    // Cleared because an earlier Create may have set it under another format or dimension.
    m_DepthIsTexture = false;
    // The id that materials sample goes to the surface holding the useful data: depth for natively
    // sampled depth formats, colour otherwise. The other surface keeps name 0 unless it becomes a
    // companion depth texture.
    if (DepthSamplesNatively(m_ColorFormat))
        depthName = GetTextureID();
    else
    {
        colorName = GetTextureID();
        // A 2D colour texture with a depth buffer can also expose that depth, under its own second
        // id.
        if (m_Dimension == kTexDim2D && CanCreateDepthTextureBesideColor() && m_DepthFormat != 0)
        {
            depthName = m_DepthTextureID;
            m_DepthIsTexture = true;
        }
    }
    // Other sizes are created without the mipmap flag even when m_MipMap is set.
    const bool mips = m_MipMap && DeviceGeneratesRenderTextureMips() && IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    uint32_t colorFlags = mips ? static_cast<uint32_t>(kSurfaceCreateMipmap) : 0u;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    m_ColorSurface = device.CreateRenderColorSurface(colorName, m_Width, m_Height, GetDimension(), colorFlags,
                                                     m_ColorFormat);
    m_DepthSurface = device.CreateRenderDepthSurface(depthName, m_Width, m_Height, m_DepthFormat);
    // One valid surface is enough, the same condition IsCreated uses.
    if (!m_ColorSurface.IsValid() && !m_DepthSurface.IsValid())
    {
        LogRenderTextureError("RenderTexture.Create failed");
        return false;
    }
    // Computed afresh, as the estimate made at the start may describe a size larger than the one
    // created.
    gRenderTextureMemory += EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat,
                                                        m_DepthFormat, m_Dimension, m_MipMap);
    if (m_ContentsDiscardable)
    {
        device.MarkSurfaceForDiscard(m_ColorSurface);
        device.MarkSurfaceForDiscard(m_DepthSurface);
    }
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    // Needs m_DepthIsTexture settled, because that decides whether the second id gets the settings
    // too.
    ApplySettings();
    // The size may have been halved, so the texel size has to follow.
    RefreshTexelSize();
    return true;
}

// Calling it again does nothing more, since the handles are reset at the end; the destructor
// relies on this for textures already released.
void RenderTexture::Release()
{
    GfxDevice* device = GetGraphicsDevice();
    // Checked before IsCreated, so the device forgets an active texture even when it has no
    // surfaces.
    if (device != nullptr && device->GetActiveRenderTexture() == this)
    {
        LogRenderTextureError("Releasing render texture that is set to be RenderTexture.active!");
        device->SetActiveRenderTexture(nullptr);
    }
    if (!IsCreated())
        return;
    gRenderTextureMemory -= EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat,
                                                        m_DepthFormat, m_Dimension, m_MipMap);
    if (device != nullptr)
    {
        device->DestroyRenderSurface(m_ColorSurface);
        device->DestroyRenderSurface(m_DepthSurface);
    }
    // Reset even without a device, so that IsCreated turns false and the estimate is not
    // subtracted twice.
    m_ColorSurface = RenderSurfaceHandle();
    m_DepthSurface = RenderSurfaceHandle();
}

void RenderTexture::ApplySettings()
{
    // Written into the stored settings, so the previous anisotropy does not come back when the
    // format later changes.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthIsTexture)
        GetSettings().m_Aniso = 0;
    ApplySettingsToID(GetTextureID(), HasMipMap());
    if (m_DepthIsTexture)
        ApplySettingsToID(m_DepthTextureID, HasMipMap());
    NotifyMipBiasChanged();
}

void RenderTexture::RefreshTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // A zero side keeps the previous texel size instead of dividing by zero. A width of 256 gives
    // 0.00390625.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

void RenderTexture::SetTexelSizeUpright(bool upright)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && device->UsesUprightRenderTextures())
        return;
    // Starting from the absolute value makes repeated calls harmless: with a height of 256,
    // passing false twice gives -0.00390625 both times.
    const float y = GetTexelSizeY() < 0.0f ? -GetTexelSizeY() : GetTexelSizeY();
    SetTexelSize(GetTexelSizeX(), upright ? y : -y);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    // Comes before the clamping, because Create may shrink the texture. Its result shows in the
    // surface test below.
    if (!IsCreated())
        Create();
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || !m_ColorSurface.IsValid())
        return;
    // A negative origin cuts off the part outside: x = -10 with width 100 leaves w = 90 from x =
    // 0. At x = -100 nothing is left and the call returns.
    int w = x < 0 ? width + x : width;
    int h = y < 0 ? height + y : height;
    w = w > m_Width ? m_Width : w;
    h = h > m_Height ? m_Height : h;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (w <= 0 || h <= 0)
        return;
    device->GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, w, h);
    ++device->GetFrameStats().renderTargetChanges;
}

Glazework::TexEnv* RenderTexture::SetGlobalTexture(ShaderPropertyID property)
{
    return gSetGlobalTexture != nullptr ? gSetGlobalTexture(property, this) : nullptr;
}

void RenderTexture::BindAsGlobalTexture(ShaderPropertyID property)
{
    Glazework::TexEnv* environment = SetGlobalTexture(property);
    // Without a hook, or when it returns null, there is no environment to reset.
    if (environment != nullptr && gResetTexEnvPlacement != nullptr)
        gResetTexEnvPlacement(environment);
}

void RenderTexture::SetResetTexEnvPlacementHook(ResetTexEnvPlacementFunc func)
{
    gResetTexEnvPlacement = func;
}

void RenderTexture::SetGlobalTextureHook(SetGlobalTextureFunc func)
{
    gSetGlobalTexture = func;
}

void RenderTexture::ReleaseAll()
{
    TraceServiceCall("RenderTexture::ReleaseAll");
    // Done first, so that Release does not meet an active texture and log an error for it.
    SetActive(nullptr);
    // Release leaves the list itself unchanged, so the iterators stay valid and the textures can
    // be created again later.
    for (RenderTexture* texture : LiveRenderTextures())
        texture->Release();
}

// Only tells the device to drop its active texture; unlike SetActive(nullptr), it sets no viewport
// here.
void RenderTexture::ClearActive()
{
    TraceServiceCall("RenderTexture::ClearActive");
    if (GfxDevice* device = GetGraphicsDevice())
        device->SetActiveRenderTexture(nullptr);
}

// A texture that cannot be created falls back to the back buffer. The result tells whether the
// target changed, not whether the requested texture was usable.
bool RenderTexture::SetActive(RenderTexture* texture, int cubeFace, uint32_t flags)
{
    if (!IsEnabled())
        texture = nullptr;
    if (texture != nullptr && !texture->IsCreated())
    {
        texture->Create();
        if (!texture->IsCreated())
            texture = nullptr;
    }
    if (texture != nullptr)
        return SetActiveSurfaces(texture->m_ColorSurface, texture->m_DepthSurface, texture, texture->m_Width,
                                 texture->m_Height, cubeFace, flags);
    // The size is 0 because the back buffer's viewport comes from the window hook.
    return SetActiveSurfaces(RenderSurfaceHandle(), RenderSurfaceHandle(), nullptr, 0, 0, cubeFace, flags);
}

bool RenderTexture::SetActiveSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth, RenderTexture* texture,
                                      int width, int height, int cubeFace, uint32_t flags)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return false;
    if (!IsEnabled())
    {
        color = RenderSurfaceHandle();
        depth = RenderSurfaceHandle();
    }
    // Read before SetRenderTarget replaces them, or the comparison would always match.
    const RenderSurfaceHandle previousColor = device->GetActiveRenderColorSurface();
    const RenderSurfaceHandle previousDepth = device->GetActiveRenderDepthSurface();
    device->SetRenderTarget(color, depth, 0, cubeFace);
    // The target call above has already passed on the cube face, so moving from face 0 to 1 of one
    // cube still reaches the device, though this returns false and leaves the viewport alone. An
    // invalid colour surface, as with the back buffer, never takes this exit.
    if (depth.object == previousDepth.object && color.object == previousColor.object && color.IsValid())
        return false;
    device->SetActiveRenderTexture(texture);
    const bool backBuffer = !color.IsValid() && !depth.IsValid();
    if ((flags & 1u) == 0)
    {
        if (!backBuffer)
            device->SetViewport(0, 0, width, height);
        else if (GetRenderViewHooks().setWindowViewport != nullptr)
            GetRenderViewHooks().setWindowViewport(*device);
    }
    device->SetDeviceFlagB(!backBuffer && !device->UsesUprightRenderTextures());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetGraphicsDevice();
    return device != nullptr ? device->GetActiveRenderTexture() : nullptr;
}

int RenderTexture::GetLiveCount()
{
    return static_cast<int>(LiveRenderTextures().size());
}

// Gives null outside the list. Indexes are not stable: a repeated PostLoad moves a texture to the
// end, and a destroyed one shifts those after it.
RenderTexture* RenderTexture::GetLiveAt(int index)
{
    const std::vector<RenderTexture*>& live = LiveRenderTextures();
    return index >= 0 && static_cast<size_t>(index) < live.size() ? live[static_cast<size_t>(index)] : nullptr;
}

int64_t RenderTexture::GetTotalMemory()
{
    return gRenderTextureMemory;
}

void RegisterClass_RenderTexture()
{
    // The base class record has to exist before a class that names it as its parent.
    if (Object::ClassIDToRecord(CLASS_Texture) == nullptr)
        RegisterClass_Texture();
    Object::RegisterClass(CLASS_RenderTexture, CLASS_Texture, "RenderTexture",
                          static_cast<int>(sizeof(RenderTexture)), &ProduceObject<RenderTexture>, false);
}
