#pragma once
// Orders objects for waking after a bulk load, an activation or a clone: six kinds (game managers,
// assets, rigid bodies, game objects and components, class 156, script behaviours), woken kind by kind.
// Main thread only. Records hold ids: waking looks every id up again, so objects destroyed while
// queued are skipped.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class AwakeQueue
{
public:
    enum
    {
        kGameManagerKind = 0,
        kAssetKind = 1,
        kRigidbodyKind = 2,
        kGameObjectAndComponentKind = 3,
        kClass156Kind = 4,
        kScriptBehaviourKind = 5,
        kKindCount = 6,
    };

    struct Item
    {
        Object* object;
        InstanceID instanceID;
        int classID;
    };

    AwakeQueue();
    ~AwakeQueue();
    AwakeQueue(const AwakeQueue&) = delete;
    AwakeQueue& operator=(const AwakeQueue&) = delete;

    // Capacity for the lists of kinds 1 to 5.
    void Reserve(size_t count);
    void Add(Object& object);
    // Null is ignored.
    void Add(Object* object);
    // A kind outside 0 to 5 is logged and ignored.
    void ClearList(int kind);
    // Registers every queued object in the instance-id map under the object mutex, kind by kind.
    void RegisterInstanceIDs();
    // Each kind sorted by ascending instance id, then woken.
    void PostLoadAll(int mode);
    // Insertion order, except script behaviours: by their script's execution order, then larger ids first.
    void PostLoadInScriptOrder(int mode);

    static int GetKindOfClass(int classID);
    // kind must be 0 to 5. Valid until the queue changes.
    const dynamic_array<Item>& GetList(int kind) const { return m_Lists[kind]; }

private:
    void WakeList(int kind, int mode);

    dynamic_array<Item> m_Lists[kKindCount];
};
