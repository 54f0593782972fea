#pragma once
// The input layout of the mesh-cooking fuzzer, shared with its seed writer. The first byte picks the
// mode:
//   0 a mesh description: a flags byte (kFuzzMeshConvex, kFuzzMesh16Bit, kFuzzMeshFlip, kFuzzMeshHuge),
//     vertex and triangle counts (16-bit each), then the points (three floats) and the indices (three
//     16- or 32-bit) as far as the bytes go; cooked, made into a kit mesh and used in a scene;
//   1 cooked bytes: stored into a stream in slices (the next byte is the slice length) and read back as a
//     triangle mesh and as a convex mesh;
//   2 stream operations: one byte each (op in the low 3 bits) with its operands, checked against a plain
//     model of the bytes written; bit 7 of the mode byte starts the stream on a 64-byte caller buffer.

#include <cstdint>

enum FuzzMeshMode
{
    kFuzzMeshDescription = 0,
    kFuzzMeshCookedBytes = 1,
    kFuzzMeshStreamOps = 2,
};

enum FuzzMeshFlag
{
    kFuzzMeshConvex = 1,
    kFuzzMesh16Bit = 2,
    kFuzzMeshFlip = 4,
    // The points and triangles repeated, shifted, up to 65535 vertices.
    kFuzzMeshHuge = 8,
};

enum FuzzStreamOp
{
    kFuzzStoreByte = 0,
    kFuzzStoreWord = 1,
    kFuzzStoreDword = 2,
    kFuzzStoreDouble = 3,
    kFuzzStoreBlock = 4, // length byte, then up to that many bytes
    kFuzzReadValues = 5, // byte, word, dword, float and double in turn
    kFuzzReadBlock = 6,  // length byte (times 64 when bit 7 of the op byte is set)
    kFuzzStoreLarge = 7, // a length byte times 64 of a repeated byte
};
