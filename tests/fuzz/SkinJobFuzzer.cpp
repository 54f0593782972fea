// libFuzzer target for skin jobs over any layout the input describes, against guard pages.

#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/SkinJobFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    skinjobfuzz::RunOne(data, size);
    return 0;
}
