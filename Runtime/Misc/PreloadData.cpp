/*
 * Gives the preload list its class id, registration and serialization; each transfer override
 * hands its own transfer type to the one Transfer template, so reading, writing and remapping
 * follow the same field order.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// The label covers the object itself; the list's storage is counted under kMemResource whatever
// label is passed.
PreloadData::PreloadData(MemoryLabel label)
    : NamedObject(label), m_Assets(STLAllocator<PPtr<Object>>(kMemResource))
{
}

int PreloadData::GetClassID() const
{
    return CLASS_PreloadData;
}

void PreloadData::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_PreloadData()
{
    // The base class record has to exist before a class derived from it is registered.
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_PreloadData, CLASS_NamedObject, "PreloadData",
                          static_cast<int>(sizeof(PreloadData)), &ProduceObject<PreloadData>, false);
}
