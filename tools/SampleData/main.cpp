// halvo-sample-data OUTPUT_FOLDER: writes the sample Data folder the player starts from.
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/SampleData/SampleDataWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-sample-data OUTPUT_FOLDER\n");
        return 2;
    }
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    const bool written = WriteSampleDataFolder(argv[1]);
    GetMemoryManager().ThreadCleanup();
    return written ? 0 : 1;
}
