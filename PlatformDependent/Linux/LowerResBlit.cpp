#include "PlatformDependent/Linux/LowerResBlit.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
// Hidden and never saved, as the engine's other internal objects.
const int kLowerResBlitHideFlags = 13;
// What PostLoad is told for an object made at run time.
const int kLowerResBlitAwakeMode = 4;

// Held by instance id: a teardown that destroyed every object must not leave a dangling pointer here.
InstanceID s_BlitTextureID = 0;
LowerResBlitWindowObserver s_WindowRectObserver = nullptr;
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label)
    : Texture(label), m_SurfaceTexture(0), m_Width(0), m_Height(0)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
    UnregisterTextureID(m_SurfaceTexture);
}

TextureDimension LowerResBlitTexture::GetDimension() const
{
    return kTexDim2D;
}

bool LowerResBlitTexture::ExtractImage(ImageReference&, int) const
{
    return false;
}

TextureID LowerResBlitTexture::GetTextureID() const
{
    return m_SurfaceTexture;
}

int LowerResBlitTexture::GetGLWidth() const
{
    return m_Width;
}

int LowerResBlitTexture::GetGLHeight() const
{
    return m_Height;
}

int LowerResBlitTexture::GetDataWidth() const
{
    return GetGLWidth();
}

int LowerResBlitTexture::GetDataHeight() const
{
    return GetGLHeight();
}

bool LowerResBlitTexture::HasMipMap() const
{
    return false;
}

int LowerResBlitTexture::CountMipmaps() const
{
    return 1;
}

void LowerResBlitTexture::ApplySettings() {}

void LowerResBlitTexture::UnloadFromGfxDevice() {}

bool LowerResBlitTexture::OwnsDeviceTexture() const
{
    return false;
}

void LowerResBlitTexture::SetSurfaceTexture(TextureID texture, int width, int height)
{
    if (texture != m_SurfaceTexture)
    {
        UnregisterTextureID(m_SurfaceTexture);
        m_SurfaceTexture = texture;
        RegisterTextureID(texture);
    }
    m_Width = width;
    m_Height = height;
    SetTexelSize(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
}

LowerResBlitTexture* CreateLowerResBlitTexture(int awakeMode, MemoryLabel label)
{
    LowerResBlitTexture* texture = HALVO_NEW(LowerResBlitTexture, label)(label);
    if (Object::AllocateAndAssignInstanceID(texture) == 0)
    {
        // Logged by the object model; an object without an id could never be found or released.
        HALVO_DELETE(texture, label);
        return nullptr;
    }
    texture->Reset();
    texture->PostLoad(awakeMode);
    return texture;
}

void BlitLowerResTexture(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned systemWidth,
                         unsigned systemHeight)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || texture == 0 || targetWidth == 0 || targetHeight == 0)
        return;
    // Without the copy shader nothing could be drawn; the object is not made for nothing.
    Halvo::Material* copy = GetBlitCopyMaterial();
    if (copy == nullptr)
        return;
    LowerResBlitTexture* blitTexture = GetLowerResBlitTexture();
    if (blitTexture == nullptr)
    {
        blitTexture = CreateLowerResBlitTexture(kLowerResBlitAwakeMode, kMemBaseObject);
        if (blitTexture == nullptr)
            return;
        blitTexture->SetHideFlags(kLowerResBlitHideFlags);
        s_BlitTextureID = blitTexture->GetInstanceID();
    }
    // The blit covers the whole layer: the back buffer's viewport comes from the render manager's window,
    // and the cameras find the rendering size's window again afterwards.
    RenderManager* renderManager = GetRenderManagerPtr();
    Rectf savedWindow;
    RectInt savedPixelRect;
    if (renderManager != nullptr)
    {
        savedWindow = renderManager->GetWindowRect();
        savedPixelRect = renderManager->GetCurrentViewport();
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(systemWidth), static_cast<float>(systemHeight)));
        renderManager->SetCurrentViewport(RoundRectToInt(renderManager->GetWindowRect()));
        if (s_WindowRectObserver != nullptr)
            s_WindowRectObserver(renderManager->GetWindowRect());
    }
    blitTexture->SetSurfaceTexture(static_cast<TextureID>(texture), static_cast<int>(targetWidth),
                                   static_cast<int>(targetHeight));
    int savedViewport[4] = {};
    device->GetViewport(savedViewport);
    // The device's target becomes the bound framebuffer, the layer, over its whole size even where no
    // render manager gives the window.
    RenderTexture::SetActive(nullptr);
    device->SetViewport(0, 0, static_cast<int>(systemWidth), static_cast<int>(systemHeight));
    Blit(blitTexture, nullptr, copy, -1, false);
    device->SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (renderManager != nullptr)
    {
        renderManager->SetWindowRect(savedWindow);
        renderManager->SetCurrentViewport(savedPixelRect);
    }
}

LowerResBlitTexture* GetLowerResBlitTexture()
{
    return dynamic_cast<LowerResBlitTexture*>(Object::FindLoadedObjectByID(s_BlitTextureID));
}

void ReleaseLowerResBlitTexture()
{
    LowerResBlitTexture* texture = GetLowerResBlitTexture();
    s_BlitTextureID = 0;
    DestroySingleObject(texture);
}

void SetLowerResBlitWindowObserver(LowerResBlitWindowObserver observer)
{
    s_WindowRectObserver = observer;
}
