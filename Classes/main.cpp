#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

int main(int, char**)
{
    MemoryManager& memoryManager = GetMemoryManager();
    memoryManager.ThreadInitialize(kMainThreadTempStackSize);

    std::string overview;
    memoryManager.AppendMemoryOverview(overview);
    ConsolePrintf("%s", overview.c_str());

    memoryManager.ThreadCleanup();
    return 0;
}
