#include "Runtime/Camera/MeshRenderer.h"

#include "Runtime/Graphics/Material.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

int MeshRenderer::GetClassID() const
{
    return CLASS_MeshRenderer;
}

void MeshRenderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_MeshRenderer()
{
    if (Object::ClassIDToRecord(CLASS_Renderer) == nullptr)
        RegisterClass_Renderer();
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Renderer, "MeshRenderer",
                          static_cast<int>(sizeof(MeshRenderer)), &ProduceObject<MeshRenderer>, false);
}
