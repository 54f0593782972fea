#pragma once
// The shader asset: its description text is kept by the TextAsset base. Parsing the text into passes
// and the shader system's object lists belong to the shader system; this class is the part the
// loading code and the built-in resources need. Main thread.

#include "Runtime/Misc/TextAsset.h"

class Shader : public TextAsset
{
public:
    explicit Shader(MemoryLabel label) : TextAsset(label) {}

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The class clean-up at shutdown runs the shader library's clean-up, which the library registers
    // when it first creates its registries (it lives above this layer).
    typedef void (*LibraryCleanupFunc)();
    static void SetLibraryCleanupFunc(LibraryCleanupFunc func);
    static void CleanupClass();

    static int GetClassIDStatic() { return CLASS_Shader; }
    static const char* GetClassStringStatic() { return "Shader"; }
};

// Registers TextAsset first when it is missing.
void RegisterClass_Shader();
