/*
 * Walks an object graph depth first: each newly found object is run through a PPtrRemapTransfer
 * that hands its pointers back to MapInstanceID. Ids whose object cannot be loaded stay out of the
 * set.
 */
#include "Runtime/Serialize/IDCollectorFunctor.h"

#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

InstanceID IDCollectorFunctor::MapInstanceID(InstanceID id, uint32_t metaFlags)
{
    if ((metaFlags & TypeTree::kCollectPointersFlag) == 0 || id == 0)
        return id;
    Object* object = Object::FindLoadedObjectByID(id);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(id);
    if (object == nullptr)
        return id;
    // An id already in the set ends the walk, so cycles terminate.
    if (!m_IDs.insert(id).second)
        return id;
    PPtrRemapTransfer transfer(*this, 0, false);
    object->TransferRemapPPtrs(transfer);
    return id;
}

void CollectPPtrs(Object& object, InstanceIDSet& ids)
{
    IDCollectorFunctor collector(ids);
    // The root has no enclosing field, so the flag is passed explicitly.
    collector.MapInstanceID(object.GetInstanceID(), TypeTree::kCollectPointersFlag);
}
