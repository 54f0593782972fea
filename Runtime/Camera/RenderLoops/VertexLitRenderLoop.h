#pragma once
// The vertex-lit render loop: per object the shader's vertex-lit subshader (the lightmapped one for
// lightmapped objects), per-vertex fixed-function lights and the lightmap through the texture
// combiners; no per-pixel lights, no shadows. Run once for the opaque and once for the transparent
// records of a vertex-lit camera; one loop object per render-loop context, its arrays keeping their
// capacity. Main thread, with the drawing context current.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RendererOverrides.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "core-math/Vector4.h"

struct VertexLightsBlock;

enum VertexLitPassWordBits
{
    kVertexLitPassIndexMask = 0xFF,
    kVertexLitPassFirst = 1u << 16,
    kVertexLitPassMultiple = 1u << 17
};

struct VertexLitPassRecord
{
    int32_t objectIndex;
    uint32_t passWord;

    int GetPassIndex() const { return static_cast<int>(passWord & kVertexLitPassIndexMask); }
};

// Static batch indices ascending and no shader key, otherwise the forward loop's order
// (the keys struct of ForwardPassSort.h).
struct VertexLitPassKeys
{
    typedef VertexLitPassRecord Record;
    static const uint32_t kFirstBit = kVertexLitPassFirst;
    static const uint32_t kIndexMask = kVertexLitPassIndexMask;
    static const bool kStaticBatchDescending = false;
    static const bool kShaderKey = false;
};

// Whether a pass can join the current batch.
struct VertexLitBatchState : LoopBatchState
{
    const VertexLightsBlock* lights = nullptr;
};

bool operator==(const VertexLitBatchState& a, const VertexLitBatchState& b);
inline bool operator!=(const VertexLitBatchState& a, const VertexLitBatchState& b)
{
    return !(a == b);
}

// The pass filter; requiredOptions bit 0 is soft vegetation.
bool IsVertexLitPassUsable(bool softVegetation, uint32_t requiredOptions, int lightMode, bool lightmapped,
                           bool useRGBM);

// The two pass orders over the records of objects; earlier first.
void SortVertexLitPassesOpaque(VertexLitPassRecord* passes, size_t count, const RenderObjectRecord* objects);
void SortVertexLitPassesTransparent(VertexLitPassRecord* passes, size_t count, const RenderObjectRecord* objects);

class VertexLitRenderLoop
{
public:
    VertexLitRenderLoop();
    VertexLitRenderLoop(const VertexLitRenderLoop&) = delete;
    VertexLitRenderLoop& operator=(const VertexLitRenderLoop&) = delete;

    void PerformRendering(RenderLoopContext& context, RenderObjectList& objects, bool opaque, bool deviceFlagRequest);
    // The preparation of PerformRendering: object data, light blocks, usable passes and their sort.
    void PreparePasses(RenderLoopContext& context, RenderObjectList& objects, bool opaque);
    void DrawPasses(bool deviceFlag);

    // What the last call built, for tests and statistics.
    const dynamic_array<ForwardObjectData>& GetObjectData() const { return m_ObjectData; }
    const dynamic_array<VertexLitPassRecord>& GetPasses() const { return m_Passes; }
    // Batches started while drawing the last call.
    int GetBatchStartCount() const { return m_BatchStarts; }

private:
    RenderLoopContext* m_Context;
    RenderObjectList* m_Objects;
    dynamic_array<ForwardObjectData> m_ObjectData;
    MemoryBlock m_LightBlocks;
    MemoryBlock m_LightScratch;
    dynamic_array<VertexLitPassRecord> m_Passes;
    // One object's usable pass words, kept for their capacity.
    dynamic_array<uint32_t> m_PassWords;
    BatchRenderer m_Batch;

    CameraRenderableWalk m_CameraRenderables;
    int m_BatchStarts;
};
