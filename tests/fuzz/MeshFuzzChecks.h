#pragma once
// What the mesh fuzzers hold every mesh to, whatever bytes or calls made it: submeshes follow each other
// through the index buffer, every index names a vertex, the skin is empty or one record a vertex, and the
// channels lie inside the vertex block. A broken invariant aborts.

#include <cstdlib>

#include "Runtime/Filters/Mesh/Mesh.h"

namespace fuzzmesh
{
inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void CheckInvariants(const Mesh& mesh)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    uint64_t expected = 0;
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& sub = mesh.GetSubMesh(i);
        Require(sub.firstByte == expected);
        expected += 2ull * sub.indexCount;
        Require(sub.topology >= 0 && sub.topology <= 5);
    }
    const Mesh::IndexContainer& indices = mesh.GetIndexBuffer();
    // A released CPU copy leaves the submeshes without their bytes; nothing else may.
    Require(indices.empty() || indices.size() == expected);
    const uint16_t* values = reinterpret_cast<const uint16_t*>(indices.data());
    for (size_t i = 0; i < indices.size() / 2; ++i)
        Require(values[i] < vertexCount);
    Require(mesh.GetSkin().empty() || mesh.GetSkin().size() == vertexCount);
    const VertexData& data = mesh.GetVertexData();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        const ChannelInfo& channel = data.GetChannel(c);
        const StreamInfo& stream = data.GetStream(channel.stream);
        Require(channel.format <= 3 && channel.dimension >= 1 && channel.dimension <= 4);
        Require(channel.offset + channel.dimension * GetChannelFormatSize(channel.format) <= stream.stride);
        Require(vertexCount == 0 ||
                stream.offset + uint64_t(stream.stride) * vertexCount <= data.GetDataSize());
    }
}
} // namespace fuzzmesh
