#pragma once
// The engine's own occlusion tome: one little-endian block of 32-bit words, read in place.
//   magic "HOCT" (0x54434F48), version 1, object count N, view-cell count C, gate count G (0: no gates),
//   N user ids (each >= 0, no two alike),
//   C visibility sets of ceil(N / 32) words each; bit i of a set is object i (bits from N on stay 0),
//   CRC-32 (the zlib polynomial) of every byte before it.
// docs/occlusion-tomes.md describes it for tools. Plain functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OcclusionTomeFormat
{
const uint32_t kMagic = 0x54434F48u;
const uint32_t kVersion = 1;
const size_t kHeaderWords = 5;
// Limits that keep every size inside 32 bits and a results list inside what a scene can hold.
const uint32_t kMaxObjects = 1u << 20;
const uint32_t kMaxViewCells = 1u << 16;
const uint32_t kMaxGates = 1u << 16;

inline size_t WordsPerSet(uint32_t objectCount)
{
    return (static_cast<size_t>(objectCount) + 31) / 32;
}

// Bytes of a tome with these counts; 0 when a count is past its limit.
size_t GetTomeByteSize(uint32_t objectCount, uint32_t viewCellCount);

uint32_t ComputeCRC(const uint8_t* bytes, size_t count);

// Checks every rule above; on failure says which one in why (when given).
bool Validate(const uint8_t* bytes, size_t count, std::string* why);
} // namespace OcclusionTomeFormat
