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

    // m_Name ("string", meta flags 1), after EditorExtension's fields; instantiated by the transfers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_NamedObject; }
    static const char* GetClassStringStatic() { return "NamedObject"; }

protected:
    NameString m_Name;
};

// Registers EditorExtension (and Object) first when they are missing.
void RegisterClass_NamedObject();
