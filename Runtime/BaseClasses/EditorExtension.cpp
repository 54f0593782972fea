/*
 * Supplies the class id, the transfer entry points and the registration of a class without fields
 * of its own. Writing, reading and remapping run the same Transfer template, so they visit the
 * same data in the same order.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

int EditorExtension::GetClassID() const
{
    return CLASS_EditorExtension;
}

bool EditorExtension::IsPrefabAsset() const
{
    return false;
}

void EditorExtension::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void EditorExtension::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void EditorExtension::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void EditorExtension::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_EditorExtension()
{
    if (Object::ClassIDToRecord(CLASS_Object) == nullptr)
        RegisterClass_Object();
    // False goes with a factory that makes real objects; the abstract manager classes pass true.
    Object::RegisterClass(CLASS_EditorExtension, CLASS_Object, "EditorExtension",
                          static_cast<int>(sizeof(EditorExtension)), &ProduceObject<EditorExtension>, false);
}
