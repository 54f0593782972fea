#pragma once
// The mesh asset, as far as the engine uses it yet: its vertex positions with optional normals and first
// texture coordinates, the local bounds derived from the positions (colliders fit themselves to those
// bounds) and one list of triangles (16-bit vertex indices, three a triangle) that the cameras draw as
// subset 0. The vertex buffer the renderers draw is made from these on first use after a change. Further
// channels and sub-meshes come with the mesh system. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class GfxDevice;
class VBO;

class Mesh : public NamedObject
{
public:
    typedef std::vector<Vector3f, STLAllocator<Vector3f>> Vertices;
    typedef std::vector<uint16_t, STLAllocator<uint16_t>> Indices;
    typedef std::vector<Vector3f, STLAllocator<Vector3f>> Normals;
    typedef std::vector<Vector2f, STLAllocator<Vector2f>> UVs;

    explicit Mesh(MemoryLabel label);
    // Gives its vertex buffer back to the device that made it.
    ~Mesh() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    // Derives the bounds again from the vertices read; triangles that do not fit the vertices are dropped
    // (logged).
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const Vertices& GetVertices() const { return m_Vertices; }
    // Copies the positions and recomputes the bounds; triangles that no longer fit are cleared, and so are
    // normals and texture coordinates of another count.
    void SetVertices(const Vector3f* vertices, size_t count);
    size_t GetVertexCount() const { return m_Vertices.size(); }

    // Empty, or one a vertex. A different count is refused (false, logged, the channel left empty); set the
    // vertices first.
    const Normals& GetNormals() const { return m_Normals; }
    bool SetNormals(const Vector3f* normals, size_t count);
    const UVs& GetUV() const { return m_UV; }
    bool SetUV(const Vector2f* uv, size_t count);

    // Bit (1 << ShaderChannel) for each channel the mesh has: positions, normals, first texture coordinates.
    uint32_t GetAvailableChannels() const;
    // The mesh's vertex buffer on the current device: positions, normals and texture coordinates
    // interleaved in one stream, the triangles as its indices. Rebuilt after any change; null without a
    // device, a device that makes no buffers, or vertices. Owned by the mesh; valid until the next change.
    VBO* GetSharedVBO();

    // Three indices a triangle. SetTriangles refuses (false, logged, triangles left empty) a count that is
    // not a multiple of 3 or an index outside the vertices; set the vertices first.
    const Indices& GetTriangles() const { return m_Triangles; }
    bool SetTriangles(const uint16_t* indices, size_t count);

    // The box around the finite vertices; false (and zero bounds) when there is none.
    bool HasBounds() const { return m_HasBounds; }
    const Vector3f& GetBoundsCenter() const { return m_BoundsCenter; }
    // Half the size along each axis.
    const Vector3f& GetBoundsExtent() const { return m_BoundsExtent; }

    // m_Vertices and m_Triangles after NamedObject's fields, then m_Normals and m_UV (data written before
    // those existed ends after the triangles and loads without them).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Mesh; }
    static const char* GetClassStringStatic() { return "Mesh"; }

private:
    void RecalculateBounds();
    bool AreTrianglesValid(const uint16_t* indices, size_t count) const;
    bool CheckChannelCount(const char* channel, size_t count) const;
    void DropMismatchedChannels();
    void ReleaseVBO();
    void UploadVBO();

    Vertices m_Vertices;
    Indices m_Triangles;
    Normals m_Normals;
    UVs m_UV;
    VBO* m_VBO;
    GfxDevice* m_VBODevice;
    bool m_VBODirty;
    Vector3f m_BoundsCenter;
    Vector3f m_BoundsExtent;
    bool m_HasBounds;
};

template <class TransferFunction> inline void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_UV, "m_UV");
}

// Registers NamedObject (and its bases) first when they are missing.
void RegisterClass_Mesh();
