// halvo-game-data-seeds FOLDER: writes the game-data fuzzer's seeds: saved games the game's own snapshot
// builder made, text tables and settings strings, each behind the byte that picks its reader.

#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "tests/fuzz/GameDataFuzzSetup.h"

#if HALVO_SANITIZED
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0";
}
// Unlike the fuzzer, this tool leaves leak detection on, so the sanitizer also reads the
// suppressions file whose path the build defines.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_FUZZ_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
void DiscardConsole(const char*, void*) {}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-game-data-seeds FOLDER\n");
        return 2;
    }
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SetConsoleSink(&DiscardConsole, nullptr);
    const std::string folder = argv[1];
    // The runtime's project sits inside the output folder and is deleted below, so what this run
    // leaves there is its seed files.
    const std::string project = AppendPathName(folder, "project");
    CreateDirectory(project);
    MonoClass* klass = gamedatafuzz::StartRuntime(project);
    MonoObject* seeds = nullptr;
    // The order of the tests matters: Call needs a class, and seeds is only meaningful once the
    // managed method returned without raising. A null array counts as failure too.
    bool written = klass != nullptr && gamedatafuzz::Call(klass, "Seeds", nullptr, 0, &seeds) && seeds != nullptr;
    if (written)
    {
        ScriptingGCUnsafeScope managed;
        MonoArray* all = reinterpret_cast<MonoArray*>(seeds);
        for (uintptr_t i = 0; i < mono_array_length(all); ++i)
        {
            MonoArray* seed = mono_array_get(all, MonoArray*, i);
            const std::string path = AppendPathName(folder, FormatString("seed-%d", static_cast<int>(i)));
            // After one failed write the short circuit skips the remaining files, and the run ends
            // with exit code 1.
            written = written && WriteBytesToFile(mono_array_addr(seed, uint8_t, 0), mono_array_length(seed), path);
        }
    }
    // Reached on failure as well, so a half-started runtime's folder does not stay behind.
    DeleteFileOrDirectoryRecursive(project);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    if (!written)
    {
        std::fprintf(stderr, "the game-data seeds were not written\n");
        return 1;
    }
    return 0;
}
