#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Misc/ServiceCallTrace.h"

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int)
{
    TraceServiceCall("SkinnedMeshRenderer::UpdateAllSkinnedMeshes");
}

void SkinnedMeshRenderer::ReleaseSkinningJob(SkinMeshInfo& info)
{
    if (info.cachedPose == nullptr)
        return;
    HALVO_FREE(kMemSkinning, info.cachedPose);
    info.cachedPose = nullptr;
    info.boneCount = 0;
}
