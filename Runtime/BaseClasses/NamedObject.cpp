/*
 * Gives assets a stored name and passes it through serialization. The four transfer overrides lead
 * to the one Transfer template, so writing, reading, reference remapping and the type tree visit
 * the same fields in the same order.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstring>

int NamedObject::GetClassID() const
{
    return CLASS_NamedObject;
}

const char* NamedObject::GetName() const
{
    return m_Name.c_str();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // An equal name is not assigned again, which keeps pointers from GetName() valid and makes
    // SetName(GetName()) harmless.
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.assign(name);
}

void NamedObject::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void NamedObject::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void NamedObject::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void NamedObject::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_NamedObject()
{
    // The base needs its record first; the test avoids registering it again when another class
    // already did.
    if (Object::ClassIDToRecord(CLASS_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    // Abstract: only derived classes are created.
    Object::RegisterClass(CLASS_NamedObject, CLASS_EditorExtension, "NamedObject",
                          static_cast<int>(sizeof(NamedObject)), &ProduceAbstractObject, true);
}
