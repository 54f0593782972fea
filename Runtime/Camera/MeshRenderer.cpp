#include "Runtime/Camera/MeshRenderer.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

int MeshRenderer::GetClassID() const
{
    return CLASS_MeshRenderer;
}

void MeshRenderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = GetMeshForBounds();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    // Materials past the submeshes draw the last one again.
    const int last = mesh->GetSubMeshCount() - 1;
    const SubMesh& submesh = mesh->GetSubMesh(subsetIndex < 0 ? 0 : (subsetIndex > last ? last : subsetIndex));
    if (submesh.indexCount == 0)
        return;
    VBO* vbo = mesh->GetSharedVBO(channels.GetSourceMap());
    if (vbo == nullptr)
        return;
    vbo->DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                 submesh.vertexCount);
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssignments& channels)
{
    for (size_t i = 0; i < count; ++i)
    {
        SetObjectMatrixOnDevice(items[i].xform, items[i].xformType);
        items[i].renderer->Render(items[i].subsetIndex, channels);
    }
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    SetBoundsDirty();
}

Mesh* MeshRenderer::GetMeshForBounds() const
{
    if (Mesh* mesh = m_Mesh.Get())
        return mesh;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponentExactType<MeshFilter>() : nullptr;
    return filter != nullptr ? filter->GetSharedMesh() : nullptr;
}

void MeshRenderer::UpdateLocalAABB()
{
    Mesh* mesh = GetMeshForBounds();
    if (mesh != nullptr)
        m_TransformInfo.localAABB = mesh->GetLocalAABB();
    else
        Renderer::UpdateLocalAABB();
}

namespace
{
void GiveMeshToRenderer(Halvo::GameObject& gameObject, PPtr<Mesh> mesh)
{
    if (MeshRenderer* renderer = gameObject.QueryComponentExactType<MeshRenderer>())
        renderer->SetSharedMesh(mesh);
}
} // namespace

void RegisterClass_MeshRenderer()
{
    SetMeshFilterMeshChangedFunc(&GiveMeshToRenderer);
    if (Object::ClassIDToRecord(CLASS_Renderer) == nullptr)
        RegisterClass_Renderer();
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Renderer, "MeshRenderer",
                          static_cast<int>(sizeof(MeshRenderer)), &ProduceObject<MeshRenderer>, false);
}
