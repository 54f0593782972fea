#pragma once
// What every fuzzer does first: the calling thread gets its temporary stack, and the console stays quiet
// (damaged input is the common case; printing each report would dominate the run) unless HALVO_FUZZ_LOG=1
// asks to see what one input does.

#include <cstdlib>
#include <cstring>
#include <string>

#include <stdlib.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace fuzzsetup
{
inline void DiscardConsole(const char*, void*) {}

// Answers whether the console was silenced.
inline bool InitializeFuzzerThread()
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    const char* keepLog = std::getenv("HALVO_FUZZ_LOG");
    if (keepLog != nullptr && std::strcmp(keepLog, "1") == 0)
        return false;
    SetConsoleSink(&DiscardConsole, nullptr);
    return true;
}

// A fresh folder named after the fuzzer, memory-backed when /dev/shm exists (inputs make files); the
// process ends when none can be made, since no input could be tried.
inline std::string MakeFuzzFolder(const char* name)
{
    std::string shm = std::string("/dev/shm/halvo-fuzz-") + name + "-XXXXXX";
    std::string tmp = std::string("/tmp/halvo-fuzz-") + name + "-XXXXXX";
    const char* folder = mkdtemp(&shm[0]);
    if (folder == nullptr)
        folder = mkdtemp(&tmp[0]);
    if (folder == nullptr)
        std::abort();
    return folder;
}
} // namespace fuzzsetup
