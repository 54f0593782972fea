// libFuzzer target for the fields of a script instance: every input is read into a fresh instance of a
// fuzz class that holds every kind of field (counts, string lengths, nesting, style records), which is
// then written, read into a second instance and written again. Any crash, a count that sizes memory past
// the input, or two writes that differ fails the run.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/ScriptFieldFuzzSetup.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded runtime needs (docs/scripting-runtime.md). The native records of
// styles and offsets belong to managed objects that the collector finalises on its own schedule, never
// within one input, so libFuzzer's per-input leak check would report every one of them: it is off here.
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
    gProject = fuzzsetup::MakeFuzzFolder("script-fields");
    gClass = scriptfieldfuzz::StartRuntime(gProject);
    if (gClass == nullptr)
        std::abort();
    std::atexit([] { DeleteFileOrDirectoryRecursive(gProject); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MonoObject* first = scriptfieldfuzz::NewInstance(gClass);
    MonoObject* second = scriptfieldfuzz::NewInstance(gClass);
    if (first == nullptr || second == nullptr)
        std::abort();
    uint32_t handles[2] = {mono_gchandle_new(first, false), mono_gchandle_new(second, false)};
    scriptfieldfuzz::ReadFields(first, gClass, data, size);
    const std::vector<uint8_t> written = scriptfieldfuzz::WriteFields(first, gClass);
    scriptfieldfuzz::ReadFields(second, gClass, written.data(), written.size());
    const std::vector<uint8_t> again = scriptfieldfuzz::WriteFields(second, gClass);
    // What was read from any bytes reads back to the same values.
    if (written != again)
        __builtin_trap();
    mono_gchandle_free(handles[0]);
    mono_gchandle_free(handles[1]);
    // Styles and offsets the collector finalised hand their records back here, as a frame would.
    RunQueuedMainThreadReleases();
    return 0;
}
