#pragma once
// The base of named assets: adds m_Name, kept in label 43 ("STL").

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"

class NamedObject : public EditorExtension
{
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> NameString;

    explicit NamedObject(MemoryLabel label) : EditorExtension(label), m_Name(STLAllocator<char>(kMemSTL)) {}

    int GetClassID() const override;
    // Valid until the name changes or the object is destroyed.
    const char* GetName() const override;
    // Null counts as the empty name.
    void SetName(const char* name) override;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "NamedObject" holding the fields.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // m_Name ("string", meta flags 1), after EditorExtension's fields; instantiated by the transfers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_NamedObject; }
    static const char* GetClassStringStatic() { return "NamedObject"; }

protected:
    NameString m_Name;
};

template <class TransferFunction> inline void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", 1);
    // Strings do not align themselves.
    transfer.Align();
}

// Registers EditorExtension (and Object) first when they are missing.
void RegisterClass_NamedObject();
