#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderView.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRenderBufferManagerFile = "Runtime/Graphics/RenderBufferManager";
// Pooled textures belong to no scene and are never written out.
const int kDontSaveHideFlag = 4;
RenderBufferManager* gRenderBufferManager = nullptr;

// The pixel size a request of -1 stands for.
void ResolveCameraSize(int& width, int& height)
{
    int targetWidth, targetHeight;
    if (GetRenderViewHooks().targetPixelSize == nullptr ||
        !GetRenderViewHooks().targetPixelSize(targetWidth, targetHeight))
        return;
    if (width == kTempBufferCameraSize)
        width = targetWidth;
    if (height == kTempBufferCameraSize)
        height = targetHeight;
}
} // namespace

RenderBufferManager::RenderBufferManager() : m_Frame(0) {}

RenderBufferManager::~RenderBufferManager() = default;

bool RenderBufferManager::IsAlive(const Buffer& buffer)
{
    return Object::FindLoadedObjectByID(buffer.textureID) == buffer.texture;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  uint32_t options, int readWrite)
{
    if (width == kTempBufferCameraSize || height == kTempBufferCameraSize)
        ResolveCameraSize(width, height);
    if (width < 1 || height < 1)
    {
        LogMessage("Temporary render buffer size must be at least 1 x 1.", 0, kRenderBufferManagerFile,
                   __LINE__, kLogModeError, 0);
        return nullptr;
    }
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.taken || buffer.width != width || buffer.height != height || buffer.depthFormat != depthFormat ||
            buffer.colorFormat != colorFormat || buffer.options != options || buffer.readWrite != readWrite ||
            !IsAlive(buffer))
            continue;
        buffer.taken = true;
        buffer.lastUsedFrame = m_Frame;
        return buffer.texture;
    }
    // Textures destroyed elsewhere (a level unload) leave the pool before it grows.
    m_Buffers.erase(std::remove_if(m_Buffers.begin(), m_Buffers.end(),
                                   [](const Buffer& buffer) { return !IsAlive(buffer); }),
                    m_Buffers.end());
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(CLASS_RenderTexture, 0, kMemRenderer, CreateAndRegister));
    if (texture == nullptr)
    {
        LogMessage("A temporary render buffer could not be made.", 0, kRenderBufferManagerFile, __LINE__,
                   kLogModeError, 0);
        return nullptr;
    }
    texture->SetHideFlags(kDontSaveHideFlag);
    texture->SetSize(width, height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->Create();
    Buffer buffer = {texture,     texture->GetInstanceID(), width,   height, depthFormat,
                     colorFormat, options,                  readWrite, m_Frame, true};
    m_Buffers.push_back(buffer);
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    for (Buffer& buffer : m_Buffers)
    {
        if (texture != nullptr && buffer.texture == texture && buffer.taken)
        {
            buffer.taken = false;
            buffer.lastUsedFrame = m_Frame;
            return;
        }
    }
    LogMessage("Releasing a temporary render buffer that is not taken.", 0, kRenderBufferManagerFile,
               __LINE__, kLogModeError, 0);
}

int RenderBufferManager::GetFreeCount() const
{
    int count = 0;
    for (const Buffer& buffer : m_Buffers)
        count += buffer.taken ? 0 : 1;
    return count;
}

bool RenderBufferManager::IsTaken(const RenderTexture* texture) const
{
    for (const Buffer& buffer : m_Buffers)
    {
        if (buffer.texture == texture)
            return buffer.taken;
    }
    return false;
}

void RenderBufferManager::GarbageCollect(int framesDelay)
{
    TraceServiceCall("RenderBufferManager::GarbageCollect");
    RenderBufferManager* manager = gRenderBufferManager;
    if (manager == nullptr)
        return;
    ++manager->m_Frame;
    const int frame = manager->m_Frame;
    std::vector<Buffer> kept;
    std::vector<Buffer> dropped;
    for (const Buffer& buffer : manager->m_Buffers)
    {
        if (!IsAlive(buffer))
            continue;
        if (!buffer.taken && frame - buffer.lastUsedFrame > framesDelay)
            dropped.push_back(buffer);
        else
            kept.push_back(buffer);
    }
    manager->m_Buffers.swap(kept);
    for (const Buffer& buffer : dropped)
    {
        if (RenderTexture::GetActive() == buffer.texture)
            RenderTexture::ClearActive();
        DestroySingleObject(buffer.texture);
    }
}

void RenderBufferManager::Cleanup()
{
    TraceServiceCall("RenderBufferManager::Cleanup");
    if (gRenderBufferManager != nullptr)
        gRenderBufferManager->m_Buffers.clear();
}

void InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = HALVO_NEW(RenderBufferManager, kMemRenderer)();
}

void CleanupRenderBufferManager()
{
    HALVO_DELETE(gRenderBufferManager, kMemRenderer);
    gRenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}
