#pragma once
// The renderer of a game object's mesh filter: the Renderer part and the mesh the filter handed on. Its
// bounds are the mesh's. Main thread only.

#include "Runtime/Camera/Renderer.h"

class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
public:
    explicit MeshRenderer(MemoryLabel label) : Renderer(label, kRendererMesh) {}

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The Renderer fields only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
    }

    // Draws the subset of the mesh's vertex buffer with the channels and the world matrix the caller set on
    // the device. Subset 0 is the mesh's triangles; other subsets and a renderer without a drawable mesh
    // draw nothing.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;
    // The batch drawing of a run of queued mesh-renderer draws: each item is drawn by itself, its matrix
    // set first.
    static void RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssignments& channels);
    // The mesh's box, empty without a mesh.
    void UpdateLocalAABB() override;

    // The mesh filter of the game object hands its mesh on; not stored, the filter holds it. The bounds
    // follow it.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The mesh handed on, else the game object's mesh filter's.
    Mesh* GetMeshForBounds() const;
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

    static int GetClassIDStatic() { return CLASS_MeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }

private:
    PPtr<Mesh> m_Mesh;
};

// Registers Renderer (and its bases) first when they are missing.
void RegisterClass_MeshRenderer();
