#pragma once
// The thin class between Object and game objects, components and named assets.

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
public:
    explicit EditorExtension(MemoryLabel label) : Object(label) {}

    int GetClassID() const override;
    virtual bool IsPrefabAsset() const;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "EditorExtension" holding the fields.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_EditorExtension; }
    static const char* GetClassStringStatic() { return "EditorExtension"; }
};

// No fields of its own: those of Object.
template <class TransferFunction> inline void EditorExtension::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

// Registers Object first when it is missing.
void RegisterClass_EditorExtension();
