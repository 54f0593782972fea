#pragma once
// The renderer of a game object's mesh filter; as yet the Renderer part and the mesh the filter handed
// on. Main thread only.

#include "Runtime/Camera/Renderer.h"

class Mesh;

class MeshRenderer : public Renderer
{
public:
    explicit MeshRenderer(MemoryLabel label) : Renderer(label) {}

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The Renderer fields only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
    }

    // The mesh filter of the game object hands its mesh on; not stored, the filter holds it.
    void SetSharedMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

    static int GetClassIDStatic() { return CLASS_MeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }

private:
    PPtr<Mesh> m_Mesh;
};

// Registers Renderer (and its bases) first when they are missing.
void RegisterClass_MeshRenderer();
