#pragma once
// Vertex kernels over plain float arrays: the matrix-array products that build skin matrices, the nine
// skinning kernels and the eighteen batching transform kernels, each with a scalar twin that does the
// same operations in the same order (the tests hold the two to equal bits), and the bounds helpers for
// batches of line segments. Pure computation on caller memory: no allocation, no state, any thread.
//
// Matrices are 16 floats column by column (row r, column c at 4c + r). Products are separate multiplies
// and adds in the documented order; the units build with -ffp-contract=off so no compiler fuses them.
// On x86-64 the vector forms are SSE2 (the baseline, no dispatch); elsewhere they are the scalar twins.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/AABB.h"

// out[i] = a[i] x b[i] for i below count (count >= 1). out may be a or b.
void MultiplyMatrixArrays4x4(const float* a, const float* b, float* out, size_t count);
// out[i] = base x (a[i] x b[i]), the inner product first.
void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, size_t count);
void MultiplyMatrixArrayWithBase4x4Scalar(const float* base, const float* a, const float* b, float* out,
                                          size_t count);

// Channel sets of the kernels, also the row order of the transform table.
enum VertexKernelChannels
{
    kKernelPositionNormalTangent = 0,
    kKernelPositionNormal = 1,
    kKernelPosition = 2,
    kKernelChannelSetCount = 3,
};

// Bytes one vertex of a set takes in a skin stream (input and output alike): 40, 24 or 12.
int GetSkinKernelVertexSize(int channelSet);

// A skinning kernel: the vertices from inBegin to inEnd (a whole number of packed records, at least one),
// one influence record each (SInt32 index; {w0, w1, i0, i1}; {w[4], i[4]}), written packed to out.
// boneMatrices 16-byte aligned, every index below the matrix count, input of the sets with normals 8-byte
// aligned. Writes exactly the output records of those vertices.
typedef void (*SkinVerticesFunc)(const float* boneMatrices, const uint8_t* inBegin, const uint8_t* inEnd,
                                 const void* influences, uint8_t* out);

// Kernel for bones per vertex 1, 2 or 4 and a channel set; null for any other count.
SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, int channelSet);
SkinVerticesFunc GetSkinVerticesScalarKernel(int bonesPerVertex, int channelSet);

// A batching transform kernel: for each vertex from inBegin to inEnd (stride inStride, at least one), the
// position at the input pointer, the normal right after it, k extra 32-bit words at extra and the tangent
// at tangent (the tangent row only; the others ignore it), all advanced by inStride. Output packed:
// position, normal, k words, tangent.
typedef void (*TransformVerticesFunc)(const uint8_t* inBegin, const uint8_t* inEnd, const uint8_t* extra,
                                      const float* matrix, uint8_t* out, int inStride, const uint8_t* tangent);

enum
{
    kTransformKernelEntries = 8, // k = 0 .. 5, then two empty entries
    kTransformKernelMaxExtra = 5,
};

// Rows: tangent set, normal set, position set (VertexKernelChannels); entries 6 and 7 are null.
extern const TransformVerticesFunc kTransformVerticesKernels[kKernelChannelSetCount][kTransformKernelEntries];
extern const TransformVerticesFunc kTransformVerticesScalarKernels[kKernelChannelSetCount][kTransformKernelEntries];

// Output bytes per vertex of a transform kernel: 12, 24 or 40 plus 4k.
int GetTransformKernelVertexSize(int channelSet, int extraWords);

// One segment of a batch; the id is the caller's.
struct SegmentRecord
{
    int32_t id;
    float start[3];
    float end[3];
};

// Min-max box of the start and end points; an empty batch gives (+inf; -inf). A coordinate replaces a
// bound only when strictly beyond it, so NaN never enters the box.
void ComputeSegmentBatchBounds(const dynamic_array<SegmentRecord>& batch, float outMin[3], float outMax[3]);
// True at the first box the segment's own box overlaps; false for count 0.
bool SegmentBoundsIntersectAny(const SegmentRecord& segment, const AABB* boxes, size_t count);
