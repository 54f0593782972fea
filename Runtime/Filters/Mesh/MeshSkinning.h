#pragma once
// One skinned mesh's deformation as a job: the record a skinned mesh renderer fills and hands to
// GfxDevice::SkinMesh, and the job function that runs it on a job scheduler worker. The source vertices
// and weights belong to the caller and must stay alive until GfxDevice::EndSkinning; the bone matrices
// are the record's own buffer, freed by SkinnedMeshRenderer::ReleaseSkinningJob.

#include <cstddef>
#include <cstdint>

#include "core-math/Matrix4x4.h"

// Up to four bones a vertex; unused slots weigh 0.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    // Four weights then four indices, as in memory: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kIndices[] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]",
                                               "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kIndices[i]);
    }
};

struct SkinMeshInfo
{
    // Vertices with a float3 position at offset 0 and, when their offsets are not -1, a float3 normal and
    // a float4 tangent; the destination has the same layout at its own stride.
    const uint8_t* inVertices;
    uint8_t* outVertices;
    int32_t inStride;
    int32_t outStride;
    int32_t vertexCount;
    int32_t normalOffset;
    int32_t tangentOffset;
    // One a vertex; bonesPerVertex is 1, 2 or 4.
    const BoneInfluence* compactSkin;
    int32_t bonesPerVertex;
    // Bone-to-world matrices (each bone's pose times its bind pose); owned, 16-byte aligned.
    Matrix4x4f* cachedPose;
    int32_t boneCount;
};

// A zeroed record with normal and tangent offsets -1.
void InitSkinMeshInfo(SkinMeshInfo& info);
// Gives the record a bone-matrix buffer of count matrices (identity); false when count is not positive.
bool AllocateSkinningBoneMatrices(SkinMeshInfo& info, int count);

// The job function (JobFunc): userData is the SkinMeshInfo. A record that does not describe a valid
// deformation (no memory, bad counts, strides too small for the channels, influences naming bones that
// do not exist) writes nothing and answers 0; a deformed mesh answers 1.
int SkinMeshJob(void* userData);

// A strided view of three-float entries: entry i at data + i * stride.
struct StridedVector3
{
    uint8_t* data;
    size_t stride;
};

// Vertex normals from a triangle list (three indices a triangle, each below vertexCount): the area-weighted
// sum of the faces at each vertex, normalised; a vertex on no face gets (0, 0, 0). Answers the normals
// view advanced past the last vertex.
StridedVector3 CalculateVertexNormals(StridedVector3 positions, const uint32_t* triangles,
                                      uint32_t vertexCount, uint32_t triangleCount, StridedVector3 normals);
