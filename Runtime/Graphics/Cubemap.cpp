/*
 * Adapts the 2D texture to six square faces stored one after another in a single CPU buffer.
 * InitTexture checks the sides and lets Texture2D allocate six images, RebuildMipMap fills the
 * lower levels of each face in that buffer, and UploadToGfxDevice passes the whole buffer to the
 * device. A texture that is not readable loses its CPU copy on upload, so pixel changes and mip
 * rebuilding must come before it. The serialisation overrides forward to one shared Transfer
 * template.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsPowerOfTwoSide(int value)
{
    // A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, while
    // 6 & 5 is 4. The test for a positive value is needed because 0 would pass the bit test.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemoryLabel label) : Texture2D(label), m_SourceTextures(6)
{
}

Cubemap::~Cubemap() = default;

int Cubemap::GetClassID() const
{
    return CLASS_Cubemap;
}

bool Cubemap::InitTexture(int width, int height, int format, int options, int)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The caller's image count is ignored and six is passed, which the upload and the mip rebuild
    // rely on.
    return Texture2D::InitTexture(width, width, format, options, 6);
}

bool Cubemap::UploadToGfxDevice(bool force)
{
    GfxDevice* device = GetGraphicsDevice();
    // Nothing is uploaded or freed on this path, and m_Uploaded keeps its value, so the pixels
    // remain in m_Data.
    if (!gGraphicsCaps.hasCubeTextures || device == nullptr)
        return m_IsReadable;
    if (m_Data == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return false;
    }
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        // The device reads six faces of the given size: fewer would be read past the CPU copy.
        if (m_ImageCount != 6)
            return false;
    }
    // The limit of the master texture quality is not applied to cube maps.
    const uint32_t options = (force || !m_Uploaded) ? 1u : 0u;
    // Consecutive faces lie m_CompleteImageSize bytes apart, a stride that covers all mip levels
    // of one face.
    device->UploadTextureCube(Texture::GetTextureID(), m_Data, m_CompleteImageSize * 6, m_CompleteImageSize,
                              GetGLWidth(), m_TextureFormat, CountMipmaps(), options, GetActiveTextureColorSpace());
    // Set again on each upload, so a wrap mode stored with the asset or changed since does not
    // survive.
    GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        // Freed after the device call that reads it. With the pointer null, a later upload logs an
        // error and RebuildMipMap returns early instead of touching released memory.
        HALVO_FREE(kMemTexture, m_Data);
        m_Data = nullptr;
        m_CompleteImageSize = 0;
    }
    return m_IsReadable;
}

void Cubemap::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsCompressedFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Each face has its own mip chain, built in place from its top level. The cast widens the
    // offset before the multiplication. The device sees the result at the next upload.
    for (int face = 0; face < 6; ++face)
        BuildMipChain(m_Data + static_cast<size_t>(m_CompleteImageSize) * face, m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_Cubemap()
{
    // The record below names Texture2D as the base class, so that class is registered beforehand.
    if (Object::ClassIDToRecord(CLASS_Texture2D) == nullptr)
        RegisterClass_Texture2D();
    Object::RegisterClass(CLASS_Cubemap, CLASS_Texture2D, "Cubemap", static_cast<int>(sizeof(Cubemap)),
                          &ProduceObject<Cubemap>, false);
}
