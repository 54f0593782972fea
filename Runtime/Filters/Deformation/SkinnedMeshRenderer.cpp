#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/Misc/ServiceCallTrace.h"

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int)
{
    TraceServiceCall("SkinnedMeshRenderer::UpdateAllSkinnedMeshes");
}
