#pragma once
// The frame drawn at a rendering size other than the layer's is scaled onto the layer through the engine's
// own blit, which draws engine textures only: LowerResBlitTexture wraps the surface's plain GL texture as
// one. Main thread, inside presentation, with our context current and a graphics device set.

#include "Runtime/Graphics/Texture.h"

class Rectf;

// One instance for the process, made on the first lower-resolution presentation. It never owns the GL
// texture: the surface makes and deletes it; only the id, the size and the texel size change.
class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemoryLabel label);
    ~LowerResBlitTexture() override;

    TextureDimension GetDimension() const override;
    // No pixels can be read.
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    // The surface's GL texture, which is also its device texture id.
    TextureID GetTextureID() const override;
    int GetGLWidth() const override;
    int GetGLHeight() const override;
    int GetDataWidth() const override;
    int GetDataHeight() const override;
    bool HasMipMap() const override;
    int CountMipmaps() const override;
    // The surface set the sampler state of its texture; nothing is handed to the device.
    void ApplySettings() override;
    // Nothing to unload: the texture is not ours.
    void UnloadFromGfxDevice();
    // Whether the object owns its device texture; never.
    virtual bool OwnsDeviceTexture() const;

    // Points the object at the surface's texture of the given size; also registers the id so
    // FindTextureByID finds the object.
    void SetSurfaceTexture(TextureID texture, int width, int height);

private:
    TextureID m_SurfaceTexture;
    int m_Width;
    int m_Height;
};

// Allocated with the label, given an instance id, reset, then post-loaded with the awake mode; null (and
// nothing kept) when no instance id can be given.
LowerResBlitTexture* CreateLowerResBlitTexture(int awakeMode, MemoryLabel label);

// Draws the target's texture (the surface's GL texture of targetWidth x targetHeight) over the whole bound
// framebuffer, the layer of systemWidth x systemHeight, through ImageFilters::Blit with the built-in copy
// material. While it draws the render manager's window and pixel rectangle are the layer's; the ones from
// before are put back. Nothing is drawn without the "Hidden/BlitCopy" shader.
void BlitLowerResTexture(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned systemWidth,
                         unsigned systemHeight);
// The object, or null before the first lower-resolution presentation and after the release.
LowerResBlitTexture* GetLowerResBlitTexture();
// Destroys the object; when the device or the context goes, so nothing of it outlives them.
void ReleaseLowerResBlitTexture();

// Tests: called with the render manager's window rectangle while the blit draws. Null removes it.
typedef void (*LowerResBlitWindowObserver)(const Rectf& window);
void SetLowerResBlitWindowObserver(LowerResBlitWindowObserver observer);
