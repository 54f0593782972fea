#pragma once
// The classes the serialized-file fuzzer registers and the field layouts their transfers read. The seed
// generator writes objects in exactly these layouts, so valid seeds reach the transfers' deeper paths
// (arrays of strings, of pointers, of compounds) instead of stopping at the first field.

#include <cstdint>

namespace FuzzSeedClasses
{
enum : int16_t
{
    // "Texture2D": SInt32, float, bool, UInt8, align, SInt16, align, double, SInt64, UInt32.
    kScalarsClassID = 28,
    // "Mesh": string, align, vector<string> (each element aligned), vector<SInt32>, vector<float>,
    // vector<UInt8>, align.
    kStringsClassID = 43,
    // "GameObject": PPtr, vector<PPtr>, vector<{SInt32, PPtr, string, align}>.
    kPointersClassID = 1,
    // "MonoBehaviour": SInt32, PPtr, string, align (a layout mismatch has its own message).
    kScriptClassID = 114,
    // "Component": registered abstract, so it is never produced.
    kAbstractClassID = 2,
    // Never registered.
    kUnknownClassID = 200,
};
} // namespace FuzzSeedClasses
