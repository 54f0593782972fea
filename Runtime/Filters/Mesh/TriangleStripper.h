#pragma once
// Triangle strips both ways. Destripifying is a few loops: position i of a strip is the triangle
// (s[i], s[i+1], s[i+2]) with the first two swapped at odd positions, and positions with a repeated index
// make no triangle. Stripifying builds edge adjacency with a radix sorter, grows strips greedily from the
// least connected triangles (the longest of three candidates per start), fixes their winding and joins
// them into one strip with repeated indices. No shared state: every call has its own builder.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

size_t CountStripTriangles(const uint16_t* strip, size_t count);
size_t CountStripTriangles(const uint32_t* strip, size_t count);
// Writes 3 x CountStripTriangles values.
void DestripifyIndices(const uint16_t* strip, size_t count, uint16_t* out);
void DestripifyIndices(const uint16_t* strip, size_t count, uint32_t* out);
void DestripifyIndices(const uint32_t* strip, size_t count, uint32_t* out);
// Appends the strip's triangles after what the vector holds.
void AppendStripAsTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& out);
void AppendStripAsTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& out);

// Replaces out by one strip through every triangle of the list (indexCount / 3 triangles). False (out
// untouched) when an edge has three or more triangles.
bool StripifyTriangles(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& out);

// Orders keys through a rank array kept between calls: each sort starts from the order the last one
// produced, so sorting by several keys in turn (least significant first) is a stable multi-key sort.
class RankRadixSorter
{
public:
    RankRadixSorter();
    ~RankRadixSorter();
    RankRadixSorter(const RankRadixSorter&) = delete;
    RankRadixSorter& operator=(const RankRadixSorter&) = delete;

    // Sorts n 32-bit keys (two's complement when isSigned); the ranks then list key indices in order.
    void Sort(const uint32_t* keys, uint32_t n, bool isSigned);
    const uint32_t* GetRanks() const { return m_Ranks; }

private:
    uint32_t m_Capacity;
    uint32_t* m_Ranks;
    uint32_t* m_Ranks2;
};

// Edge adjacency of a triangle list. Link k of a triangle belongs to its edge in slot k (0: V0-V1,
// 1: V0-V2, 2: V1-V2): the neighbour in bits 0..29, the neighbour's slot for that edge in bits 30..31,
// all bits set for no neighbour.
class TriangleAdjacency
{
public:
    struct Triangle
    {
        uint32_t v[3];
        uint32_t link[3];
    };
    struct Edge
    {
        uint32_t smaller, larger, triangle;
    };
    enum : uint32_t
    {
        kNoLink = 0xFFFFFFFFu,
        kNoSlot = 255,
    };

    // False when an edge is shared by three or more triangles.
    bool Build(const uint32_t* indices, uint32_t triangleCount);
    bool Build(const uint16_t* indices, uint32_t triangleCount);

    uint32_t GetTriangleCount() const { return static_cast<uint32_t>(m_Triangles.size()); }
    const Triangle& GetTriangle(uint32_t t) const { return m_Triangles[t]; }
    // Slot of the undirected edge (a, b) in triangle t, kNoSlot when t lacks it.
    uint32_t EdgeSlot(uint32_t t, uint32_t a, uint32_t b) const;
    // Slot of the edge running a -> b (flip: b -> a) in t's own order V0 -> V1 -> V2 -> V0.
    uint32_t DirectedEdgeSlot(uint32_t t, uint32_t a, uint32_t b, bool flip) const;
    // The vertex of t that is neither a nor b.
    uint32_t ThirdVertex(uint32_t t, uint32_t a, uint32_t b) const;

private:
    template <class Index> bool BuildFrom(const Index* indices, uint32_t triangleCount);
    bool LinkSharedEdges();
    bool LinkPair(uint32_t t1, uint32_t t2, uint32_t a, uint32_t b);

    dynamic_array<Triangle> m_Triangles{kMemGeometryTemp};
    dynamic_array<Edge> m_Edges{kMemGeometryTemp};
};
