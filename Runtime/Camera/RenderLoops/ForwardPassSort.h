#pragma once
// The forward loop's two pass orders over 8-byte (object index, pass word) records, the object's keys
// looked up through the index; earlier first. Inline so the sorts and their benchmark compare the same
// way.

#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace forwardsort
{
inline InstanceID IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Keys 2 to 8 of the opaque order; 0 when equal in all of them.
inline int CompareMiddleKeys(const ForwardPassRecord& a, const ForwardPassRecord& b, const RenderObjectRecord& ra,
                             const RenderObjectRecord& rb)
{
    const uint32_t firstA = a.passWord & kForwardPassFirst;
    const uint32_t firstB = b.passWord & kForwardPassFirst;
    if (firstA != firstB)
        return firstA != 0 ? -1 : 1;
    if (ra.lightmapIndex != rb.lightmapIndex)
        return ra.lightmapIndex < rb.lightmapIndex ? -1 : 1;
    if (ra.staticBatchIndex != rb.staticBatchIndex)
        return ra.staticBatchIndex > rb.staticBatchIndex ? -1 : 1;
    if (ra.staticBatchIndex == 0 && ra.sourceMaterialIndex != rb.sourceMaterialIndex)
        return ra.sourceMaterialIndex < rb.sourceMaterialIndex ? -1 : 1;
    if (ra.shader != rb.shader)
    {
        const InstanceID idA = IDOf(ra.shader);
        const InstanceID idB = IDOf(rb.shader);
        if (idA != idB)
            return idA < idB ? -1 : 1;
    }
    if (ra.material != rb.material)
    {
        const InstanceID idA = IDOf(ra.material);
        const InstanceID idB = IDOf(rb.material);
        if (idA != idB)
            return idA < idB ? -1 : 1;
    }
    const uint32_t passA = a.passWord & kForwardPassIndexMask;
    const uint32_t passB = b.passWord & kForwardPassIndexMask;
    if (passA != passB)
        return passA < passB ? -1 : 1;
    return 0;
}

struct OpaquePassLess
{
    const RenderObjectRecord* objects;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
    {
        const RenderObjectRecord& ra = objects[a.objectIndex];
        const RenderObjectRecord& rb = objects[b.objectIndex];
        if (ra.queueIndex != rb.queueIndex)
            return ra.queueIndex < rb.queueIndex;
        const int middle = CompareMiddleKeys(a, b, ra, rb);
        if (middle != 0)
            return middle < 0;
        if (ra.sortDistance != rb.sortDistance)
            return ra.sortDistance > rb.sortDistance;
        return a.objectIndex < b.objectIndex;
    }
};

struct TransparentPassLess
{
    const RenderObjectRecord* objects;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
    {
        const RenderObjectRecord& ra = objects[a.objectIndex];
        const RenderObjectRecord& rb = objects[b.objectIndex];
        if (ra.queueIndex != rb.queueIndex)
            return ra.queueIndex < rb.queueIndex;
        if (ra.sortDistance != rb.sortDistance)
            return ra.sortDistance < rb.sortDistance;
        const int middle = CompareMiddleKeys(a, b, ra, rb);
        if (middle != 0)
            return middle < 0;
        return a.objectIndex < b.objectIndex;
    }
};
} // namespace forwardsort
