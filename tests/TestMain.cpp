#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "tests/CaseResultFiles.h"

#if HALVO_SANITIZED
// Built in, so a suite run by hand reports like under ctest.
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

int main(int argc, char** argv)
{
    // The main thread has its temporary stack, as in the player.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    testing::InitGoogleTest(&argc, argv);
    InstallCaseResultFiles();
    // Death tests re-run the binary instead of forking a threaded process (reliable under the sanitizers).
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const int result = RUN_ALL_TESTS();
    GetMemoryManager().ThreadCleanup();
    return result;
}
