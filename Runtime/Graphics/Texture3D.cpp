/*
 * Keeps a volume texture's texels in one CPU block, level after level, and uploads that block to
 * the graphics device. The block comes either from InitTexture, which leaves the texels for the
 * caller to fill, or from the reading TransferImageData, which accepts stored bytes only when
 * their count fits the fields. UpdateImageData or PostLoad then leads to UploadToGfxDevice. m_Data
 * and m_DataSize change together, and m_Uploaded records whether a device texture exists that has
 * to be deleted later.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Zero passes because 0 & -1 is 0. Negative values are refused first, so value - 1 cannot
// overflow.
bool IsPowerOfTwoOrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}

// Bytes of all levels together, with sides halved per level but never below 1. A 4x2x1 volume at 4
// bytes per texel with 3 levels takes 32 + 8 + 4 = 44 bytes. A side of 0 also counts as 1, so an
// empty volume still comes to one texel. The sum is 64-bit because 1024x1024x1024 texels at 4
// bytes exceed 32 bits.
int64_t VolumeSize(int width, int height, int depth, int format, int levels)
{
    const int64_t bpp = BytesPerPixel(format);
    int64_t size = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int64_t w = width >> i > 1 ? width >> i : 1;
        const int64_t h = height >> i > 1 ? height >> i : 1;
        const int64_t d = depth >> i > 1 ? depth >> i : 1;
        size += bpp * w * h * d;
    }
    return size;
}

// Answers null when memory runs out, so callers must test the result before they use it.
uint8_t* AllocateVolume(size_t bytes)
{
    return static_cast<uint8_t*>(AllocateAlignedWithLabel(bytes == 0 ? 1 : bytes, 32, kMemTexture,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                                          __LINE__));
}
} // namespace

Texture3D::Texture3D(MemoryLabel label)
    : Texture(label), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32), m_Data(nullptr),
      m_DataSize(0), m_MipMap(false), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    HALVO_FREE(kMemTexture, m_Data);
    if (m_Uploaded)
        if (GfxDevice* device = GetGraphicsDevice())
            device->DeleteTexture(Texture::GetTextureID());
}

int Texture3D::GetClassID() const
{
    return CLASS_Texture3D;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CountMipLevels(m_Width, m_Height, m_Depth) : 1;
}

// Resets settings only; the sizes, the texels and the device texture stay as they are.
void Texture3D::Reset()
{
    Texture::Reset();
    GetSettings().Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

// Every check and the allocation come before the first change to a member, so a false result
// leaves the previous texels and device texture in place.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipmap)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > kTexFormatAlpha16 || !IsKnownTextureFormat(format))
    {
        ErrorStringObject("Invalid texture foramt for Texture3D", GetInstanceID());
        return false;
    }
    if (width < 0 || width > 1024 || height < 0 || height > 1024 || depth < 0 || depth > 1024)
    {
        ErrorStringObject("Texture3D has out of range widht / height / depth", GetInstanceID());
        return false;
    }
    const int levels = mipmap ? CountMipLevels(width, height, depth) : 1;
    const int64_t size = VolumeSize(width, height, depth, format, levels);
    // One texel more than the levels need is allocated. m_DataSize leaves it out, so it is neither
    // uploaded nor stored. The reading TransferImageData allocates the same way.
    uint8_t* data = AllocateVolume(static_cast<size_t>(size) + static_cast<size_t>(BytesPerPixel(format)));
    if (data == nullptr)
        return false;
    HALVO_FREE(kMemTexture, m_Data);
    if (m_Uploaded)
        if (GfxDevice* device = GetGraphicsDevice())
            device->DeleteTexture(Texture::GetTextureID());
    // The device texture is gone, so the next upload must count as a first one.
    m_Uploaded = false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = static_cast<uint32_t>(format);
    m_MipMap = mipmap;
    m_Data = data;
    m_DataSize = static_cast<uint32_t>(size);
    // A side of 0 gets texel size 1, which avoids dividing by zero; a width of 256 gives
    // 0.00390625.
    SetTexelSize(width > 0 ? 1.0f / width : 1.0f, height > 0 ? 1.0f / height : 1.0f);
    return true;
}

void Texture3D::UpdateImageData(bool rebuildMipmaps)
{
    // The chain is rebuilt first so that the upload carries levels matching the new level 0.
    if (rebuildMipmaps)
        RebuildMipMap();
    UploadToGfxDevice(false);
}

void Texture3D::UploadToGfxDevice(bool force)
{
    GfxDevice* device = GetGraphicsDevice();
    if (!gGraphicsCaps.has3DTextures || device == nullptr || m_Data == nullptr)
        return;
    // The option is 1 for a first or forced upload and 0 when an existing device texture is
    // updated.
    const uint32_t options = (force || !m_Uploaded) ? 1u : 0u;
    device->UploadTexture3D(Texture::GetTextureID(), m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth,
                            static_cast<int>(m_Format), CountMipmaps(), options);
    ApplySettings();
    m_Uploaded = true;
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedFormat(static_cast<int>(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Level 0 is the source and stays unchanged; the levels behind it in the same block are
    // overwritten.
    BuildMipChain(m_Data, m_Width, m_Height, m_Depth, static_cast<int>(m_Format));
}

bool Texture3D::ExtractImage(ImageReference& destination, int) const
{
    if (m_Data == nullptr)
        return false;
    // The block starts with the first depth slice of level 0, so a plain 2D view of it needs no
    // offset. The image index is ignored.
    const ImageReference slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, static_cast<int>(m_Format)),
                               static_cast<int>(m_Format), m_Data);
    ImageReference::BlitImage(destination, slice, kImageBlitBilinear);
    return true;
}

void Texture3D::PostLoad(int mode)
{
    Texture::PostLoad(mode);
    if ((mode == 0 || mode == 4) && m_Data == nullptr)
        return;
    UploadToGfxDevice(false);
}

// Works from the members, so the sizes, format and mip flag must be read before this is called.
// The ranges are tested before VolumeSize uses them, and -1 cannot equal a stored byte count.
int64_t Texture3D::ExpectedDataSize() const
{
    const int format = static_cast<int>(m_Format);
    if (!IsPowerOfTwoOrZero(m_Width) || !IsPowerOfTwoOrZero(m_Height) || !IsPowerOfTwoOrZero(m_Depth) ||
        m_Width > 1024 || m_Height > 1024 || m_Depth > 1024 || m_Format > kTexFormatAlpha16 ||
        !IsKnownTextureFormat(format))
        return -1;
    return VolumeSize(m_Width, m_Height, m_Depth, format, CountMipmaps());
}

void Texture3D::TransferImageData(BinaryWriteTransfer& transfer)
{
    // Without texels the count is 0 whatever m_DataSize says, so the count and the block after it
    // agree.
    uint32_t size = m_Data != nullptr ? m_DataSize : 0u;
    transfer.TransferTypeless(&size, "image data", 1);
    transfer.TransferTypelessData(size, m_Data, 1);
}

void Texture3D::TransferImageData(PPtrRemapTransfer&)
{
}

void Texture3D::TransferImageData(TypeTreeTransfer& transfer)
{
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "image data", 1);
    transfer.TransferTypelessData(size, m_Data, 1);
}

void Texture3D::TransferImageData(BinaryReadTransfer& transfer)
{
    HALVO_FREE(kMemTexture, m_Data);
    // The early returns below would otherwise leave a pointer to freed memory.
    m_Data = nullptr;
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "image data", 1);
    const int64_t expected = ExpectedDataSize();
    // Three sizes must agree: the stored count, the one worked out from the fields, and
    // m_DataSize. An empty ARGB32 texture without mips has a count of 0 but expects 4 bytes, so it
    // also ends up here, and the test inside keeps that case out of the log.
    if (expected < 0 || static_cast<int64_t>(size) != expected || size != m_DataSize)
    {
        if (size != 0 || m_DataSize != 0)
            ErrorStringObject(FormatString("Texture3D '%s' has %u bytes of image data where its size and format call "
                                           "for %lld; the image data is dropped",
                                           GetName(), size, static_cast<long long>(expected)),
                              GetInstanceID());
        // The block is transferred even when it is dropped, here and after a failed allocation, so
        // the count is always followed by its block.
        transfer.TransferTypelessData(size, nullptr, 1);
        m_DataSize = 0;
        return;
    }
    m_Data = AllocateVolume(static_cast<size_t>(size) + static_cast<size_t>(BytesPerPixel(static_cast<int>(m_Format))));
    if (m_Data == nullptr)
    {
        transfer.TransferTypelessData(size, nullptr, 1);
        m_DataSize = 0;
        return;
    }
    transfer.TransferTypelessData(size, m_Data, 1);
    SetTexelSize(m_Width > 0 ? 1.0f / m_Width : 1.0f, m_Height > 0 ? 1.0f / m_Height : 1.0f);
}

void Texture3D::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// The new texture has its id and default settings but no texels; InitTexture has to succeed before
// there is anything to upload.
Texture3D* NewTexture3DFromCode()
{
    Texture3D* texture = static_cast<Texture3D*>(ProduceObject<Texture3D>(kMemTexture, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}
