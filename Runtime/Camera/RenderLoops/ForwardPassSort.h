#pragma once
// The forward loop's two pass orders over 8-byte (object index, pass word) records, the object's keys
// looked up through the index; earlier first. Inline so the sorts and their benchmark compare the same
// way. The sorts themselves run over KeyedPass copies that answer every comparison the same.

#include <cstdint>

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
// One pass with its object's keys copied in, so a comparison reads neither the object records nor the
// shader and material. Keys are biased so unsigned order is the order above: `head` is the queue and the
// not-first bit, `keys0` lightmap, static batch (descending) and slot, `keys1` shader and material ids.
struct KeyedPass
{
    uint64_t keys0;
    uint64_t keys1;
    uint32_t head;
    uint32_t passWord;
    float sortDistance;
    int32_t objectIndex;
};

inline uint32_t OrderedID(const Object* object)
{
    return static_cast<uint32_t>(IDOf(object)) ^ 0x80000000u;
}

inline KeyedPass MakeKeyedPass(const ForwardPassRecord& pass, const RenderObjectRecord& object)
{
    KeyedPass keyed;
    const uint32_t queue = static_cast<uint32_t>(static_cast<uint16_t>(object.queueIndex)) ^ 0x8000u;
    keyed.head = (queue << 1) | ((pass.passWord & kForwardPassFirst) != 0 ? 0u : 1u);
    const uint32_t batchDescending = ~(static_cast<uint32_t>(object.staticBatchIndex) ^ 0x80000000u);
    const uint32_t slot = object.staticBatchIndex == 0 ? object.sourceMaterialIndex : 0u;
    keyed.keys0 = (static_cast<uint64_t>(object.lightmapIndex) << 48) | (static_cast<uint64_t>(batchDescending) << 16) |
                  slot;
    keyed.keys1 = (static_cast<uint64_t>(OrderedID(object.shader)) << 32) | OrderedID(object.material);
    keyed.passWord = pass.passWord;
    keyed.sortDistance = object.sortDistance;
    keyed.objectIndex = pass.objectIndex;
    return keyed;
}

// The same answers as OpaquePassLess for every pair, so the sort makes the same moves.
struct KeyedOpaqueLess
{
    bool operator()(const KeyedPass& a, const KeyedPass& b) const
    {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.keys0 != b.keys0)
            return a.keys0 < b.keys0;
        if (a.keys1 != b.keys1)
            return a.keys1 < b.keys1;
        const uint32_t passA = a.passWord & kForwardPassIndexMask;
        const uint32_t passB = b.passWord & kForwardPassIndexMask;
        if (passA != passB)
            return passA < passB;
        if (a.sortDistance != b.sortDistance)
            return a.sortDistance > b.sortDistance;
        return a.objectIndex < b.objectIndex;
    }
};

// The same answers as TransparentPassLess for every pair.
struct KeyedTransparentLess
{
    bool operator()(const KeyedPass& a, const KeyedPass& b) const
    {
        const uint32_t queueA = a.head >> 1;
        const uint32_t queueB = b.head >> 1;
        if (queueA != queueB)
            return queueA < queueB;
        if (a.sortDistance != b.sortDistance)
            return a.sortDistance < b.sortDistance;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.keys0 != b.keys0)
            return a.keys0 < b.keys0;
        if (a.keys1 != b.keys1)
            return a.keys1 < b.keys1;
        const uint32_t passA = a.passWord & kForwardPassIndexMask;
        const uint32_t passB = b.passWord & kForwardPassIndexMask;
        if (passA != passB)
            return passA < passB;
        return a.objectIndex < b.objectIndex;
    }
};
} // namespace forwardsort
