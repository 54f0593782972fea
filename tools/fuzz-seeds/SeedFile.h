#pragma once
// One seed file of a corpus, shared by the seed writers that build their bytes in memory.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"

// Writes bytes as folder/name; false when the file cannot be made or any byte of it is not written.
inline bool WriteSeedFile(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(AppendPathName(folder, name).c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
