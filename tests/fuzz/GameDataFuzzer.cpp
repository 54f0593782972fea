// libFuzzer target for the game's data readers: the saved game's reader (and a mini-game's patch of what
// it read, written back through the game's writer), the text table's parse and the stored-settings
// parse, picked by the input's first byte. Nothing may escape: an exception out of the managed readers
// fails the run, as a crash does.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/GameDataFuzzSetup.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded runtime needs (docs/scripting-runtime.md); the collector's own
// schedule frees managed memory, never within one input, so the per-input leak check is off here.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0:detect_leaks=0";
}
#endif

namespace
{
MonoClass* gClass = nullptr;
std::string gProject;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    gProject = fuzzsetup::MakeFuzzFolder("game-data");
    gClass = gamedatafuzz::StartRuntime(gProject);
    if (gClass == nullptr)
        std::abort();
    MonoString* folder = mono_string_new(mono_domain_get(), AppendPathName(gProject, "files").c_str());
    void* arguments[] = {folder};
    if (!gamedatafuzz::Call(gClass, "Setup", arguments, 1))
        std::abort();
    std::atexit([] { DeleteFileOrDirectoryRecursive(gProject); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), size);
    if (size > 0)
        std::memcpy(mono_array_addr(bytes, uint8_t, 0), data, size);
    void* arguments[] = {bytes};
    if (!gamedatafuzz::Call(gClass, "Feed", arguments, 1))
        __builtin_trap();
    return 0;
}
