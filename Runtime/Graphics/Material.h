#pragma once
// The material asset: the shader it draws with. The saved property values and the property sheet
// built from them belong to the shader system and are not kept here yet. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Shader;

namespace Halvo
{

class Material : public NamedObject
{
public:
    explicit Material(MemoryLabel label) : NamedObject(label) {}

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Null when none is set or the shader no longer exists.
    Shader* GetShader() const;
    void SetShader(Shader* shader);
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }

    // m_Shader after NamedObject's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Material; }
    static const char* GetClassStringStatic() { return "Material"; }

private:
    PPtr<Shader> m_Shader;
};

template <class TransferFunction> inline void Material::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
}

} // namespace Halvo

// Registers NamedObject first when it is missing.
void RegisterClass_Material();
