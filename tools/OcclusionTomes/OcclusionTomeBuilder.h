#pragma once
// Builds occlusion tomes in the engine's format (Runtime/Camera/OcclusionTomeFormat.h) for tests, fuzz
// seeds and level tools. The builder writes what it is given, so tests can also make broken tomes.

#include <cstdint>
#include <vector>

struct OcclusionTomeDescription
{
    // One user id per object (the index into the scene settings' renderer list).
    std::vector<int32_t> userIDs;
    // Per view cell, the indices of the objects it sees.
    std::vector<std::vector<int>> viewCells;
    uint32_t gateCount = 0;
};

// A valid tome when the description is (ids unique and >= 0, indices below the object count).
std::vector<uint8_t> BuildOcclusionTome(const OcclusionTomeDescription& description);

// Rewrites the trailing checksum after a test changed other bytes.
void ResealOcclusionTome(std::vector<uint8_t>& tome);
