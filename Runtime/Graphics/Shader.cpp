/*
 * Registers the shader class as a child of the text asset class, describes it with the text
 * asset's type tree under its own name, and passes class cleanup on to whatever function was
 * installed.
 */
#include "Runtime/Graphics/Shader.h"

#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
Shader::LibraryCleanupFunc gLibraryCleanup = nullptr;
}

void Shader::SetLibraryCleanupFunc(LibraryCleanupFunc func)
{
    gLibraryCleanup = func;
}

void Shader::CleanupClass()
{
    if (gLibraryCleanup != nullptr)
        gLibraryCleanup();
}

int Shader::GetClassID() const
{
    return CLASS_Shader;
}

void Shader::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot<TextAsset>(*this, transfer, GetClassStringStatic());
}

void RegisterClass_Shader()
{
    // RegisterClass gets the parent's class id, so the parent's record is made first.
    if (Object::ClassIDToRecord(CLASS_TextAsset) == nullptr)
        RegisterClass_TextAsset();
    Object::RegisterClass(CLASS_Shader, CLASS_TextAsset, "Shader", static_cast<int>(sizeof(Shader)),
                          &ProduceObject<Shader>, false);
}
