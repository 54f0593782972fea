#pragma once
// The abstract base of every texture. It names the size queries that drawing code asks of any texture;
// the sampler settings, the device texture and the global texture policies belong to the texture
// system and are not kept here yet. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"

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

    static int GetClassIDStatic() { return CLASS_Texture; }
    static const char* GetClassStringStatic() { return "Texture"; }
};

// Abstract: its factory yields no object. Registers NamedObject first when it is missing.
void RegisterClass_Texture();
