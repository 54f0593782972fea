#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRenderTextureFile = "Runtime/Graphics/RenderTexture";

std::vector<RenderTexture*>& LiveRenderTextures()
{
    static std::vector<RenderTexture*> textures;
    return textures;
}

RenderTexture* gActive = nullptr;
} // namespace

RenderTexture::RenderTexture(MemoryLabel label)
    : Texture(label), m_Width(256), m_Height(256), m_Created(false)
{
    LiveRenderTextures().push_back(this);
}

RenderTexture::~RenderTexture()
{
    std::vector<RenderTexture*>& live = LiveRenderTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (gActive == this)
        gActive = nullptr;
}

int RenderTexture::GetClassID() const
{
    return CLASS_RenderTexture;
}

void RenderTexture::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RenderTexture::SetSize(int width, int height)
{
    if (width < 1 || height < 1)
    {
        LogMessage("Render texture size must be at least 1 x 1.", 0, kRenderTextureFile, __LINE__,
                   kLogModeError, GetInstanceID());
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Created = false;
}

void RenderTexture::ReleaseAll()
{
    TraceServiceCall("RenderTexture::ReleaseAll");
    for (RenderTexture* texture : LiveRenderTextures())
        texture->Release();
}

void RenderTexture::ClearActive()
{
    TraceServiceCall("RenderTexture::ClearActive");
    gActive = nullptr;
}

void RenderTexture::SetActive(RenderTexture* texture)
{
    gActive = texture;
}

RenderTexture* RenderTexture::GetActive()
{
    return gActive;
}

int RenderTexture::GetLiveCount()
{
    return static_cast<int>(LiveRenderTextures().size());
}

void RegisterClass_RenderTexture()
{
    if (Object::ClassIDToRecord(CLASS_Texture) == nullptr)
        RegisterClass_Texture();
    Object::RegisterClass(CLASS_RenderTexture, CLASS_Texture, "RenderTexture",
                          static_cast<int>(sizeof(RenderTexture)), &ProduceObject<RenderTexture>, false);
}
