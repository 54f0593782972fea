#include "Runtime/Misc/TextAsset.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

TextAsset::TextAsset(MemoryLabel label)
    : NamedObject(label), m_Script(STLAllocator<char>(kMemTextAsset)),
      m_PathName(STLAllocator<char>(kMemTextAsset))
{
}

int TextAsset::GetClassID() const
{
    return CLASS_TextAsset;
}

void TextAsset::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    // A text holds no references: only the named part has anything to visit.
    NamedObject::Transfer(transfer);
}

void TextAsset::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_TextAsset()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_TextAsset, CLASS_NamedObject, "TextAsset",
                          static_cast<int>(sizeof(TextAsset)), &ProduceObject<TextAsset>, false);
}
