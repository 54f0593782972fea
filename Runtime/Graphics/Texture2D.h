#pragma once
// A 2D texture. So far it keeps the stored image's size, the leading fields of its stored form; the
// pixels, their upload and the remaining fields belong to the texture system. Main thread.

#include "Runtime/Graphics/Texture.h"

class Texture2D : public Texture
{
public:
    explicit Texture2D(MemoryLabel label) : Texture(label), m_Width(0), m_Height(0) {}

    int GetClassID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // m_Width and m_Height (meta flags 16) after NamedObject's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Texture2D; }
    static const char* GetClassStringStatic() { return "Texture2D"; }

private:
    int32_t m_Width;
    int32_t m_Height;
};

template <class TransferFunction> inline void Texture2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
}

// Registers Texture first when it is missing.
void RegisterClass_Texture2D();
