#pragma once
// The font asset as GUI text sees it: the font's default material and the size of one font pixel in
// text units. Glyph data, its stored form and rendering come with the font importer; until then the
// asset keeps only the named-object part in files. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

namespace Halvo
{
class Material;
}

class Font : public NamedObject
{
public:
    explicit Font(MemoryLabel label) : NamedObject(label), m_PixelScale(1.0f) {}

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Null when unset or not loadable.
    Halvo::Material* GetDefaultMaterial() const;
    void SetDefaultMaterial(Halvo::Material* material);
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }

    static int GetClassIDStatic() { return CLASS_Font; }
    static const char* GetClassStringStatic() { return "Font"; }

private:
    PPtr<Object> m_DefaultMaterial;
    float m_PixelScale;
};

void RegisterClass_Font();
