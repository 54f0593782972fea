// libFuzzer target for the structural check that assembly files pass before the scripting runtime reads
// them. Seeded with the engine and fixture assemblies the build compiles; the sanitizers
// report any read of the check past the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string reason;
    const bool accepted = IsWellFormedAssemblyImage(data, size, &reason);
    // A refusal always says why.
    if (!accepted && reason.empty())
        __builtin_trap();
    return 0;
}
