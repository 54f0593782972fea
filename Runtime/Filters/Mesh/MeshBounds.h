#pragma once
// The boxes of a mesh's positions: every vertex, or the vertices an index list names, and their fit into
// the centre-and-extent form bounds are stored as. A NaN coordinate never widens a box: the comparison that
// would take it is false. Every script write of a small mesh runs these, so the vector forms do one vertex
// per step with no call per vertex; the plain forms are the reference they match bit for bit.

#include <cstdint>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "core-math/AABB.h"

namespace MeshBounds
{
// Grows the box by one point, axis by axis; a NaN coordinate leaves that axis as it was.
inline void Widen(MinMaxBox& box, const Vector3f& p)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float v = (&p.x)[axis];
        if (v < (&box.m_Min.x)[axis])
            (&box.m_Min.x)[axis] = v;
        if (v > (&box.m_Max.x)[axis])
            (&box.m_Max.x)[axis] = v;
    }
}

// The box of positions 0 to count - 1, grown in vertex order; the empty box for no vertex.
void PositionBox(StrideIterator<Vector3f> positions, uint32_t count, MinMaxBox& box);
void PositionBoxPlain(StrideIterator<Vector3f> positions, uint32_t count, MinMaxBox& box);

// The box of the positions the indices name (indices at or past vertexCount are skipped); false when no
// index names a vertex.
bool IndexedBox(StrideIterator<Vector3f> positions, const uint16_t* indices, uint32_t count,
                uint32_t vertexCount, MinMaxBox& box);

// The box as centre and half sizes; an axis that met no ordered value stays at zero.
void FitBox(const MinMaxBox& box, AABB& out);
void FitBoxPlain(const MinMaxBox& box, AABB& out);

// PositionBox then FitBox; an empty channel (null or no vertex) gives the zero box.
void FitPositions(StrideIterator<Vector3f> positions, uint32_t count, AABB& out);
// IndexedBox then FitBox; no index list, no position channel or no named vertex gives the zero box.
void FitIndexed(StrideIterator<Vector3f> positions, const uint16_t* indices, uint32_t count,
                uint32_t vertexCount, AABB& out);

// One submesh's index list and the box it gets.
struct SubMeshIndices
{
    const uint16_t* indices;
    uint32_t count;
    AABB* box;
};

// Meshes of up to this many vertices can take FitSmallMesh.
const uint32_t kSmallMeshVertices = 16;

// FitPositions into meshBox and FitIndexed into each submesh's box, reading each position once: what a
// quad rewritten by a script every frame needs. False, with nothing written, for an empty channel or a
// mesh past kSmallMeshVertices.
bool FitSmallMesh(StrideIterator<Vector3f> positions, uint32_t count, AABB& meshBox,
                  SubMeshIndices* submeshes, int submeshCount);
} // namespace MeshBounds
