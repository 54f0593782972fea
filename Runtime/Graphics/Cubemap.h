#pragma once
// A cube texture: six square power-of-two faces kept as the six images of a 2D texture's CPU copy and
// uploaded as one cube texture, always with clamped wrapping. Uploads only where the device samples
// cube textures. Main thread.

#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Cubemap : public Texture2D
{
public:
    explicit Cubemap(MemoryLabel label);
    ~Cubemap() override;

    int GetClassID() const override;
    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Faces of width x width: false (logged) for sides that are not powers of two or not square. The
    // image count is always six.
    bool InitTexture(int width, int height, int format, int options = 0, int imageCount = 6) override;
    // Refuses (logged) to upload anything but six faces of square size, as the device reads six.
    bool UploadToGfxDevice(bool force) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    // The 2D texture's stored form, then m_SourceTextures.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Cubemap; }
    static const char* GetClassStringStatic() { return "Cubemap"; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

template <class TransferFunction> inline void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

// Registers Texture2D first when it is missing.
void RegisterClass_Cubemap();
