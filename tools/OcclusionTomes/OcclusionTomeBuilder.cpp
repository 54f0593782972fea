/*
 * Lays a tome out as 32-bit words in the host's byte order: header, one user id per object, one
 * bit set per view cell, and a closing checksum word. The buffer is zeroed at its final size
 * first, so the cells only switch bits on. The checksum comes last because it covers the words
 * before it, and any later change to them needs another reseal.
 */
#include "tools/OcclusionTomes/OcclusionTomeBuilder.h"

#include <cstring>

#include "Runtime/Camera/OcclusionTomeFormat.h"

namespace
{
void PutWord(std::vector<uint8_t>& bytes, size_t word, uint32_t value)
{
    std::memcpy(bytes.data() + word * 4, &value, sizeof(value));
}

uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t word)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + word * 4, sizeof(value));
    return value;
}
} // namespace

std::vector<uint8_t> BuildOcclusionTome(const OcclusionTomeDescription& description)
{
    using namespace OcclusionTomeFormat;
    const uint32_t objects = static_cast<uint32_t>(description.userIDs.size());
    const uint32_t cells = static_cast<uint32_t>(description.viewCells.size());
    const size_t words = WordsPerSet(objects);
    std::vector<uint8_t> bytes(4 * (kHeaderWords + objects + cells * words + 1), 0);
    PutWord(bytes, 0, kMagic);
    PutWord(bytes, 1, kVersion);
    PutWord(bytes, 2, objects);
    PutWord(bytes, 3, cells);
    PutWord(bytes, 4, description.gateCount);
    for (uint32_t i = 0; i < objects; ++i)
        PutWord(bytes, kHeaderWords + i, static_cast<uint32_t>(description.userIDs[i]));
    for (uint32_t c = 0; c < cells; ++c)
    {
        const size_t first = kHeaderWords + objects + c * words;
        for (int index : description.viewCells[c])
        {
            // An index past the set's words cannot be stored; one past the object count can, for tests.
            if (index < 0 || static_cast<size_t>(index) >= words * 32)
                continue;
            // Index 37 becomes bit 5 of the set's second word (37 / 32 = 1, 37 % 32 = 5). The OR
            // keeps the bits already there, so a repeated index changes nothing.
            const size_t word = first + static_cast<size_t>(index) / 32;
            PutWord(bytes, word, GetWord(bytes, word) | (1u << (index % 32)));
        }
    }
    ResealOcclusionTome(bytes);
    return bytes;
}

void ResealOcclusionTome(std::vector<uint8_t>& tome)
{
    if (tome.size() < 4)
        return;
    // For 40 bytes this is word 9, with the checksum taken over the first 36.
    const size_t last = tome.size() / 4 - 1;
    PutWord(tome, last, OcclusionTomeFormat::ComputeCRC(tome.data(), last * 4));
}
