/*
 * Lends out temporary render textures and takes them back for reuse. An id moves between two
 * containers: AcquireTemporaryBuffer puts it in the sorted taken array, ReleaseTemporaryBuffer
 * moves it to the end of the free list with the current frame, and a later acquire or
 * ExpireUnusedBuffers removes it from there. Textures are looked up again by id at each use, so an
 * entry whose texture is gone does no harm. The single instance has to be created by
 * InitRenderBufferManager before use, and emptied by ReleaseAll or Cleanup before it is deleted.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderView.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/ColorSpace.h"

namespace
{
const char* const kRenderBufferManagerFile = "Runtime/Graphics/RenderBufferManager";
// Pooled textures belong to no scene and are never written out.
const int kDontSaveHideFlag = 4;
const int kNodeBubbleSize = 32768;
RenderBufferManager* gRenderBufferManager = nullptr;
MemoryPool* gNodePool = nullptr;

// Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
// Zero would pass the bit test, hence the check for a positive value.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

RenderTexture* Resolve(InstanceID id)
{
    return DynamicObjectCast<RenderTexture>(Object::FindLoadedObjectByID(id));
}

// lower_bound stops at the next larger id when the wanted one is absent: looking for 7 in {4, 9}
// lands on 9, so the equality test decides.
template <class Ids> typename Ids::iterator FindTaken(Ids& ids, InstanceID id)
{
    typename Ids::iterator it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? it : ids.end();
}

// Inserts at the sorted position and ignores a duplicate; the binary searches in FindTaken and
// IsTaken depend on that order.
template <class Ids> void InsertTaken(Ids& ids, InstanceID id)
{
    typename Ids::iterator it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        ids.insert(it, id);
}

void DestroyTexture(InstanceID id)
{
    if (RenderTexture* texture = Resolve(id))
        DestroySingleObject(texture);
}
} // namespace

void* AllocateFreeBufferNode(size_t bytes)
{
    // Made on first use, sized to the list's node, and kept: nodes freed late in exit still find it.
    if (gNodePool == nullptr)
        gNodePool = HALVO_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", static_cast<int>(bytes),
                                                         kNodeBubbleSize, kMemPoolAlloc);
    // The first request fixed the block size, so a larger one cannot be served and ends as out of
    // memory below.
    void* block = bytes <= gNodePool->GetBlockSize() ? gNodePool->Allocate(bytes) : nullptr;
    // The list never gets null: a pool that cannot grow is out of memory, which ends the process.
    if (block == nullptr)
    {
        GetMemoryManager().ReportOutOfMemory(bytes, 16, kMemPoolAlloc, __LINE__, __FILE__);
        std::abort();
    }
    return block;
}

void DeallocateFreeBufferNode(void* block, size_t)
{
    if (gNodePool != nullptr)
        gNodePool->Deallocate(block);
}

RenderBufferManager::RenderBufferManager() : m_CreatedCount(0), m_CurrentFrame(0) {}

// Drops the ids only and destroys no texture, so textures still listed here would outlive the
// pool.
RenderBufferManager::~RenderBufferManager() = default;

bool RenderBufferManager::IsTaken(const RenderTexture* texture) const
{
    return texture != nullptr &&
           std::binary_search(m_TakenBuffers.begin(), m_TakenBuffers.end(), texture->GetInstanceID());
}

RenderTexture* RenderBufferManager::AcquireTemporaryBuffer(int width, int height, int depthFormat, int colorFormat,
                                                           uint32_t options, int readWriteMode)
{
    GfxDevice* device = GetGraphicsDevice();
    const int defaultFormat = device != nullptr ? device->GetDefaultRTFormat() : 0;
    const int hdrFormat = device != nullptr ? device->GetDefaultHDRRTFormat() : 0;
    // The placeholders 7 and 9 are replaced before the search, because free textures are compared
    // by the format they were created with.
    if (colorFormat == 7)
        colorFormat = defaultFormat;
    if (colorFormat == 9)
        colorFormat = hdrFormat;
    const bool cube = (options & kTempBufferCube) != 0;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // The default HDR format is never sRGB, even when the request asks for it. Otherwise mode 0
    // gives sRGB in linear colour space and not in gamma space.
    const bool sRGB = (readWriteMode == kTempBufferReadWriteSRGB || (readWriteMode == 0 && linear)) &&
                      colorFormat != hdrFormat;
    const bool depthSurfaceOption = (options & kTempBufferDepthSurfaceOption) != 0;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        Rectf rect;
        Matrix4x4f projection;
        bool hdr = false;
        if (GetRenderViewHooks().currentCamera == nullptr || !GetRenderViewHooks().currentCamera(rect, projection, hdr))
            return nullptr;
        // Each side is replaced on its own, so -1 by 256 takes only the width from the camera.
        // Adding 0.5 rounds to the nearest pixel: 1279.6 becomes 1280.
        if (width == kTempBufferCameraSize)
            width = static_cast<int>(rect.width + 0.5f);
        if (height == kTempBufferCameraSize)
            height = static_cast<int>(rect.height + 0.5f);
    }
    if (cube && (!IsPowerOfTwo(width) || width != height))
        return nullptr;

    // Releases append at the end, so searching from the front finds the longest-unused match.
    // Entries that no longer resolve are passed over and stay until they expire.
    for (FreeList::iterator it = m_FreeBuffers.begin(); it != m_FreeBuffers.end(); ++it)
    {
        RenderTexture* texture = Resolve(it->texture);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGB() != sRGB || texture->GetDepthSurfaceOption() != depthSurfaceOption ||
            texture->GetDataWidth() != width || texture->GetDataHeight() != height)
            continue;
        // Erasing invalidates the iterator, which is fine only because this branch returns without
        // advancing the loop.
        m_FreeBuffers.erase(it);
        InsertTaken(m_TakenBuffers, texture->GetInstanceID());
        // The previous user's sampler settings do not carry over.
        texture->GetSettings().Reset();
        // Has to follow Reset, which would otherwise overwrite it.
        texture->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
        const bool discard = (options & kTempBufferDiscardContents) != 0;
        // Set in both cases, since discarding is not part of the match and the last user's choice
        // may differ.
        texture->SetContentsDiscardable(discard);
        if (discard)
            texture->MarkContentsDiscardable();
        return texture;
    }

    // Raised before creation, so names start at "TempBuffer 1" and a failed creation still uses up
    // a number.
    ++m_CreatedCount;
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(CLASS_RenderTexture, 0, kMemRenderer, CreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    // Reset comes before the setters so that it cannot undo them, and PostLoad comes after them so
    // that it sees the full description.
    texture->Reset();
    texture->SetHideFlags(kDontSaveHideFlag);
    texture->SetName(FormatString("TempBuffer %d", m_CreatedCount).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGB(sRGB);
    texture->SetDepthSurfaceOption(depthSurfaceOption);
    texture->PostLoad(4);
    InsertTaken(m_TakenBuffers, texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTemporaryBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const InstanceID id = texture->GetInstanceID();
    TakenSet::iterator taken = FindTaken(m_TakenBuffers, id);
    // A second release of the same texture also ends here, because the first one removed its id.
    // This keeps an id from entering the free list twice and being handed to two users.
    if (taken == m_TakenBuffers.end())
    {
        LogMessage("Attempting to release RenderTexture that were not gotten as a temp buffer", 0,
                   kRenderBufferManagerFile, __LINE__, kLogModeError, id);
        return;
    }
    m_TakenBuffers.erase(taken);
    m_FreeBuffers.push_back(FreeBuffer{m_CurrentFrame, id});
}

void RenderBufferManager::ExpireUnusedBuffers()
{
    TraceServiceCall("RenderBufferManager::ExpireUnusedBuffers");
    // Only free textures age. One released at frame 100 survives at 115 (difference 15) and goes
    // at 116. After the counter wraps to 0, an entry from before the wrap goes at once, however
    // recent.
    ++m_CurrentFrame;
    for (FreeList::iterator it = m_FreeBuffers.begin(); it != m_FreeBuffers.end();)
    {
        // Unsigned: a counter that wrapped reads below the release frame.
        if (m_CurrentFrame - it->releaseFrame > kFramesBeforeExpiry || m_CurrentFrame < it->releaseFrame)
        {
            // The id is read before erase frees the node, and the entry leaves the list before its
            // texture is destroyed.
            const InstanceID id = it->texture;
            it = m_FreeBuffers.erase(it);
            DestroyTexture(id);
        }
        else
            ++it;
    }
}

void RenderBufferManager::ReleaseAll()
{
    TraceServiceCall("RenderBufferManager::ReleaseAll");
    TakenSet taken;
    // Swapping into a local empties the member first, so nothing that runs during destruction can
    // find these ids in the pool or disturb the loop.
    taken.swap(m_TakenBuffers);
    for (InstanceID id : taken)
        DestroyTexture(id);
    FreeList released;
    released.swap(m_FreeBuffers);
    for (const FreeBuffer& entry : released)
        DestroyTexture(entry.texture);
}

void RenderBufferManager::Cleanup()
{
    TraceServiceCall("RenderBufferManager::Cleanup");
    if (gRenderBufferManager != nullptr)
    {
        // Once both containers are empty, a later ReleaseAll has nothing to destroy.
        gRenderBufferManager->m_TakenBuffers.clear();
        gRenderBufferManager->m_FreeBuffers.clear();
    }
}

void InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = HALVO_NEW(RenderBufferManager, kMemRenderer)();
}

void CleanupRenderBufferManager()
{
    HALVO_DELETE(gRenderBufferManager, kMemRenderer);
    // Cleared so that the pointer getter reports null and InitRenderBufferManager can make a new
    // instance. The node pool stays, as the deleted list returned its nodes there.
    gRenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}

// Dereferences without a check: call it only between InitRenderBufferManager and
// CleanupRenderBufferManager, and use the pointer getter elsewhere.
RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}
