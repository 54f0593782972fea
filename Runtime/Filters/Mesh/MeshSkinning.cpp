#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "core-math/Vector3.h"

namespace
{
bool IsDeformable(const SkinMeshInfo& info)
{
    if (info.inVertices == nullptr || info.outVertices == nullptr || info.compactSkin == nullptr ||
        info.cachedPose == nullptr || info.vertexCount <= 0 || info.boneCount <= 0)
        return false;
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return false;
    // Every channel must fit inside both strides.
    int needed = 12;
    if (info.normalOffset >= 0)
        needed = std::max(needed, info.normalOffset + 12);
    if (info.tangentOffset >= 0)
        needed = std::max(needed, info.tangentOffset + 16);
    if (info.inStride < needed || info.outStride < needed)
        return false;
    for (int v = 0; v < info.vertexCount; ++v)
    {
        const BoneInfluence& influence = info.compactSkin[v];
        for (int b = 0; b < info.bonesPerVertex; ++b)
        {
            if (influence.boneIndex[b] < 0 || influence.boneIndex[b] >= info.boneCount)
                return false;
        }
    }
    return true;
}

// The weighted sum of the vertex's bone matrices.
void BlendMatrix(const SkinMeshInfo& info, const BoneInfluence& influence, float out[16])
{
    std::memset(out, 0, sizeof(float) * 16);
    for (int b = 0; b < info.bonesPerVertex; ++b)
    {
        const float weight = influence.weight[b];
        if (weight == 0.0f)
            continue;
        const float* bone = info.cachedPose[influence.boneIndex[b]].GetPtr();
        for (int i = 0; i < 16; ++i)
            out[i] += weight * bone[i];
    }
}

void TransformPoint(const float m[16], const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[r + 4] * p[1] + m[r + 8] * p[2] + m[r + 12];
}

void TransformDirection(const float m[16], const float* d, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * d[0] + m[r + 4] * d[1] + m[r + 8] * d[2];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 0.0f)
    {
        for (int r = 0; r < 3; ++r)
            out[r] /= length;
    }
}
} // namespace

void InitSkinMeshInfo(SkinMeshInfo& info)
{
    std::memset(&info, 0, sizeof(info));
    info.normalOffset = -1;
    info.tangentOffset = -1;
}

bool AllocateSkinningBoneMatrices(SkinMeshInfo& info, int count)
{
    if (count <= 0)
        return false;
    void* memory = HALVO_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * static_cast<size_t>(count), 16);
    if (memory == nullptr)
        return false;
    Matrix4x4f* matrices = static_cast<Matrix4x4f*>(memory);
    for (int i = 0; i < count; ++i)
        new (&matrices[i]) Matrix4x4f();
    info.cachedPose = matrices;
    info.boneCount = count;
    return true;
}

int SkinMeshJob(void* userData)
{
    const SkinMeshInfo* info = static_cast<const SkinMeshInfo*>(userData);
    if (info == nullptr || !IsDeformable(*info))
        return 0;
    for (int v = 0; v < info->vertexCount; ++v)
    {
        const uint8_t* in = info->inVertices + static_cast<size_t>(v) * static_cast<size_t>(info->inStride);
        uint8_t* out = info->outVertices + static_cast<size_t>(v) * static_cast<size_t>(info->outStride);
        float matrix[16];
        BlendMatrix(*info, info->compactSkin[v], matrix);

        float source[4];
        float result[4];
        std::memcpy(source, in, 12);
        TransformPoint(matrix, source, result);
        std::memcpy(out, result, 12);
        if (info->normalOffset >= 0)
        {
            std::memcpy(source, in + info->normalOffset, 12);
            TransformDirection(matrix, source, result);
            std::memcpy(out + info->normalOffset, result, 12);
        }
        if (info->tangentOffset >= 0)
        {
            std::memcpy(source, in + info->tangentOffset, 16);
            TransformDirection(matrix, source, result);
            result[3] = source[3];
            std::memcpy(out + info->tangentOffset, result, 16);
        }
    }
    return 1;
}

namespace
{
Vector3f ReadVector3(const StridedVector3& view, uint32_t i)
{
    Vector3f v;
    std::memcpy(&v, view.data + i * view.stride, sizeof(v));
    return v;
}
} // namespace

StridedVector3 CalculateVertexNormals(StridedVector3 positions, const uint32_t* triangles,
                                      uint32_t vertexCount, uint32_t triangleCount, StridedVector3 normals)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(normals.data + v * normals.stride, &zero, sizeof(zero));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = triangles + t * 3;
        // A triangle naming a vertex past the count would write outside the normals.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount)
            continue;
        const Vector3f p0 = ReadVector3(positions, tri[0]);
        // Not normalised: larger faces weigh more.
        const Vector3f face = Cross(ReadVector3(positions, tri[1]) - p0, ReadVector3(positions, tri[2]) - p0);
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f sum = ReadVector3(normals, tri[k]) + face;
            std::memcpy(normals.data + tri[k] * normals.stride, &sum, sizeof(sum));
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        Vector3f n = ReadVector3(normals, v);
        const float s = n.x * n.x + n.y * n.y + n.z * n.z;
        if (s != 0.0f)
            n = n * (1.0f / std::sqrt(s));
        std::memcpy(normals.data + v * normals.stride, &n, sizeof(n));
    }
    StridedVector3 end = {normals.data + vertexCount * normals.stride, normals.stride};
    return end;
}
