#pragma once
// The two pass orders of the forward and vertex-lit loops over 8-byte (object index, pass word) records,
// the object's keys looked up through the index; earlier first. Inline so the sorts and their benchmark
// compare the same way. The sorts themselves run over KeyedPass copies that answer every comparison the same.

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

// What sets one loop's order apart within the shared keys: its pass-word bits, whether static batches
// run descending and whether the shader is a key.
struct ForwardPassKeys
{
    typedef ForwardPassRecord Record;
    static const uint32_t kFirstBit = kForwardPassFirst;
    static const uint32_t kIndexMask = kForwardPassIndexMask;
    static const bool kStaticBatchDescending = true;
    static const bool kShaderKey = true;
};

// The keys between the queue (and the transparent order's distance) and the last ones: first pass,
// lightmap, static batch, slot, shader, material, pass index; 0 when equal in all of them.
template <class Keys>
inline int CompareMiddleKeys(const typename Keys::Record& a, const typename Keys::Record& b,
                             const RenderObjectRecord& ra, const RenderObjectRecord& rb)
{
    const uint32_t firstA = a.passWord & Keys::kFirstBit;
    const uint32_t firstB = b.passWord & Keys::kFirstBit;
    if (firstA != firstB)
        return firstA != 0 ? -1 : 1;
    if (ra.lightmapIndex != rb.lightmapIndex)
        return ra.lightmapIndex < rb.lightmapIndex ? -1 : 1;
    if (ra.staticBatchIndex != rb.staticBatchIndex)
        return (Keys::kStaticBatchDescending ? ra.staticBatchIndex > rb.staticBatchIndex
                                             : ra.staticBatchIndex < rb.staticBatchIndex)
                   ? -1
                   : 1;
    if (ra.staticBatchIndex == 0 && ra.sourceMaterialIndex != rb.sourceMaterialIndex)
        return ra.sourceMaterialIndex < rb.sourceMaterialIndex ? -1 : 1;
    if (Keys::kShaderKey && ra.shader != rb.shader)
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
    const uint32_t passA = a.passWord & Keys::kIndexMask;
    const uint32_t passB = b.passWord & Keys::kIndexMask;
    if (passA != passB)
        return passA < passB ? -1 : 1;
    return 0;
}

// Queue, the middle keys, farther first, then the object index.
template <class Keys>
struct OpaqueLess
{
    const RenderObjectRecord* objects;
    bool operator()(const typename Keys::Record& a, const typename Keys::Record& b) const
    {
        const RenderObjectRecord& ra = objects[a.objectIndex];
        const RenderObjectRecord& rb = objects[b.objectIndex];
        if (ra.queueIndex != rb.queueIndex)
            return ra.queueIndex < rb.queueIndex;
        const int middle = CompareMiddleKeys<Keys>(a, b, ra, rb);
        if (middle != 0)
            return middle < 0;
        if (ra.sortDistance != rb.sortDistance)
            return ra.sortDistance > rb.sortDistance;
        return a.objectIndex < b.objectIndex;
    }
};

// Queue, nearer first, the middle keys, then the object index.
template <class Keys>
struct TransparentLess
{
    const RenderObjectRecord* objects;
    bool operator()(const typename Keys::Record& a, const typename Keys::Record& b) const
    {
        const RenderObjectRecord& ra = objects[a.objectIndex];
        const RenderObjectRecord& rb = objects[b.objectIndex];
        if (ra.queueIndex != rb.queueIndex)
            return ra.queueIndex < rb.queueIndex;
        if (ra.sortDistance != rb.sortDistance)
            return ra.sortDistance < rb.sortDistance;
        const int middle = CompareMiddleKeys<Keys>(a, b, ra, rb);
        if (middle != 0)
            return middle < 0;
        return a.objectIndex < b.objectIndex;
    }
};

typedef OpaqueLess<ForwardPassKeys> OpaquePassLess;
typedef TransparentLess<ForwardPassKeys> TransparentPassLess;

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
