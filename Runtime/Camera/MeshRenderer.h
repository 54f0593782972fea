#pragma once
// The renderer of a game object's mesh filter; as yet only the Renderer part. Main thread only.

#include "Runtime/Camera/Renderer.h"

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

    static int GetClassIDStatic() { return CLASS_MeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
};

// Registers Renderer (and its bases) first when they are missing.
void RegisterClass_MeshRenderer();
