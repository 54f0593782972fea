#pragma once
// A volume texture of uncompressed pixels: levels one after the other, each level its slices one after
// the other. It answers its class id but is not in the class registry, so it is made only by code (the
// built-in textures). Uploads only where the device samples volume textures. Main thread.

#include "Runtime/Graphics/Texture.h"

class Texture3D : public Texture
{
public:
    explicit Texture3D(MemoryLabel label);
    // Frees the pixels and deletes the device texture when it was uploaded.
    ~Texture3D() override;

    int GetClassID() const override;
    TextureDimension GetDimension() const override { return kTexDim3D; }
    // The first slice, resized into the destination.
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ReuploadToGfxDevice() override {}
    void PostLoad(int mode) override;
    void Reset() override;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Sides powers of two (0 allowed) up to 1024, uncompressed formats up to Alpha16; false (logged)
    // otherwise. The new pixels are not cleared.
    bool InitTexture(int width, int height, int depth, int format, bool mipmap);
    void UpdateImageData(bool rebuildMipmaps);
    void UploadToGfxDevice(bool force);
    void RebuildMipMap();

    uint8_t* GetImageDataPointer() { return m_Data; }
    int GetImageDataSize() const { return m_DataSize; }
    int GetFormat() const { return m_Format; }
    bool IsUploaded() const { return m_Uploaded; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferImageData(BinaryWriteTransfer& transfer);
    void TransferImageData(BinaryReadTransfer& transfer);
    void TransferImageData(PPtrRemapTransfer& transfer);
    void TransferImageData(TypeTreeTransfer& transfer);

    static int GetClassIDStatic() { return CLASS_Texture3D; }
    static const char* GetClassStringStatic() { return "Texture3D"; }

private:
    // The pixel bytes the fields call for, or -1 when the fields are out of range.
    int64_t ExpectedDataSize() const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Depth;
    uint32_t m_Format;
    uint8_t* m_Data;
    uint32_t m_DataSize;
    bool m_MipMap;
    bool m_Uploaded;
};

template <class TransferFunction> inline void Texture3D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", 16);
    transfer.Transfer(GetSettings(), "m_TextureSettings");
    TransferImageData(transfer);
}

// Allocates, gives an instance id and resets a new volume texture made by code.
Texture3D* NewTexture3DFromCode();
