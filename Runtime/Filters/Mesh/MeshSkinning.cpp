/*
 * Moves vertices by blended bone matrices, and separately builds vertex normals from triangles.
 * RunSkinJob checks a job, offers it to the packed-layout kernels in RunSkinJobVector, and falls
 * back to the portable loop when they decline. The portable loop takes strides, channel offsets
 * and an extra copied range from the job. The matrix array has its own allocate and release calls
 * around the run, and it must be filled in between. CalculateVertexNormals shares no state with
 * the jobs.
 */
#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/SkinBlend.h"
#include "Runtime/Filters/Mesh/VertexKernels.h"
#include "core-math/Vector3.h"

// Zeroing also forgets boneMatrices without freeing it, so a job that owns an array goes through
// ReleaseSkinJob first.
void ClearSkinJob(SkinJob& job)
{
    std::memset(&job, 0, sizeof(job));
}

// Each matrix is 16 floats, so 3 bones take 192 bytes. The contents are left unset, and any
// earlier pointer is overwritten. The 64-byte alignment more than meets the 16 bytes
// RunSkinJobVector asks for.
void AllocateSkinJobBoneMatrices(SkinJob& job, int n)
{
    job.boneMatrices =
        n > 0 ? static_cast<float*>(HALVO_MALLOC_ALIGNED(kMemSkinning, sizeof(float) * 16 * static_cast<size_t>(n), 64))
              : nullptr;
}

void ReleaseSkinJob(SkinJob& job)
{
    if (job.boneMatrices == nullptr)
        return;
    HALVO_FREE(kMemSkinning, job.boneMatrices);
    // Cleared so that a second release does nothing.
    job.boneMatrices = nullptr;
}

namespace
{
// A channel of size bytes at offset lies inside a vertex of stride bytes.
inline bool Fits(int offset, int size, int stride)
{
    // Subtracting from the stride avoids overflow in offset + size. A 16-byte tangent at offset 24
    // fits a stride of 40 (24 <= 24) but not one of 36 (24 <= 20 fails).
    return offset >= 0 && size >= 0 && offset <= stride - size;
}
} // namespace

bool IsSkinJobRunnable(const SkinJob& job)
{
    if (job.bonesPerVertex != 1 && job.bonesPerVertex != 2 && job.bonesPerVertex != 4)
        return false;
    if (job.influences == nullptr || job.inVertices == nullptr || job.outVertices == nullptr ||
        job.boneMatrices == nullptr || job.vertexCount <= 0 || job.boneCount <= 0)
        return false;
    // Positions have no offset field: they are the first 12 bytes of each vertex, on both sides.
    if (!Fits(0, 12, job.inStride) || !Fits(0, 12, job.outStride))
        return false;
    if (job.skinNormals && (!Fits(job.normalOffset, 12, job.inStride) || !Fits(job.normalOffset, 12, job.outStride)))
        return false;
    // Tangents are read only together with normals, but an offset that does not fit is a broken record.
    if (job.skinTangents &&
        (!Fits(job.tangentOffset, 16, job.inStride) || !Fits(job.tangentOffset, 16, job.outStride)))
        return false;
    // 256 is the size of the stack buffer that SkinGeneric copies this range through, so the two
    // have to change together.
    if (job.copySize > 256 || (job.copySize != 0 && (!Fits(job.copyOffset, job.copySize, job.inStride) ||
                              !Fits(job.copyOffset, job.copySize, job.outStride))))
        return false;
    return true;
}

// Each false return comes before any output is written, so the caller can still run the portable
// path on the same job.
bool RunSkinJobVector(const SkinJob& job)
{
    // No kernel set covers tangents without normals. The portable path takes such a job and skins
    // positions only.
    if (job.skinTangents && !job.skinNormals)
        return false;
    const int set = job.skinTangents ? kKernelPositionNormalTangent
                                     : (job.skinNormals ? kKernelPositionNormal : kKernelPosition);
    // The kernels read no strides or offsets: only the exact packed float layout is theirs.
    const int size = GetSkinKernelVertexSize(set);
    if (job.inStride != size || job.outStride != size || job.copySize != 0)
        return false;
    // Packed order is position at byte 0, normal at 12 and tangent at 24.
    if (job.skinNormals && job.normalOffset != 12)
        return false;
    if (job.skinTangents && job.tangentOffset != 24)
        return false;
    if ((reinterpret_cast<uintptr_t>(job.boneMatrices) & 15u) != 0 ||
        (set != kKernelPosition && (reinterpret_cast<uintptr_t>(job.inVertices) & 7u) != 0))
        return false;

    const char* matrices = reinterpret_cast<const char*>(job.boneMatrices);
    // The prefetch is capped at 4096 bytes: 20 bones touch 1280 bytes, while 100 bones stop at
    // 4096 instead of 6400.
    const int matrixBytes = job.boneCount * 64 < 4096 ? job.boneCount * 64 : 4096;
    for (int offset = 0; offset < matrixBytes; offset += 32)
        __builtin_prefetch(matrices + offset);
    // Starts at the second vertex and stays within the last one. Ten vertices of 24 bytes give 216
    // bytes, and a single vertex gives none.
    const int ahead = (job.vertexCount - 1) * job.inStride < 512 ? (job.vertexCount - 1) * job.inStride : 512;
    for (int offset = 0; offset < ahead; offset += 32)
        __builtin_prefetch(job.inVertices + job.inStride + offset);

    const uint8_t* end = job.inVertices + static_cast<size_t>(job.vertexCount) * static_cast<size_t>(size);
    if (SkinVerticesFunc kernel = GetSkinVerticesKernel(job.bonesPerVertex, set))
        kernel(job.boneMatrices, job.inVertices, end, job.influences, job.outVertices);
    return true;
}

namespace
{
// Applies only the 3x3 part, since a direction has no position to translate. The result is not
// normalised, so scale in the matrix changes its length. With four components the last one passes
// through unchanged.
inline void SkinDirectionAt(const float m[12], const uint8_t* in, uint8_t* out, int components)
{
    float d[4];
    std::memcpy(d, in, sizeof(float) * static_cast<size_t>(components));
    float r[4];
    for (int i = 0; i < 3; ++i)
        r[i] = (m[i] * d[0] + m[3 + i] * d[1]) + m[6 + i] * d[2];
    r[3] = d[3];
    std::memcpy(out, r, sizeof(float) * static_cast<size_t>(components));
}

template <int Bones, bool Normals, bool Tangents> void SkinGeneric(const SkinJob& job)
{
    // Bytes per influence record: 4 for one bone, 16 for two, 32 for four.
    const size_t record = Bones == 1 ? 4 : Bones * 8;
    const uint8_t* influence = static_cast<const uint8_t*>(job.influences);
    const int copyWords = job.copySize / 4;
    for (int v = 0; v < job.vertexCount; ++v, influence += record)
    {
        const uint8_t* in = job.inVertices + static_cast<size_t>(v) * static_cast<size_t>(job.inStride);
        uint8_t* out = job.outVertices + static_cast<size_t>(v) * static_cast<size_t>(job.outStride);
        __builtin_prefetch(in + 256);
        float m[12];
        BlendSkinMatrix<Bones>(job.boneMatrices, influence, m);
        float p[3];
        std::memcpy(p, in, 12);
        float r[3];
        // The blended matrix is stored by columns, with the translation in m[9] to m[11]. For the
        // point (1, 0, 0), r[0] comes to m[0] + m[9].
        for (int i = 0; i < 3; ++i)
            r[i] = ((m[i] * p[0] + m[3 + i] * p[1]) + m[6 + i] * p[2]) + m[9 + i];
        // Read everything of the vertex before writing, so an in-place job is still right.
        uint8_t copy[256];
        if (copyWords > 0)
            std::memcpy(copy, in + job.copyOffset, static_cast<size_t>(copyWords) * 4);
        uint8_t normal[12];
        uint8_t tangent[16];
        if (Normals)
            SkinDirectionAt(m, in + job.normalOffset, normal, 3);
        if (Tangents)
            SkinDirectionAt(m, in + job.tangentOffset, tangent, 4);
        std::memcpy(out, r, 12);
        if (Normals)
            std::memcpy(out + job.normalOffset, normal, 12);
        if (Tangents)
            std::memcpy(out + job.tangentOffset, tangent, 16);
        if (copyWords > 0)
            std::memcpy(out + job.copyOffset, copy, static_cast<size_t>(copyWords) * 4);
    }
}

// Turns the job's flags into template arguments, so the vertex loop does not test them at run
// time.
template <int Bones> void SkinPortableFor(const SkinJob& job)
{
    if (job.skinNormals && job.skinTangents)
        SkinGeneric<Bones, true, true>(job);
    else if (job.skinNormals)
        SkinGeneric<Bones, true, false>(job);
    else
        SkinGeneric<Bones, false, false>(job);
}
} // namespace

void RunSkinJobPortable(const SkinJob& job)
{
    switch (job.bonesPerVertex)
    {
    case 1:
        SkinPortableFor<1>(job);
        break;
    case 2:
        SkinPortableFor<2>(job);
        break;
    case 4:
        SkinPortableFor<4>(job);
        break;
    default:
        break;
    }
}

// A job that fails the check is dropped without a message and its output stays as it was.
void RunSkinJob(const SkinJob& job)
{
    if (!IsSkinJobRunnable(job))
        return;
    if (!RunSkinJobVector(job))
        RunSkinJobPortable(job);
}

int SkinJobEntry(void* userData)
{
    if (userData != nullptr)
        RunSkinJob(*static_cast<const SkinJob*>(userData));
    return 0;
}

namespace
{
// Copied bytewise because a strided view does not promise an address aligned for floats.
Vector3f ReadVector3(const StridedVector3& view, uint32_t i)
{
    Vector3f v;
    std::memcpy(&v, view.data + i * view.stride, sizeof(v));
    return v;
}
} // namespace

// Adds each triangle's face normal to its three corners, then scales every sum to length one. The
// output is cleared first, so it must not overlap the positions. Returns a view just past the last
// normal written.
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
        // The cross product's length is twice the triangle's area: perpendicular edges of 2 and 3
        // add a vector of length 6 to each corner.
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
        // A vertex that no triangle uses, or whose faces cancel out, keeps a zero normal instead
        // of dividing by zero.
        if (s != 0.0f)
            n = n * (1.0f / std::sqrt(s));
        std::memcpy(normals.data + v * normals.stride, &n, sizeof(n));
    }
    StridedVector3 end = {normals.data + vertexCount * normals.stride, normals.stride};
    return end;
}
