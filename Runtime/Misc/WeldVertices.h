#pragma once
// Merging vertices of identical position in a 16-bit indexed triangle list, so collision data holds each
// position once. Works on the caller's arrays in place; any thread, one call per set of arrays at a time.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

class Vector3f;

enum
{
    // 16-bit indices reach this many vertices.
    kWeldVerticesMaxVertexCount = 0x10000,
};

// Answers true when positions were merged: vertices shortened to the unique ones (first copy kept, in
// order), every index rewritten and remap[i] the new index of input vertex i. Answers false with vertices
// and indices untouched when every position is already unique (remap the identity), and also, with an
// error logged and remap emptied, for more vertices than 16-bit indices hold or an index past the end.
// Positions compare as floats: +0 and -0 merge, NaN never does.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);
