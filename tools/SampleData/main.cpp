// halvo-sample-data OUTPUT_FOLDER: writes the sample Data folder the player starts from.
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleScripts.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-sample-data OUTPUT_FOLDER\n");
        return 2;
    }
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SampleDataOptions options;
    bool scriptsAdded = true;
    options.addObjects = [&](DataFolderWriter& writer, std::vector<Object*>& made)
    { scriptsAdded = AddSampleScriptObjects(writer, made); };
    const bool written = WriteSampleDataFolder(argv[1], options) && scriptsAdded;
    GetMemoryManager().ThreadCleanup();
    return written ? 0 : 1;
}
