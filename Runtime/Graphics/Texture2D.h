#pragma once
// A 2D texture: a CPU copy of one or more images, each with an optional mip chain, in any texture
// format, uploaded to the graphics device. Textures whose sides are not powers of two are uploaded
// twice, resampled to the next power-of-two size under the main id and copied unscaled with repeated
// edges under the padded-copy id, which is the one materials bind. Stored image data is checked against
// the size and format before anything uses it. Textures read on the loading thread queue themselves and
// are uploaded on the main thread (ProcessPendingTextureUploads); everything else is main thread.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "core-math/Color.h"

class Texture2D : public Texture
{
public:
    explicit Texture2D(MemoryLabel label);
    // Frees the CPU copy, deletes both device textures and gives the padded-copy id back.
    ~Texture2D() override;

    int GetClassID() const override;
    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_TextureDimension); }
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    // The padded copy's id once it was uploaded, else the main id.
    TextureID GetTextureID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    // Uploads again from the CPU copy; an unreadable texture without one is read again from its file.
    // Nothing for a texture whose CPU copy was released on purpose.
    void ReuploadToGfxDevice() override;
    // Uploads unless there is nothing to upload (no CPU copy) or, with mode bit 1, the texture is already
    // uploaded.
    void PostLoad(int mode) override;
    // Queues the texture for ProcessPendingTextureUploads (the loading thread must not touch the device).
    void PostLoadOnLoadingThread() override;
    void Reset() override;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    enum
    {
        kMipmapMask = 1,
    };
    // Sizes and allocates a new CPU copy (contents undefined) and deletes the device textures; false
    // (logged) for sizes outside 0-10000 or an unknown format, false quietly when the sizes overflow.
    virtual bool InitTexture(int width, int height, int format, int options = 0, int imageCount = 1);
    // Uploads the CPU copy; answers whether it stays readable.
    virtual bool UploadToGfxDevice(bool force);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    // Rebuilds every image's mip chain from its level 0 (uncompressed formats only).
    virtual void RebuildMipMap();
    // Replaces the image with the JPEG (RGB24) or PNG (ARGB32) in the bytes, or with the 8x8 error picture
    // when neither decodes (decoded, when given, tells which); then uploads. True unless even the error
    // picture could not be made. Block compression is not done here: compress is accepted and ignored.
    bool LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNoLongerReadable,
                   bool* decoded = nullptr);

    // A view of one level of one image; false for compressed formats and absent levels.
    bool GetImageView(ImageReference& view, int image = 0, int mip = 0) const;
    // The CPU copy (null when none) and its sizes.
    uint8_t* GetRawImageData(int image = 0);
    int GetRawImageDataSize() const { return m_CompleteImageSize * m_ImageCount; }
    int GetImageCount() const { return m_ImageCount; }
    int GetTextureFormat() const { return m_TextureFormat; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool HasCPUCopy() const { return m_Data != nullptr; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    // Set when the CPU copy is given up for good (Apply or LoadImage asked for it, dynamic fonts).
    void SetCPUCopyReleased(bool released) { m_CPUCopyReleased = released; }
    bool IsCPUCopyReleased() const { return m_CPUCopyReleased; }

    // True with a CPU copy; otherwise logs why pixels cannot be had ("has no data" or "is not readable").
    bool CheckReadable() const;
    // Level 0 of the image, clamped or wrapped by the wrap mode; white (logged) without data or image.
    ColorRGBAf GetPixel(int image, int x, int y) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& colour);
    // A rectangle of one level, row by row; width or height 0 does nothing and answers true.
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colours, int image = 0) const;
    void SetPixels(int x, int y, int width, int height, const ColorRGBAf* colours, int colourCount, int mip,
                   int image = 0);
    // Uploads the pixels, rebuilding the mip chain for uncompressed formats when asked; with
    // makeNoLongerReadable the CPU copy goes for good after the upload.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Copies level-of-detail-matched pixels into the view, resampling with resize, else padding the
    // border of an unscaled copy.
    bool ExtractImageInternal(ImageReference& destination, bool resize, int image) const;

    // The stored form: the fields, then the image data as a counted byte block.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferImageData(BinaryWriteTransfer& transfer);
    void TransferImageData(BinaryReadTransfer& transfer);
    void TransferImageData(PPtrRemapTransfer& transfer);
    void TransferImageData(TypeTreeTransfer& transfer);

    static int GetClassIDStatic() { return CLASS_Texture2D; }
    static const char* GetClassStringStatic() { return "Texture2D"; }

protected:
    void DeleteGfxTextures();
    void UpdateSizes();
    // Levels of the stored data (the CPU copy's own chain, not the uploaded one).
    int CountDataMipmaps() const;
    // The image data size the fields call for, or -1 when the fields themselves are out of range.
    int64_t ExpectedImageDataSize() const;

    uint8_t* m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int m_TextureFormat;
    int m_CompleteImageSize;
    TextureID m_PaddedTexID;
    int m_ImageCount;
    int m_TextureDimension;
    int m_GLWidth;
    int m_GLHeight;
    int m_Options;
    bool m_MipMap;
    bool m_IsPowerOfTwo;
    bool m_Uploaded;
    bool m_PaddedUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_CPUCopyReleased;
};

template <class TransferFunction> inline void Texture2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(GetSettings(), "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    TransferImageData(transfer);
}

// The main-thread half of the loading thread's queue: uploads what was queued since the last call.
// The lock is held through the uploads when they come to more than 524288 bytes, which holds back the
// loading thread while the device is busy with a large batch.
void ProcessPendingTextureUploads();
// Whether ProcessPendingTextureUploads holds the queue's lock while it uploads (for tests).
bool ArePendingTextureUploadsLocked();
// What a texture queued off the main thread waits with afterwards (Thread::Sleep; tests count the
// calls). Null restores Thread::Sleep.
typedef void (*TextureQueuePause)(double seconds);
void SetTextureQueuePauseForTests(TextureQueuePause pause);

// Fills the image's pixels right of and above the used rectangle at its origin with copies of the edge.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight);
// Builds the levels after level 0 in place, each a filtered reduction of the one before.
void BuildMipChain(uint8_t* pixels, int width, int height, int depth, int format);
// Copies whole 4x4 blocks into a wider or taller block grid, clearing the rest with zeroFill.
void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                                uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill);

// Allocates, gives an instance id, resets and post-loads a new 2D texture made by code.
Texture2D* NewTexture2DFromCode(int mode, MemoryLabel label = kMemTexture);

// Registers Texture first when it is missing.
void RegisterClass_Texture2D();
