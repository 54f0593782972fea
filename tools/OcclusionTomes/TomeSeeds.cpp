// halvo-tome-seeds FOLDER: writes the seed corpus of the tome loader's fuzzer.
#include <cstdio>
#include <string>

#include "tools/OcclusionTomes/OcclusionTomeBuilder.h"

namespace
{
bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector may have a null data pointer, so it skips fwrite and counts as written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so the file is closed even after a short write; its result matters
    // because buffered bytes may only reach the disk, or fail to, at that point.
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-tome-seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    OcclusionTomeDescription empty;
    OcclusionTomeDescription small;
    small.userIDs = {0, 1, 2};
    small.viewCells = {{0, 2}, {1}, {}};
    OcclusionTomeDescription gated = small;
    gated.gateCount = 4;
    OcclusionTomeDescription wide;
    for (int i = 0; i < 70; ++i)
        wide.userIDs.push_back(i * 3);
    // The first cell picks bits on both sides of the 32-bit word boundaries (31 and 32, 63 and 64)
    // and the last object, 69.
    wide.viewCells = {{0, 31, 32, 63, 64, 69}, {5}, {}, {68, 69}};
    bool ok = Write(folder, "empty-tome", BuildOcclusionTome(empty));
    // The call stands before && so that this seed is still written when an earlier one failed.
    ok = Write(folder, "three-objects", BuildOcclusionTome(small)) && ok;
    ok = Write(folder, "gates", BuildOcclusionTome(gated)) && ok;
    ok = Write(folder, "seventy-objects", BuildOcclusionTome(wide)) && ok;
    if (!ok)
        std::fprintf(stderr, "halvo-tome-seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
