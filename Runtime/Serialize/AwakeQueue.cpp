#include "Runtime/Serialize/AwakeQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAwakeQueueFile = "Runtime/Serialize/AwakeQueue";

// The object behind a queued id now: in memory, else read again; null once it is gone.
Object* FindQueuedObject(InstanceID id)
{
    Object* object = Object::FindLoadedObjectByID(id);
    return object != nullptr ? object : ReadObjectFromPersistentManager(id);
}

struct ScriptOrderKey
{
    int order;
    InstanceID instanceID;
    size_t index;
};
} // namespace

AwakeQueue::AwakeQueue() {}

AwakeQueue::~AwakeQueue() {}

void AwakeQueue::Reserve(size_t count)
{
    // Game managers are few; the other kinds take the bulk of a load.
    for (int kind = kAssetKind; kind < kKindCount; ++kind)
        m_Lists[kind].reserve(count);
}

void AwakeQueue::Add(Object& object)
{
    const int classID = object.GetClassID();
    Item item;
    item.object = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = classID;
    m_Lists[GetKindOfClass(classID)].push_back(item);
}

void AwakeQueue::Add(Object* object)
{
    if (object != nullptr)
        Add(*object);
}

void AwakeQueue::ClearList(int kind)
{
    if (kind < 0 || kind >= kKindCount)
    {
        LogMessageString(FormatString("Awake queue kind %d is outside 0 to %d.", kind, kKindCount - 1), 0,
                         kAwakeQueueFile, __LINE__, kLogModeError);
        return;
    }
    m_Lists[kind].clear_dealloc();
}

void AwakeQueue::RegisterInstanceIDs()
{
    // The objects are not in the map yet, so the pointers are the only way to them.
    LockObjectMutex();
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        const dynamic_array<Item>& list = m_Lists[kind];
        for (size_t i = 0; i < list.size(); ++i)
            Object::RegisterInstanceID(list[i].object);
    }
    UnlockObjectMutex();
}

void AwakeQueue::PostLoadAll(int mode)
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        dynamic_array<Item>& list = m_Lists[kind];
        std::stable_sort(list.begin(), list.end(),
                         [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        WakeList(kind, mode);
    }
}

void AwakeQueue::PostLoadInScriptOrder(int mode)
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        if (kind == kScriptBehaviourKind)
        {
            // Keys are taken once, through the ids: a queued pointer may be stale.
            dynamic_array<Item>& list = m_Lists[kind];
            dynamic_array<ScriptOrderKey> keys(kMemDynamicArray);
            keys.reserve(list.size());
            for (size_t i = 0; i < list.size(); ++i)
            {
                Object* object = list[i].instanceID != 0 ? FindQueuedObject(list[i].instanceID) : nullptr;
                ScriptOrderKey key;
                key.order = object != nullptr ? GetScriptExecutionOrder(*object) : 0;
                key.instanceID = list[i].instanceID;
                key.index = i;
                keys.push_back(key);
            }
            std::stable_sort(keys.begin(), keys.end(),
                             [](const ScriptOrderKey& a, const ScriptOrderKey& b)
                             {
                                 if (a.order != b.order)
                                     return a.order < b.order;
                                 return a.instanceID > b.instanceID;
                             });
            dynamic_array<Item> sorted(kMemDynamicArray);
            sorted.reserve(list.size());
            for (size_t i = 0; i < keys.size(); ++i)
                sorted.push_back(list[keys[i].index]);
            list.swap(sorted);
        }
        WakeList(kind, mode);
    }
}

int AwakeQueue::GetKindOfClass(int classID)
{
    if (classID == CLASS_MonoBehaviour)
        return kScriptBehaviourKind;
    if (classID == 156)
        return kClass156Kind;
    if (classID == CLASS_Rigidbody)
        return kRigidbodyKind;
    if (classID == CLASS_GameObject || Object::IsDerivedFrom(classID, CLASS_Component))
        return kGameObjectAndComponentKind;
    if (Object::IsDerivedFrom(classID, CLASS_GameManager))
        return kGameManagerKind;
    return kAssetKind;
}

void AwakeQueue::WakeList(int kind, int mode)
{
    // By index with the size read each time: post-load code may queue further objects.
    dynamic_array<Item>& list = m_Lists[kind];
    for (size_t i = 0; i < list.size(); ++i)
    {
        const InstanceID id = list[i].instanceID;
        if (id == 0)
            continue;
        Object* object = FindQueuedObject(id);
        if (object == nullptr)
            continue;
        // Mode bit 0: read from a file, whose references are only the file's word.
        if ((mode & 1) != 0)
            RepairLinksAfterLoad(*object);
        object->PostLoad(mode);
    }
}
