/*
 * Stores a material's shader as a persistent reference and resolves it anew at each GetShader
 * call, so no raw shader pointer is kept here between calls. The serialization overrides lead to
 * the one Transfer template, which keeps reading, writing and remapping on the same field order.
 */
#include "Runtime/Graphics/Material.h"

#include "Runtime/Graphics/Shader.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace Halvo
{

int Material::GetClassID() const
{
    return CLASS_Material;
}

Shader* Material::GetShader() const
{
    return m_Shader.Get();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
}

void Material::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Material::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Material::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Material::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

} // namespace Halvo

void RegisterClass_Material()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    // The registered name is the plain class string, without the namespace that the C++ type lives
    // in.
    Object::RegisterClass(CLASS_Material, CLASS_NamedObject, "Material",
                          static_cast<int>(sizeof(Halvo::Material)), &ProduceObject<Halvo::Material>, false);
}
