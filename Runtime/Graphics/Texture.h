#pragma once
// The abstract base of every texture: its device texture id, its sampler settings, the UV scale and
// texel size materials read, and the texture environments that must hear when those change. It also
// keeps the process's map from device texture ids to textures and the global mip limit. Main thread,
// except that ids come from the device's thread-safe counter.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/LinkedList.h"

class ImageReference;
namespace Glazework
{
class TexEnv;
}

// How the shader library hears about a texture's changes: UV scale x, y and the mip bias.
typedef void (*TexEnvUVScaleFunc)(Glazework::TexEnv* env, float scaleX, float scaleY);
typedef void (*TexEnvMipBiasFunc)(Glazework::TexEnv* env, float bias);

class Texture : public NamedObject
{
public:
    explicit Texture(MemoryLabel label);
    // Gives the texture id back and unlinks every texture environment.
    ~Texture() override;

    int GetClassID() const override;
    // Textures hold no references the unused-asset collection needs to follow.
    bool IsLeafForGarbageCollection() const override;
    // Filter and wrap values from files brought into range.
    void CheckConsistency() override;

    // 2 = 2D, 3 = 3D, 4 = cube.
    virtual TextureDimension GetDimension() const;
    // Copies the image into the view; the base has none to give.
    virtual bool ExtractImage(ImageReference& destination, int imageIndex) const;
    // The id materials bind; made on first use when the texture was created before the device.
    virtual TextureID GetTextureID() const;
    // The size of the stored image in pixels.
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // The size of the uploaded device texture.
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    // Whether the texture has a chain of smaller images below the full one; the base has none.
    virtual bool HasMipMap() const;
    virtual int CountMipmaps() const { return 1; }
    // Hands the sampler settings of the main id to the device, then the mip bias to the environments.
    virtual void ApplySettings();
    // Uploads again from the kept data (the master texture limit changed or the device was restored).
    virtual void ReuploadToGfxDevice() {}

    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    // Takes effect at the next ApplySettings.
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    void SetMipMapBias(float bias) { m_TextureSettings.m_MipBias = bias; }
    // Store the value when it differs, then ApplySettings.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetStoredColorSpace(int space);
    void SetStoredColorSpaceNoApply(int space) { m_ColorSpace = space; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space the device gets: the stored one while the project renders in linear space.
    int GetActiveTextureColorSpace() const;

    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y)
    {
        m_UVScaleX = x;
        m_UVScaleY = y;
    }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    // The environments linked here hear of UV-scale and mip-bias changes through the functions the
    // shader library installs (SetTexEnvNotifyFuncs).
    void AddTexEnvUser(ListNode<Glazework::TexEnv>& node);
    void NotifyUVScaleChanged();
    void NotifyMipBiasChanged();
    static void SetTexEnvNotifyFuncs(TexEnvUVScaleFunc uvScale, TexEnvMipBiasFunc mipBias);

    // The texture whose main (or padded-copy) device id this is; null for 0 or an unknown id.
    static Texture* FindTextureByID(TextureID id);

    // The number of mip levels every upload drops (the quality level's texture quality). With reload a
    // changed limit uploads every loaded texture again. Main thread.
    static void SetGlobalMipLimit(int limit, bool reload);
    static int GetGlobalMipLimit();
    // Uploads every texture again, in ascending instance-id order (device restore).
    static void ReuploadAllTextures();

    static int GetClassIDStatic() { return CLASS_Texture; }
    static const char* GetClassStringStatic() { return "Texture"; }

protected:
    // Applies the settings to one device id with the texture's dimension and mip use.
    void ApplySettingsToID(TextureID id, bool hasMipMap) const;
    // Registers a second device id of this texture for FindTextureByID (2D textures' padded copy).
    void RegisterTextureID(TextureID id);
    void UnregisterTextureID(TextureID id);
    // A new id from the device's counter, or 0 without a device.
    static TextureID NewTextureID();

    int m_LightmapFormat;
    int m_ColorSpace;

private:
    TextureSettings m_TextureSettings;
    mutable TextureID m_TexID;
    float m_UVScaleX;
    float m_UVScaleY;
    float m_TexelSizeX;
    float m_TexelSizeY;
    LinkedList m_TexEnvUsers;
};

// Abstract: its factory yields no object. Registers NamedObject first when it is missing.
void RegisterClass_Texture();
