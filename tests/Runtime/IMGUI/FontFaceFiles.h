#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/FileUtilities.h"

// The whole of a font file the font suites hand to the engine.
inline std::vector<char> ReadFace(const char* path)
{
    std::vector<char> data(static_cast<size_t>(GetFileLength(path)));
    EXPECT_TRUE(ReadFromFile(path, data.data(), data.size())) << path;
    return data;
}
