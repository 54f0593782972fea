/*
 * Converts triangle strips to lists and lists back to one joined strip. For the way back,
 * StripifyTriangles has TriangleAdjacency link triangles that share an edge, then TriangleStripper
 * grows strips greedily over those links and joins them with degenerate triangles. RankRadixSorter
 * serves both steps: it groups equal edges and orders the starting triangles. The links must be
 * complete before the stripper runs, and the stripper holds only a reference to the adjacency,
 * which has to outlive it. Winding is kept throughout by tracking whether a triangle sits on an
 * even or odd strip position.
 */
#include "Runtime/Filters/Mesh/TriangleStripper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

// --- strips to triangles

namespace
{
// Must skip exactly the triangles Destripify skips, because AppendStrip sizes its output from this
// count. Writing the test as i + 2 < count keeps counts below 2 from wrapping.
template <class Index> size_t CountStrip(const Index* strip, size_t count)
{
    size_t triangles = 0;
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            ++triangles;
    }
    return triangles;
}

// Parity comes from the strip position, not from the triangles written, so skipped degenerates
// still flip it. The strip 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
template <class In, class Out> void Destripify(const In* strip, size_t count, Out* out)
{
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const In a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // Odd positions run the other way round: swapping the first two keeps every winding.
        *out++ = (i & 1) != 0 ? b : a;
        *out++ = (i & 1) != 0 ? a : b;
        *out++ = c;
    }
}

template <class In> void AppendStrip(const In* strip, size_t count, dynamic_array<uint32_t>& out)
{
    const size_t base = out.size();
    out.resize_uninitialized(base + 3 * CountStrip(strip, count), true);
    Destripify(strip, count, out.data() + base);
}
} // namespace

size_t CountStripTriangles(const uint16_t* strip, size_t count)
{
    return CountStrip(strip, count);
}

size_t CountStripTriangles(const uint32_t* strip, size_t count)
{
    return CountStrip(strip, count);
}

// out needs room for three times CountStripTriangles of the same strip; no bound is checked here.
void DestripifyIndices(const uint16_t* strip, size_t count, uint16_t* out)
{
    Destripify(strip, count, out);
}

void DestripifyIndices(const uint16_t* strip, size_t count, uint32_t* out)
{
    Destripify(strip, count, out);
}

void DestripifyIndices(const uint32_t* strip, size_t count, uint32_t* out)
{
    Destripify(strip, count, out);
}

void AppendStripAsTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& out)
{
    AppendStrip(strip, count, out);
}

void AppendStripAsTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& out)
{
    AppendStrip(strip, count, out);
}

// --- the radix sorter

RankRadixSorter::RankRadixSorter() : m_Capacity(0), m_Ranks(nullptr), m_Ranks2(nullptr) {}

RankRadixSorter::~RankRadixSorter()
{
    if (m_Ranks != nullptr)
        HALVO_FREE(kMemGeometryTemp, m_Ranks);
    if (m_Ranks2 != nullptr)
        HALVO_FREE(kMemGeometryTemp, m_Ranks2);
}

// Sorts ranks, not keys, one byte at a time from the lowest. Each call with an unchanged n starts
// from the order the last call left, and the passes are stable, so sorting by a minor key and then
// by a major key gives a combined order. LinkSharedEdges depends on this.
void RankRadixSorter::Sort(const uint32_t* keys, uint32_t n, bool isSigned)
{
    if (n != m_Capacity)
    {
        // A new count starts from the identity order (ranks of another count would index past the keys).
        if (m_Ranks != nullptr)
            HALVO_FREE(kMemGeometryTemp, m_Ranks);
        if (m_Ranks2 != nullptr)
            HALVO_FREE(kMemGeometryTemp, m_Ranks2);
        const size_t bytes = sizeof(uint32_t) * (n != 0 ? n : 1);
        m_Ranks = static_cast<uint32_t*>(HALVO_MALLOC(kMemGeometryTemp, bytes));
        m_Ranks2 = static_cast<uint32_t*>(HALVO_MALLOC(kMemGeometryTemp, bytes));
        for (uint32_t i = 0; i < n; ++i)
            m_Ranks[i] = i;
        m_Capacity = n;
    }
    if (n == 0)
        return;

    // One scan fills all four histograms, since byte counts do not depend on the order of the
    // keys. The same scan tests whether the current ranks are already in order.
    uint32_t histogram[4][256];
    std::memset(histogram, 0, sizeof(histogram));
    bool sorted = true;
    uint32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        if (sorted && i > 0)
            sorted = isSigned ? static_cast<int32_t>(previous) <= static_cast<int32_t>(key) : previous <= key;
        previous = key;
        histogram[0][key & 0xFF]++;
        histogram[1][(key >> 8) & 0xFF]++;
        histogram[2][(key >> 16) & 0xFF]++;
        histogram[3][key >> 24]++;
    }
    if (sorted)
        return;

    uint32_t offsets[256];
    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* count = histogram[pass];
        // A pass whose byte is the same for every key would move nothing.
        const uint32_t firstByte = (keys[m_Ranks[0]] >> (pass * 8)) & 0xFF;
        // Keys below 65536 therefore need at most two passes.
        if (count[firstByte] == n)
            continue;
        if (pass == 3 && isSigned)
        {
            // Top bytes 128 to 255 mark negative keys, which must come first. With top bytes 0xFF,
            // 0x00 and 0x01 there is one negative: 0xFF goes to place 0, 0x00 to 1 and 0x01 to 2.
            uint32_t negatives = 0;
            for (int j = 128; j < 256; ++j)
                negatives += count[j];
            offsets[0] = negatives;
            for (int j = 0; j < 127; ++j)
                offsets[j + 1] = offsets[j] + count[j];
            offsets[128] = 0;
            for (int j = 128; j < 255; ++j)
                offsets[j + 1] = offsets[j] + count[j];
        }
        else
        {
            offsets[0] = 0;
            for (int j = 0; j < 255; ++j)
                offsets[j + 1] = offsets[j] + count[j];
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t r = m_Ranks[i];
            m_Ranks2[offsets[(keys[r] >> (pass * 8)) & 0xFF]++] = r;
        }
        // Swapping after each pass that ran leaves the result in m_Ranks however many were
        // skipped.
        std::swap(m_Ranks, m_Ranks2);
    }
}

// --- adjacency

template <class Index> bool TriangleAdjacency::BuildFrom(const Index* indices, uint32_t triangleCount)
{
    m_Triangles.clear();
    m_Edges.clear();
    // Links keep the triangle in 30 bits.
    if (triangleCount >= (1u << 30))
        return false;
    m_Triangles.resize_uninitialized(triangleCount);
    // Three edges a triangle stay below 3 * 2^30, which still fits the 32-bit counts and indices
    // used on them.
    m_Edges.resize_uninitialized(static_cast<size_t>(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        Triangle& tri = m_Triangles[t];
        tri.v[0] = a;
        tri.v[1] = b;
        tri.v[2] = c;
        tri.link[0] = tri.link[1] = tri.link[2] = kNoLink;
        // This order defines the edge slots 0, 1 and 2; EdgeSlot and DirectedEdgeSlot must use the
        // same numbering.
        const uint32_t pairs[3][2] = {{a, b}, {a, c}, {b, c}};
        for (int k = 0; k < 3; ++k)
        {
            Edge& edge = m_Edges[t * 3 + k];
            // Ordering the ends makes an edge equal in both directions, as neighbours with
            // matching winding run along it in opposite directions.
            edge.smaller = std::min(pairs[k][0], pairs[k][1]);
            edge.larger = std::max(pairs[k][0], pairs[k][1]);
            edge.triangle = t;
        }
    }
    return LinkSharedEdges();
}

bool TriangleAdjacency::Build(const uint32_t* indices, uint32_t triangleCount)
{
    return BuildFrom(indices, triangleCount);
}

bool TriangleAdjacency::Build(const uint16_t* indices, uint32_t triangleCount)
{
    return BuildFrom(indices, triangleCount);
}

// Sorts the edges by triangle, then smaller, then larger end, so equal edges become neighbours in
// rank order. Each run of equal edges is then closed: two triangles are linked, a single one is a
// border and keeps kNoLink, and a third makes the whole build fail.
bool TriangleAdjacency::LinkSharedEdges()
{
    const uint32_t n = static_cast<uint32_t>(m_Edges.size());
    if (n == 0)
        return true;
    dynamic_array<uint32_t> keys(kMemGeometryTemp);
    keys.resize_uninitialized(n);
    RankRadixSorter sorter;
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = m_Edges[i].triangle;
    sorter.Sort(keys.data(), n, true);
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = m_Edges[i].smaller;
    sorter.Sort(keys.data(), n, true);
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = m_Edges[i].larger;
    sorter.Sort(keys.data(), n, true);

    const uint32_t* ranks = sorter.GetRanks();
    uint32_t smaller = m_Edges[ranks[0]].smaller, larger = m_Edges[ranks[0]].larger;
    uint32_t on[2] = {m_Edges[ranks[0]].triangle, 0};
    uint32_t collected = 1;
    for (uint32_t i = 1; i < n; ++i)
    {
        const Edge& edge = m_Edges[ranks[i]];
        if (edge.smaller == smaller && edge.larger == larger)
        {
            // Three triangles on one edge have no strip order.
            if (collected == 2)
                return false;
            on[collected++] = edge.triangle;
            continue;
        }
        // A run is closed only when a different edge appears, so the last one is closed by the
        // return after the loop.
        if (collected == 2 && !LinkPair(on[0], on[1], smaller, larger))
            return false;
        smaller = edge.smaller;
        larger = edge.larger;
        on[0] = edge.triangle;
        collected = 1;
    }
    return collected != 2 || LinkPair(on[0], on[1], smaller, larger);
}

uint32_t TriangleAdjacency::EdgeSlot(uint32_t t, uint32_t a, uint32_t b) const
{
    const Triangle& tri = m_Triangles[t];
    const uint32_t pairs[3][2] = {{tri.v[0], tri.v[1]}, {tri.v[0], tri.v[2]}, {tri.v[1], tri.v[2]}};
    for (uint32_t k = 0; k < 3; ++k)
        if ((pairs[k][0] == a && pairs[k][1] == b) || (pairs[k][0] == b && pairs[k][1] == a))
            return k;
    return kNoSlot;
}

// Like EdgeSlot, but the edge must run from a to b in the triangle's winding, or from b to a when
// flip is set. The third side runs from v[2] to v[0], hence slot 1 for it.
uint32_t TriangleAdjacency::DirectedEdgeSlot(uint32_t t, uint32_t a, uint32_t b, bool flip) const
{
    const Triangle& tri = m_Triangles[t];
    const uint32_t from = flip ? b : a, to = flip ? a : b;
    if (tri.v[0] == from && tri.v[1] == to)
        return 0;
    if (tri.v[1] == from && tri.v[2] == to)
        return 2;
    if (tri.v[2] == from && tri.v[0] == to)
        return 1;
    return kNoSlot;
}

uint32_t TriangleAdjacency::ThirdVertex(uint32_t t, uint32_t a, uint32_t b) const
{
    const Triangle& tri = m_Triangles[t];
    for (int k = 0; k < 3; ++k)
        if (tri.v[k] != a && tri.v[k] != b)
            return tri.v[k];
    // A degenerate triangle has no third vertex; its last one keeps the strip well formed.
    return tri.v[2];
}

bool TriangleAdjacency::LinkPair(uint32_t t1, uint32_t t2, uint32_t a, uint32_t b)
{
    const uint32_t s1 = EdgeSlot(t1, a, b);
    const uint32_t s2 = EdgeSlot(t2, a, b);
    if (s1 == kNoSlot || s2 == kNoSlot)
        return false;
    // The top two bits hold the edge's slot in the other triangle, the low 30 its number: triangle
    // 5 by slot 2 is stored as 0x80000005.
    m_Triangles[t1].link[s1] = t2 | (s2 << 30);
    m_Triangles[t2].link[s2] = t1 | (s1 << 30);
    return true;
}

// --- the strip builder

namespace
{
class TriangleStripper
{
public:
    explicit TriangleStripper(const TriangleAdjacency& adjacency)
        : m_Adjacency(adjacency), m_Used(kMemGeometryTemp), m_Lengths(kMemGeometryTemp),
          m_Indices(kMemGeometryTemp), m_Stamp(0)
    {
        const uint32_t n = adjacency.GetTriangleCount();
        m_Used.resize_initialized(n, 0);
        for (int k = 0; k < 3; ++k)
        {
            m_Candidates[k].vertices.set_label(kMemGeometryTemp);
            m_Candidates[k].triangles.set_label(kMemGeometryTemp);
            m_Candidates[k].tags.set_label(kMemGeometryTemp);
            // A strip of n triangles has n + 2 vertices, and the winding fix in ChooseLongestStrip
            // may insert one more.
            m_Candidates[k].vertices.resize_uninitialized(static_cast<size_t>(n) + 5);
            m_Candidates[k].triangles.resize_uninitialized(static_cast<size_t>(n) + 2);
            // Candidate tags are stamps: a triangle is tagged for this start when its stamp is the start's,
            // so no start copies or clears the tags of every triangle.
            m_Candidates[k].tags.resize_initialized(n, 0);
        }
    }

    void Build(dynamic_array<uint32_t>& joined)
    {
        const uint32_t n = m_Adjacency.GetTriangleCount();
        dynamic_array<uint32_t> neighbours(kMemGeometryTemp);
        neighbours.resize_uninitialized(n);
        for (uint32_t t = 0; t < n; ++t)
        {
            const TriangleAdjacency::Triangle& tri = m_Adjacency.GetTriangle(t);
            neighbours[t] = (tri.link[0] != TriangleAdjacency::kNoLink) +
                            (tri.link[1] != TriangleAdjacency::kNoLink) +
                            (tri.link[2] != TriangleAdjacency::kNoLink);
        }
        // Triangles with the fewest neighbours start first, as they have the fewest ways to be
        // reached from another strip.
        RankRadixSorter sorter;
        sorter.Sort(neighbours.data(), n, true);
        const uint32_t* order = sorter.GetRanks();
        uint32_t done = 0, next = 0;
        while (done < n)
        {
            // next never moves back, since used triangles stay used. While done is below n an
            // unused triangle remains, so the search stops inside the array.
            while (m_Used[order[next]] != 0)
                ++next;
            done += ChooseLongestStrip(order[next]);
        }
        JoinStrips(joined);
    }

private:
    struct Candidate
    {
        dynamic_array<uint32_t> vertices;
        dynamic_array<uint32_t> triangles;
        dynamic_array<uint32_t> tags;
    };

    bool IsTagged(const Candidate& candidate, uint32_t t) const
    {
        // Stamps begin at 1, so the initial tag 0 matches no start.
        return m_Used[t] != 0 || candidate.tags[t] == m_Stamp;
    }

    // Starts on edge a, b of triangle t and keeps leaving through the two newest vertices until
    // there is no link, the neighbour is taken, or its winding does not fit. flip alternates
    // because every second strip triangle is wound the other way. From (0, 1, 2) the walk leaves
    // by 1, 2 and accepts (2, 1, 3), which runs from 2 to 1. Returns the vertex count, two more
    // than the triangles.
    uint32_t WalkStrip(uint32_t t, uint32_t a, uint32_t b, uint32_t* vertices, uint32_t* triangles,
                       Candidate& candidate, bool flip)
    {
        vertices[0] = a;
        vertices[1] = b;
        uint32_t count = 2;
        uint32_t current = t;
        for (;;)
        {
            const uint32_t c = m_Adjacency.ThirdVertex(current, a, b);
            vertices[count] = c;
            triangles[count - 2] = current;
            ++count;
            candidate.tags[current] = m_Stamp;
            const uint32_t slot = m_Adjacency.EdgeSlot(current, b, c);
            flip = !flip;
            if (slot == TriangleAdjacency::kNoSlot)
                break;
            const uint32_t link = m_Adjacency.GetTriangle(current).link[slot];
            if (link == TriangleAdjacency::kNoLink)
                break;
            const uint32_t neighbour = link & 0x3FFFFFFFu;
            if (IsTagged(candidate, neighbour) ||
                m_Adjacency.DirectedEdgeSlot(neighbour, b, c, flip) == TriangleAdjacency::kNoSlot)
                break;
            current = neighbour;
            a = b;
            b = c;
        }
        return count;
    }

    // Tries all three edges of t, extends each strip both ways, keeps the longest (the earliest on
    // a tie) and returns how many triangles it uses up.
    uint32_t ChooseLongestStrip(uint32_t t)
    {
        ++m_Stamp;
        const TriangleAdjacency::Triangle& tri = m_Adjacency.GetTriangle(t);
        const uint32_t starts[3][2] = {{tri.v[0], tri.v[1]}, {tri.v[2], tri.v[0]}, {tri.v[1], tri.v[2]}};
        uint32_t forward[3], total[3];
        for (int k = 0; k < 3; ++k)
        {
            Candidate& candidate = m_Candidates[k];
            uint32_t* v = candidate.vertices.data();
            uint32_t* tris = candidate.triangles.data();
            const uint32_t f = WalkStrip(t, starts[k][0], starts[k][1], v, tris, candidate, false);
            // Reversing puts t last, so the second walk can continue from its other side. That
            // walk writes t's three vertices again in the same places, hence the 3 subtracted from
            // the total: 6 forward and 5 backward vertices make 8, for 6 triangles.
            std::reverse(v, v + f);
            std::reverse(tris, tris + (f - 2));
            const uint32_t back =
                WalkStrip(t, v[f - 3], v[f - 2], v + (f - 3), tris + (f - 3), candidate, true);
            forward[k] = f;
            total[k] = f + back - 3;
        }
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (total[k] > total[best])
                best = k;
        Candidate& chosen = m_Candidates[best];
        uint32_t length = total[best];
        for (uint32_t i = 0; i + 2 < length; ++i)
            m_Used[chosen.triangles[i]] = 1;
        // Taken before the winding fix, whose repeated vertex adds no real triangle.
        const uint32_t produced = length - 2;
        uint32_t* v = chosen.vertices.data();
        // After the reversal t reads backwards, which is right only on an odd position. It sits at
        // forward - 3, so an odd forward count means the whole strip is wound wrongly. Three or
        // four vertices are mended by swapping two.
        if ((forward[best] & 1) != 0)
        {
            if (length == 3 || length == 4)
                std::swap(v[1], v[2]);
            else
            {
                // Reversing an odd number of vertices flips every winding. With an even number the
                // positions change parity too and cancel the flip, so the first vertex is doubled
                // to shift everything by one: six vertices become seven.
                std::reverse(v, v + length);
                if (((length - forward[best]) & 1) != 0)
                {
                    std::memmove(v + 1, v, length * sizeof(uint32_t));
                    ++length;
                }
            }
        }
        m_Lengths.push_back(length);
        const size_t base = m_Indices.size();
        m_Indices.resize_uninitialized(base + length, true);
        std::memcpy(m_Indices.data() + base, v, length * sizeof(uint32_t));
        return produced;
    }

    void JoinStrips(dynamic_array<uint32_t>& joined)
    {
        joined.clear();
        // Each joint adds at most three vertices: the last one before it, the first one after it,
        // and one for parity.
        joined.reserve(m_Indices.size() + m_Lengths.size() * 3);
        const uint32_t* strip = m_Indices.data();
        const uint32_t* previousEnd = nullptr;
        for (size_t i = 0; i < m_Lengths.size(); ++i)
        {
            uint32_t length = m_Lengths[i];
            const uint32_t* begin = strip;
            // Advanced by the stored length, before the joint may drop a vertex from this strip.
            strip += length;
            if (i > 0)
            {
                // Repeating both ends makes every triangle across the joint degenerate. Joining 0
                // 1 2 and 4 5 6 gives 0 1 2 2 4 4 4 5 6, with the second strip starting at
                // position 6.
                joined.push_back(previousEnd[-1]);
                joined.push_back(begin[0]);
                // The joint must leave the next strip on an even position to keep its winding.
                if ((joined.size() & 1) != 0)
                {
                    // A strip that already begins with a doubled vertex is mended by dropping one
                    // copy, which saves two indices over adding another.
                    if (length > 1 && begin[1] == begin[0])
                    {
                        ++begin;
                        --length;
                    }
                    else
                        joined.push_back(begin[0]);
                }
            }
            joined.resize_uninitialized(joined.size() + length);
            std::memcpy(joined.data() + joined.size() - length, begin, length * sizeof(uint32_t));
            previousEnd = strip;
        }
    }

    const TriangleAdjacency& m_Adjacency;
    // Set to 1 once a triangle belongs to a kept strip; tags of rejected candidates simply expire
    // with the next stamp.
    dynamic_array<uint8_t> m_Used;
    // Vertex counts of the kept strips, in the order they lie end to end in m_Indices.
    dynamic_array<uint32_t> m_Lengths;
    dynamic_array<uint32_t> m_Indices;
    Candidate m_Candidates[3];
    uint32_t m_Stamp;
};
} // namespace

// Indices left over after the last whole triangle are ignored, and an empty list succeeds with an
// empty strip. out is replaced only at the end, so it keeps its contents when the result is false,
// as when three triangles share an edge.
bool StripifyTriangles(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& out)
{
    const size_t triangleCount = indexCount / 3;
    if (triangleCount >= (1u << 30))
        return false;
    TriangleAdjacency adjacency;
    if (!adjacency.Build(triangles, static_cast<uint32_t>(triangleCount)))
        return false;
    TriangleStripper stripper(adjacency);
    dynamic_array<uint32_t> joined(kMemGeometry);
    stripper.Build(joined);
    joined.shrink_to_fit();
    out.swap(joined);
    return true;
}
