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

    static int GetClassIDStatic() { return CLASS_Shader; }
    static const char* GetClassStringStatic() { return "Shader"; }
};

// Registers TextAsset first when it is missing.
void RegisterClass_Shader();
