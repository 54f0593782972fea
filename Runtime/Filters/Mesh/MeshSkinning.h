#pragma once
// CPU skinning: the job record a skinned mesh renderer fills and hands to GfxDevice::SkinMesh, and the
// code that runs it (on a job scheduler worker, or directly). The source vertices and weights belong to
// the caller and must stay alive until GfxDevice::EndSkinning; the bone matrices are the record's own
// buffer, freed by ReleaseSkinJob. Also the vertex normals of a triangle list.

#include <cstddef>
#include <cstdint>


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

// One skinning job: where the skin stream is, how it is laid out, which influence records and bone
// matrices to use and where to write. The preparer fills it on the main thread; the device copies it.
// Positions are the first three floats of a vertex; normals (3 floats) and tangents (4) sit at their
// offsets; every skinned channel is a full-precision float.
struct SkinJob
{
    int bonesPerVertex;      // 1, 2 or 4
    const void* influences;  // one record a vertex: SInt32; {w0, w1, i0, i1}; BoneInfluence
    int boneCount;
    const uint8_t* inVertices;
    uint8_t* outVertices;    // set by whoever owns the output
    int inStride;
    int outStride;
    int copyOffset;          // a range copied unchanged, copySize / 4 words
    int copySize;
    int normalOffset;
    int tangentOffset;
    bool skinNormals;
    bool skinTangents;
    int vertexCount;
    float* boneMatrices;     // boneCount matrices, 64-byte aligned, owned by the job
};

// Every field zero, false or null.
void ClearSkinJob(SkinJob& job);
// boneMatrices = n matrices, 64-byte aligned, skinning label (null for n <= 0).
void AllocateSkinJobBoneMatrices(SkinJob& job, int n);
// Frees boneMatrices when set (and clears the field).
void ReleaseSkinJob(SkinJob& job);

// Runs a job on the calling thread: the vector kernels when the stream has their exact packed float
// layout, else the portable loops over the job's strides and offsets. A record whose strides, offsets or
// copy range do not fit its channels, that lacks a buffer, or has a bone count other than 1, 2 or 4 writes
// nothing. Bone indices are the preparer's to check (every one below boneCount).
void RunSkinJob(const SkinJob& job);
// False (nothing written) when the job is not for the kernels: tangents without normals, or a layout
// other than the packed one. Does not check the record; RunSkinJob does.
bool RunSkinJobVector(const SkinJob& job);
void RunSkinJobPortable(const SkinJob& job);
// The job-scheduler entry: userData is a SkinJob; runs it and answers 0.
int SkinJobEntry(void* userData);
// True when the record's strides, offsets, copy range and buffers fit its channels (see RunSkinJob).
bool IsSkinJobRunnable(const SkinJob& job);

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
