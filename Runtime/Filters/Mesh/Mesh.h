#pragma once
// The mesh asset, as far as the engine uses it yet: its vertex positions and the local bounds derived
// from them (colliders fit themselves to those bounds). Index buffers, channels and sub-meshes come with
// the mesh system. Main thread.

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "core-math/Vector3.h"

class Mesh : public NamedObject
{
public:
    typedef std::vector<Vector3f, STLAllocator<Vector3f>> Vertices;

    explicit Mesh(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    // Derives the bounds again from the vertices read.
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const Vertices& GetVertices() const { return m_Vertices; }
    // Copies the positions and recomputes the bounds.
    void SetVertices(const Vector3f* vertices, size_t count);
    size_t GetVertexCount() const { return m_Vertices.size(); }

    // The box around the finite vertices; false (and zero bounds) when there is none.
    bool HasBounds() const { return m_HasBounds; }
    const Vector3f& GetBoundsCenter() const { return m_BoundsCenter; }
    // Half the size along each axis.
    const Vector3f& GetBoundsExtent() const { return m_BoundsExtent; }

    // m_Vertices after NamedObject's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Mesh; }
    static const char* GetClassStringStatic() { return "Mesh"; }

private:
    void RecalculateBounds();

    Vertices m_Vertices;
    Vector3f m_BoundsCenter;
    Vector3f m_BoundsExtent;
    bool m_HasBounds;
};

template <class TransferFunction> inline void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Vertices, "m_Vertices");
}

// Registers NamedObject (and its bases) first when they are missing.
void RegisterClass_Mesh();
