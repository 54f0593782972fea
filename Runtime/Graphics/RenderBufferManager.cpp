#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRenderBufferManagerFile = "Runtime/Graphics/RenderBufferManager";
RenderBufferManager* gRenderBufferManager = nullptr;
} // namespace

RenderBufferManager::RenderBufferManager() : m_Frame(0), m_NextHandle(1) {}

RenderBufferManager::~RenderBufferManager() = default;

int RenderBufferManager::GetTempBuffer(int width, int height)
{
    if (width < 1 || height < 1)
    {
        LogMessage("Temporary render buffer size must be at least 1 x 1.", 0, kRenderBufferManagerFile,
                   __LINE__, kLogModeError, 0);
        return -1;
    }
    for (Buffer& buffer : m_Buffers)
    {
        if (!buffer.taken && buffer.width == width && buffer.height == height)
        {
            buffer.taken = true;
            buffer.lastUsedFrame = m_Frame;
            return buffer.handle;
        }
    }
    Buffer buffer = {m_NextHandle++, width, height, m_Frame, true};
    m_Buffers.push_back(buffer);
    return buffer.handle;
}

void RenderBufferManager::ReleaseTempBuffer(int handle)
{
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.handle == handle && buffer.taken)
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

void RenderBufferManager::GarbageCollect(int framesDelay)
{
    TraceServiceCall("RenderBufferManager::GarbageCollect");
    RenderBufferManager* manager = gRenderBufferManager;
    if (manager == nullptr)
        return;
    ++manager->m_Frame;
    const int frame = manager->m_Frame;
    std::vector<Buffer>& buffers = manager->m_Buffers;
    buffers.erase(std::remove_if(buffers.begin(), buffers.end(),
                                 [frame, framesDelay](const Buffer& buffer)
                                 { return !buffer.taken && frame - buffer.lastUsedFrame > framesDelay; }),
                  buffers.end());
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
