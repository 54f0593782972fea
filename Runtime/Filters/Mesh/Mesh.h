#pragma once
// The mesh asset, as far as the engine uses it yet: its vertex positions, the local bounds derived from
// them (colliders fit themselves to those bounds) and one list of triangles (16-bit vertex indices, three
// a triangle) that the cameras draw. Channels and sub-meshes come with the mesh system. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "core-math/Vector3.h"

class Mesh : public NamedObject
{
public:
    typedef std::vector<Vector3f, STLAllocator<Vector3f>> Vertices;
    typedef std::vector<uint16_t, STLAllocator<uint16_t>> Indices;

    explicit Mesh(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    // Derives the bounds again from the vertices read; triangles that do not fit the vertices are dropped
    // (logged).
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const Vertices& GetVertices() const { return m_Vertices; }
    // Copies the positions and recomputes the bounds; triangles that no longer fit are cleared.
    void SetVertices(const Vector3f* vertices, size_t count);
    size_t GetVertexCount() const { return m_Vertices.size(); }

    // Three indices a triangle. SetTriangles refuses (false, logged, triangles left empty) a count that is
    // not a multiple of 3 or an index outside the vertices; set the vertices first.
    const Indices& GetTriangles() const { return m_Triangles; }
    bool SetTriangles(const uint16_t* indices, size_t count);

    // The box around the finite vertices; false (and zero bounds) when there is none.
    bool HasBounds() const { return m_HasBounds; }
    const Vector3f& GetBoundsCenter() const { return m_BoundsCenter; }
    // Half the size along each axis.
    const Vector3f& GetBoundsExtent() const { return m_BoundsExtent; }

    // m_Vertices and m_Triangles after NamedObject's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Mesh; }
    static const char* GetClassStringStatic() { return "Mesh"; }

private:
    void RecalculateBounds();
    bool AreTrianglesValid(const uint16_t* indices, size_t count) const;

    Vertices m_Vertices;
    Indices m_Triangles;
    Vector3f m_BoundsCenter;
    Vector3f m_BoundsExtent;
    bool m_HasBounds;
};

template <class TransferFunction> inline void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Triangles, "m_Triangles");
}

// Registers NamedObject (and its bases) first when they are missing.
void RegisterClass_Mesh();
