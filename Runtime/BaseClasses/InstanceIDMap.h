#pragma once
// The global map from instance id to live object. Heavy (sparsehash templates): include it only where
// the map itself is used; everything else goes through Object's lookups.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"

class Object;

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHashFunctor
{
    static uint32_t Hash(uint32_t a)
    {
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
    size_t operator()(int32_t id) const { return Hash(static_cast<uint32_t>(id)); }
};

enum : int32_t
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHashFunctor, std::equal_to<int32_t>,
                               STLAllocator<std::pair<const int32_t, Object*>>>
    InstanceIDMap;

// The global map, or null before Object::InitializeAllClasses and after Object::CleanupAllClasses.
InstanceIDMap* GetInstanceIDMap();
