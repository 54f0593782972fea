#pragma once
// The abstract base of every texture. It names the size queries that drawing code asks of any texture
// and keeps the texture's sampler settings; the device texture and the global mip limit belong to the
// texture system and are not kept here yet. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureSettings.h"

class Texture : public NamedObject
{
public:
    explicit Texture(MemoryLabel label) : NamedObject(label) {}

    int GetClassID() const override;
    // Textures hold no references the unused-asset collection needs to follow.
    bool IsLeafForGarbageCollection() const override;

    // The size of the stored image in pixels.
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // Whether the texture has a chain of smaller images below the full one; the base has none.
    virtual bool HasMipMap() const;
    // Hands the sampler settings to the graphics device; with no device texture yet there is nothing to
    // hand over, so the base does nothing.
    virtual void ApplySettings();

    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    // Takes effect at the next ApplySettings.
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    void SetMipMapBias(float bias) { m_TextureSettings.m_MipBias = bias; }

    // The number of mip levels every texture drops (the quality level's texture quality). With reload a
    // changed limit would upload every loaded texture again; textures keep no device copy yet, so the
    // limit is only stored. Main thread.
    static void SetGlobalMipLimit(int limit, bool reload);
    static int GetGlobalMipLimit();

    static int GetClassIDStatic() { return CLASS_Texture; }
    static const char* GetClassStringStatic() { return "Texture"; }

private:
    TextureSettings m_TextureSettings;
};

// Abstract: its factory yields no object. Registers NamedObject first when it is missing.
void RegisterClass_Texture();
