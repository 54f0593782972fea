#include "Runtime/IMGUI/Font.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"

int Font::GetClassID() const
{
    return CLASS_Font;
}

void Font::TransferWrite(BinaryWriteTransfer& transfer)
{
    NamedObject::Transfer(transfer);
}

void Font::TransferRead(BinaryReadTransfer& transfer)
{
    NamedObject::Transfer(transfer);
}

void Font::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
}

void Font::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    NamedObject::Transfer(transfer);
    transfer.EndTransfer();
}

Halvo::Material* Font::GetDefaultMaterial() const
{
    return DynamicObjectCast<Halvo::Material>(m_DefaultMaterial.Get());
}

void Font::SetDefaultMaterial(Halvo::Material* material)
{
    m_DefaultMaterial = PPtr<Object>(material != nullptr ? material->GetInstanceID() : 0);
}

void RegisterClass_Font()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Font, CLASS_NamedObject, "Font", static_cast<int>(sizeof(Font)),
                          &ProduceObject<Font>, false);
}
