#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fuzz/SkinJobFuzz.h"

namespace
{
// Every shape byte (bones per vertex, channel flags, packed or free layout) with random rest bytes.
TEST(SkinJobGuards, JobsOverRandomLayoutsStayInsideTheirBuffers)
{
    std::mt19937 random(4141);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int shape = 0; shape < 256; ++shape)
    {
        for (int repeat = 0; repeat < 4; ++repeat)
        {
            std::vector<uint8_t> input(2048);
            input[0] = static_cast<uint8_t>(shape);
            for (size_t i = 1; i < input.size(); ++i)
                input[i] = static_cast<uint8_t>(byte(random));
            skinjobfuzz::RunOne(input.data(), input.size());
        }
    }
    SUCCEED();
}
} // namespace
