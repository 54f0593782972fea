#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

int Texture2D::GetClassID() const
{
    return CLASS_Texture2D;
}

void Texture2D::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
    // Sizes from damaged data never go negative for the drawing code.
    if (m_Width < 0)
        m_Width = 0;
    if (m_Height < 0)
        m_Height = 0;
}

void Texture2D::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_Texture2D()
{
    if (Object::ClassIDToRecord(CLASS_Texture) == nullptr)
        RegisterClass_Texture();
    Object::RegisterClass(CLASS_Texture2D, CLASS_Texture, "Texture2D", static_cast<int>(sizeof(Texture2D)),
                          &ProduceObject<Texture2D>, false);
}
